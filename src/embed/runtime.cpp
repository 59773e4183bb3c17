// The embedding API's Runtime: a TVornRuntime with its output sent where the
// embedder wants it, and every run made on a large native stack.
#include "vorn/vorn.hpp"

#include "core/native_stack.hpp"
#include "core/runtime.hpp"
#include "core/script_loader.hpp"
#include "embed/object_bridge.hpp"
#include "engine/engine.hpp"
#include "engine/script_run.hpp"

#include <exception>
#include <new>
#include <ostream>
#include <utility>

namespace vorn {

namespace {

// Runs `work` on a thread with enough stack for the deepest nesting. Nothing
// may leave that thread by exception, so a failure is carried back and
// thrown on the calling thread.
template <class Work> void RunOnLargeStack(TVornRuntime& runtime, Work&& work) {
  std::exception_ptr failure;
  RunWithNativeStack(runtime, [&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
}

} // namespace

struct Runtime::State {
  // Writes go straight to file descriptor 1, as the vorn program's do.
  State() = default;

  // `sink` returns false when the bytes could not be written; the output
  // stream then drops the rest, as it does for a failed standard output.
  explicit State(TVornOutput::Sink writer)
      : sink(std::move(writer)),
        runtime([this](std::string_view bytes) { return Deliver(bytes); }) {}

  // An exception from the embedder's callback must not unwind through the
  // interpreter: it is kept, the output stream counts the write as failed,
  // and Finish throws it once the run is over.
  bool Deliver(std::string_view bytes) {
    try {
      return sink(bytes);
    } catch (...) {
      if (!outputFailure) outputFailure = std::current_exception();
      return false;
    }
  }

  // Hands over what the run wrote, then reports a failed output callback.
  void Finish() {
    runtime.Output.Flush();
    if (outputFailure) std::rethrow_exception(std::exchange(outputFailure, nullptr));
  }

  int32_t Run(const TVornText& script) {
    TVornObject top;
    int32_t status = 0;
    RunOnLargeStack(runtime, [&] {
      top = RunScriptText(runtime, script);
      status = StatusOf(runtime, top);
    });
    result = embed::FromObject(top);
    Finish();
    return status;
  }

  // Declared before the runtime, which may still flush into it when it goes.
  TVornOutput::Sink sink;
  std::exception_ptr outputFailure;
  TVornRuntime runtime;
  Value result;
};

Runtime::Runtime() : state_(std::make_unique<State>()) {}

Runtime::Runtime(std::ostream& out)
    : state_(std::make_unique<State>([&out](std::string_view bytes) {
        return bool(out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
      })) {}

Runtime::Runtime(OutputCallback output)
    : state_(std::make_unique<State>([output = std::move(output)](std::string_view bytes) {
        if (output) output(bytes);
        return true;
      })) {}

Runtime::~Runtime() = default;
Runtime::Runtime(Runtime&& other) noexcept = default;
Runtime& Runtime::operator=(Runtime&& other) noexcept = default;

int32_t Runtime::RunText(std::string_view script) {
  return state_->Run(ScriptFromBytes(script));
}

std::optional<int32_t> Runtime::RunFile(const std::filesystem::path& path) {
  std::optional<TVornText> script = LoadScriptFile(path.c_str());
  if (!script) return std::nullopt;
  return state_->Run(*script);
}

const Value& Runtime::Result() const noexcept {
  return state_->result;
}

Value Runtime::Evaluate(const Value& value) {
  if (value.GetKind() != Kind::Block) return value;
  TVornRuntime& runtime = state_->runtime;
  TVornObject result = embed::ToObject(value);
  RunOnLargeStack(runtime, [&] {
    // A loop, as the language's own conversions do it, so that a chain of
    // blocks returning blocks does not nest deeper.
    while (result.Kind == vkBlock) {
      TVornText code = std::move(result.Text);
      result = RunBlockText(runtime, code);
    }
  });
  Value evaluated = embed::FromObject(result);
  state_->Finish();
  return evaluated;
}

Value Runtime::GetVariable(std::string_view name) const {
  const TVornVariableEntry* entry = state_->runtime.Variables.Peek(name);
  return entry ? embed::FromObject(entry->Value) : Value();
}

void Runtime::SetVariable(std::string_view name, const Value& value) {
  state_->runtime.Variables.Find(name).Value = embed::ToObject(value);
}

bool Runtime::Stopped() const noexcept {
  return state_->runtime.Stopping();
}

} // namespace vorn
