// Runtime state and the ways a script stops early.
#include "core/runtime.hpp"

#include "core/interpreter.hpp"

#include <atomic>
#include <new>

namespace vorn {

namespace {

// Texts remember the variable entry they name together with the id of the
// runtime it belongs to, so ids are never reused within a process.
uint64_t NextRuntimeId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

TVornRuntime::TVornRuntime() : Variables(NextRuntimeId()) {}

TVornRuntime::TVornRuntime(TVornOutput::Sink sink)
    : Output(std::move(sink)), Variables(NextRuntimeId()) {}

int32_t TVornRuntime::RunScript(const TVornText& script) {
  TVornInterpreter top(*this);
  TVornObject result = top.Execute(script);
  try {
    return result.AsInt(*this);
  } catch (const std::bad_alloc&) {
    StopForMemory();
    return result.Kind == vkBlock ? 0 : PlainAsInt(result);
  }
}

void TVornRuntime::StopForNesting() {
  if (stopping_) return;
  stopping_ = true;
  Output.Write(kStackErrorMessage);
}

void TVornRuntime::StopForMemory() {
  if (stopping_) return;
  stopping_ = true;
  Output.Write(kMemoryErrorMessage);
}

} // namespace vorn
