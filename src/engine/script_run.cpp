// Top-level runs, and the choice of reading for every run of code.
#include "engine/script_run.hpp"

#include "core/limits.hpp"
#include "core/native_stack.hpp"
#include "engine/compiler.hpp"
#include "engine/engine.hpp"
#include "engine/interpreter.hpp"

#include <cstdint>
#include <new>
#include <utility>

namespace vorn {

TVornObject RunBlockText(TVornRuntime& runtime, const TVornText& text) {
#ifdef __EMSCRIPTEN__
  struct TNativeLevel {
    TVornRuntime& Runtime;
    explicit TNativeLevel(TVornRuntime& runtime) : Runtime(runtime) { ++Runtime.NativeLevels; }
    ~TNativeLevel() { --Runtime.NativeLevels; }
  } level(runtime);
#endif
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

namespace {

TVornObject CompiledWithArguments(TVornRuntime& runtime, const TVornText& code,
                                  std::vector<TVornObject>& arguments, bool keepCode) {
  TVornValueStack& stack = runtime.Stack;
  size_t base = stack.Size();
  try {
    for (TVornObject& argument : arguments)
      stack.Push(std::move(argument));
    if (keepCode && !RunsAsScript(code)) {
      if (const TVornProgram* kept = ProgramWithArguments(runtime, code, arguments.size())) {
        RunOps(runtime, *kept, kept->Ops.data(), runtime.Frames.size(), base);
        return TakeRunResult(stack, base);
      }
    }
    // Compiled for this call alone: the code a text keeps assumes a run
    // that starts with an empty stack.
    // Near the nesting bound it counts each run it compiles in place.
    bool guarded = runtime.Depth + kMaxInlineDepth > runtime.MaxDepth;
    TVornCompiler compiler(runtime, code, /*keptWithText=*/false, guarded, arguments.size());
    TVornProgram program;
    compiler.Compile(program, SIZE_MAX);
    RunOps(runtime, program, program.Ops.data(), runtime.Frames.size(), base);
  } catch (const std::bad_alloc&) {
    runtime.StopForMemory();
  }
  return TakeRunResult(stack, base);
}

TVornObject ReadWithArguments(TVornRuntime& runtime, const TVornText& code,
                              std::vector<TVornObject>& arguments) {
  TVornInterpreter nested(runtime);
  nested.Stack = std::move(arguments);
  return nested.Execute(code);
}

} // namespace

TVornObject RunWithArguments(TVornRuntime& runtime, const TVornText& code,
                             std::vector<TVornObject> arguments, bool keepCode) {
  if (!runtime.CanStartRun()) {
    return StartRunElsewhere(
        runtime, [&] { return RunWithArguments(runtime, code, std::move(arguments), keepCode); });
  }
  ++runtime.Depth;
  TVornObject result = runtime.Reading == TVornReading::Reference
                           ? ReadWithArguments(runtime, code, arguments)
                           : CompiledWithArguments(runtime, code, arguments, keepCode);
  --runtime.Depth;
  return result;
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
