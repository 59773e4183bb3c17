// Top-level runs, and the choice of reading for every run of code.
#include "engine/script_run.hpp"

#include "core/limits.hpp"
#include "core/native_stack.hpp"
#include "engine/compiler.hpp"
#include "engine/engine.hpp"
#include "engine/interpreter.hpp"

#include <cstdint>
#include <iterator>
#include <new>
#include <utility>

namespace vorn {

// Picks, by runtime.Reading, between interpreting a text directly and running it through the
// compiled engine, for nested blocks, whole scripts and runs that start with arguments. Runs with
// arguments are counted in Depth and refused when no further run can start. The compiled ones
// share runtime.Stack with the runs beneath them, so they work above the height it had on entry.
// Running out of memory there, or while a status is converted, stops the runtime instead of
// passing the exception on.
TVornObject RunBlockText(TVornRuntime& runtime, const TVornText& text) {
#ifdef __EMSCRIPTEN__
  // The destructor takes the level off on every way out, exceptions included, so the count stays
  // balanced.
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
                                  TVornObject* arguments, size_t count, bool keepCode) {
  TVornValueStack& stack = runtime.Stack;
  size_t base = stack.Size();
  try {
    for (size_t i = 0; i < count; ++i)
      stack.Push(std::move(arguments[i]));
    // A long text's first run keeps no code (see RunsAsScript): it is
    // counted, so that the next run of it compiles the code it keeps.
    if (keepCode && RunsAsScript(code)) {
      ++code.Rep()->Runs;
    } else if (keepCode) {
      if (const TVornProgram* kept = ProgramWithArguments(runtime, code, count)) {
        RunOps(runtime, *kept, kept->Ops.data(), runtime.Frames.size(), base);
        return TakeRunResult(stack, base);
      }
    }
    // Compiled for this call alone: the code a text keeps assumes a run
    // that starts with an empty stack.
    // Near the nesting bound it counts each run it compiles in place.
    bool guarded = runtime.Depth + kMaxInlineDepth > runtime.MaxDepth;
    TVornCompiler compiler(runtime, code, /*keptWithText=*/false, guarded, count);
    TVornProgram program;
    compiler.Compile(program, SIZE_MAX);
    RunOps(runtime, program, program.Ops.data(), runtime.Frames.size(), base);
  } catch (const std::bad_alloc&) {
    runtime.StopForMemory();
  }
  return TakeRunResult(stack, base);
}

TVornObject ReadWithArguments(TVornRuntime& runtime, const TVornText& code, TVornObject* arguments,
                              size_t count) {
  TVornInterpreter nested(runtime);
  nested.Stack.assign(std::make_move_iterator(arguments),
                      std::make_move_iterator(arguments + count));
  return nested.Execute(code);
}

} // namespace

TVornObject RunWithArguments(TVornRuntime& runtime, const TVornText& code, TVornObject* arguments,
                             size_t count, bool keepCode) {
  if (!runtime.CanStartRun()) {
    return StartRunElsewhere(
        runtime, [&] { return RunWithArguments(runtime, code, arguments, count, keepCode); });
  }
  ++runtime.Depth;
  TVornObject result = runtime.Reading == TVornReading::Reference
                           ? ReadWithArguments(runtime, code, arguments, count)
                           : CompiledWithArguments(runtime, code, arguments, count, keepCode);
  --runtime.Depth;
  return result;
}

int32_t StatusOf(TVornRuntime& runtime, const TVornObject& result) {
  try {
    return result.AsInt(runtime);
  } catch (const std::bad_alloc&) {
    runtime.StopForMemory();
    // Converting a block would mean running it again, so it counts as 0 here.
    return result.Kind == vkBlock ? 0 : PlainAsInt(result);
  }
}

int32_t RunScript(TVornRuntime& runtime, const TVornText& script) {
  return StatusOf(runtime, RunScriptText(runtime, script));
}

} // namespace vorn
