// Fuzz target for whole scripts.
//
// Every input is read as a script file would be and run in-process on a fresh
// runtime, with the limits that keep a run short: a step budget (endless
// loops stop quietly), an output cap, and a low nesting bound run on a native
// stack the runtime knows about. A finding is then a real fault: a sanitizer
// report, a crash, the output stream going on after it was told to stop, or
// runs left behind when the script is over.
#include "core/native_stack.hpp"
#include "core/runtime.hpp"
#include "core/script_loader.hpp"
#include "engine/script_run.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr uint64_t kStepBudget = 200000;
constexpr size_t kOutputCap = 64 * 1024;
constexpr size_t kMaxDepth = 2000;

// Counts what the runtime writes and refuses more once the cap is passed. A
// refused write must be the last one the sink sees.
class TCappedSink {
public:
  bool operator()(std::string_view bytes) {
    if (refused_) {
      std::fprintf(stderr, "output went on after the sink refused it\n");
      std::abort();
    }
    written_ += bytes.size();
    refused_ = written_ > kOutputCap;
    return !refused_;
  }

private:
  size_t written_ = 0;
  bool refused_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::TVornText script =
      vorn::ScriptFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  TCappedSink sink;
  // The sink is copied into the runtime; the shared state lives in `sink`.
  vorn::TVornRuntime runtime([&sink](std::string_view bytes) { return sink(bytes); });
  runtime.StepBudget = kStepBudget;
  runtime.MaxDepth = kMaxDepth;
  vorn::RunWithNativeStack(runtime, [&] { vorn::RunScript(runtime, script); });
  runtime.Output.Flush();
  // Every run has ended, however the script stopped: all nesting unwound and
  // every run's values released.
  if (runtime.Depth != 0 || runtime.Stack.Size() != 0) {
    std::fprintf(stderr, "runs left behind: depth %zu, %zu values\n", runtime.Depth,
                 runtime.Stack.Size());
    std::abort();
  }
  return 0;
}
