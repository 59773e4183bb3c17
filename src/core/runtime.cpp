// Runtime state and the ways a script stops early.
#include "core/runtime.hpp"

#include "core/interpreter.hpp"

#include <new>

namespace vorn {

TVornRuntime::TVornRuntime() = default;

TVornRuntime::TVornRuntime(TVornOutput::Sink sink) : Output(std::move(sink)) {}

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
