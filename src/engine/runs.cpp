// How a text is run: the code kept with it (compiled on first need, and
// again for other host words or ways of counting), nested runs, and the
// top-level run of a script, compiled and run a part at a time.
#include "engine/engine.hpp"

#include "core/limits.hpp"
#include "core/native_stack.hpp"
#include "engine/compiler.hpp"

#include <memory>
#include <new>

namespace vorn {

namespace {

const TVornProgram& EmptyProgram() {
  static const TVornProgram* empty = [] {
    auto* program = new TVornProgram;
    program->Ops.emplace_back().Code = TVornOpCode::End;
    return program;
  }();
  return *empty;
}

} // namespace

namespace {

// ProgramOf when the text's code is missing, or was compiled for other host
// words or another way of counting runs.
[[gnu::noinline]] const TVornProgram& CompileProgramOf(TVornRuntime& runtime,
                                                       const TVornText& text) {
  TextRep* rep = text.Rep();
  if (!rep) return EmptyProgram();
  bool kept = rep->Owner == rep;
  // Code compiled before the host defined a new word took that word for a
  // string; no run of it goes on (a host defines words between runs).
  if (rep->Code &&
      static_cast<TVornProgram*>(rep->Code)->HostWordsGeneration != runtime.HostWordsGeneration) {
    rep->Code->Destroy(rep->Code);
    rep->Code = nullptr;
  }
  if (!rep->Code) rep->Code = CompileProgram(runtime, text, kept, /*guarded=*/false);
  auto* program = static_cast<TVornProgram*>(rep->Code);
  // Under a host's allowance of runs, code is compiled without runs in
  // place, so that every run starts through a count; kept beside the usual
  // code, which may be running further out.
  if (program->CountsRuns == runtime.CountsRuns()) return *program;
  if (!program->Other) program->Other.reset(CompileProgram(runtime, text, kept, false));
  return *program->Other;
}

} // namespace

const TVornProgram& ProgramOf(TVornRuntime& runtime, const TVornText& text) {
  TextRep* rep = text.Rep();
  if (rep && rep->Code) [[likely]] {
    const auto* program = static_cast<const TVornProgram*>(rep->Code);
    if (program->HostWordsGeneration == runtime.HostWordsGeneration &&
        program->CountsRuns == runtime.CountsRuns()) [[likely]]
      return *program;
  }
  return CompileProgramOf(runtime, text);
}

const TVornProgram& ProgramToRun(TVornRuntime& runtime, const TVornText& text) {
  TVornProgram& program = const_cast<TVornProgram&>(ProgramOf(runtime, text));
  if (runtime.Depth + program.MaxLift <= runtime.MaxDepth) return program;
  if (!program.Guarded) {
    TextRep* rep = text.Rep();
    program.Guarded.reset(CompileProgram(runtime, text, /*keptWithText=*/rep->Owner == rep,
                                         /*guarded=*/true));
  }
  return *program.Guarded;
}

const TVornProgram* ProgramWithArguments(TVornRuntime& runtime, const TVornText& text,
                                         size_t arguments) {
  if (arguments == 0) return &ProgramToRun(runtime, text);
  TextRep* rep = text.Rep();
  if (!rep || arguments > kKeptArgumentCounts) return nullptr;
  // Kept with the text's own code: compiled again with it, for the same
  // host words and way of counting runs.
  auto& program = const_cast<TVornProgram&>(ProgramOf(runtime, text));
  if (program.WithArguments.size() < arguments) program.WithArguments.resize(arguments);
  std::unique_ptr<TVornProgram>& kept = program.WithArguments[arguments - 1];
  if (!kept)
    kept.reset(CompileProgram(runtime, text, /*keptWithText=*/rep->Owner == rep,
                              /*guarded=*/false, arguments));
  if (runtime.Depth + kept->MaxLift > runtime.MaxDepth) return nullptr;
  return kept.get();
}

namespace {

// Compiles and runs `text` a part at a time as the run whose stack starts
// at `base`, keeping none of its code.
void RunInParts(TVornRuntime& runtime, const TVornText& text, size_t& base) {
  // Its parts are compiled before their runs compiled in place are known:
  // near the nesting bound, they count each of those runs.
  bool guarded = runtime.Depth + kMaxInlineDepth > runtime.MaxDepth;
  TVornCompiler compiler(runtime, text, /*keptWithText=*/false, guarded);
  TVornProgram part;
  for (;;) {
    compiler.Compile(part, kChunkTokens);
    if (RunOps(runtime, part, part.Ops.data(), runtime.Frames.size(), base) !=
        TVornOutcome::Yielded)
      return;
    // The next part is compiled into the same program, emptied.
    part.Ops.clear();
    part.Scopes.resize(1);
    part.Sites.clear();
    part.HeldBack.clear();
    part.HostSites.clear();
    part.HostOperands.clear();
  }
}

} // namespace

TVornObject TakeRunResult(TVornValueStack& stack, size_t base) {
  TVornObject result = stack.Size() > base ? stack.TakeBack() : TVornObject();
  stack.Truncate(base);
  return result;
}

bool RunsAsScript(const TVornText& text) {
  TextRep* rep = text.Rep();
  return rep && !rep->Code && text.size() > kKeepCodeBytes && rep->Runs == 0;
}

namespace {

// A nested run CanStartRun refused (out of line: RunNested's own frame is one
// of every level of native recursion, and stays small).
[[gnu::noinline]] TVornObject RunNestedElsewhere(TVornRuntime& runtime, const TVornText& code) {
  return StartRunElsewhere(runtime, [&] { return RunNested(runtime, code); });
}

} // namespace

TVornObject RunNested(TVornRuntime& runtime, const TVornText& code) {
  if (!runtime.CanStartRun()) [[unlikely]]
    return RunNestedElsewhere(runtime, code);
  TVornValueStack& stack = runtime.Stack;
  size_t base = stack.Size();
  ++runtime.Depth;
  try {
    // Keeps the code alive while it runs, counted so that it keeps its code.
    TVornText held = code.Shared();
    if (RunsAsScript(held)) {
      ++held.Rep()->Runs;
      RunInParts(runtime, held, base);
    } else {
      const TVornProgram& program = ProgramToRun(runtime, held);
      RunOps(runtime, program, program.Ops.data(), runtime.Frames.size(), base);
    }
  } catch (const std::bad_alloc&) {
    runtime.StopForMemory();
  }
  TVornObject result = TakeRunResult(stack, base);
  --runtime.Depth;
  return result;
}

TVornObject RunTopLevel(TVornRuntime& runtime, const TVornText& script) {
  TVornValueStack& stack = runtime.Stack;
  size_t base = stack.Size();
  try {
    RunInParts(runtime, script, base);
  } catch (const std::bad_alloc&) {
    runtime.StopForMemory();
  }
  return TakeRunResult(stack, base);
}

} // namespace vorn
