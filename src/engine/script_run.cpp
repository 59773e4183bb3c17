// Top-level runs, and the choice of reading for every run of code.
#include "engine/script_run.hpp"

#include "engine/engine.hpp"
#include "engine/interpreter.hpp"

#include <new>

namespace vorn {

TVornObject RunBlockText(TVornRuntime& runtime, const TVornText& text) {
  if (runtime.Reading == TVornReading::Reference) return ExecuteNested(runtime, text);
  return RunNested(runtime, text);
}

TVornObject RunScriptText(TVornRuntime& runtime, const TVornText& script) {
  if (runtime.Reading == TVornReading::Reference) {
    TVornInterpreter top(runtime);
    return top.Execute(script);
  }
  return RunTopLevel(runtime, script);
}

int32_t StatusOf(TVornRuntime& runtime, const TVornObject& result) {
  try {
    return result.AsInt(runtime);
  } catch (const std::bad_alloc&) {
    runtime.StopForMemory();
    return result.Kind == vkBlock ? 0 : PlainAsInt(result);
  }
}

int32_t RunScript(TVornRuntime& runtime, const TVornText& script) {
  return StatusOf(runtime, RunScriptText(runtime, script));
}

} // namespace vorn
