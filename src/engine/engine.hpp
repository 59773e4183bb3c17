// The engine: runs compiled ops.
//
// Runs compiled in place and texts run as values alike are entered with a
// frame on the runtime's frame stack (where the caller goes on, where its
// stack starts) instead of a native call, so scripts may nest as deep as the
// nesting bound allows. Only runs started inside a word (a block operand's
// conversion) recurse natively, through RunNested.
#pragma once

#include "core/runtime.hpp"
#include "engine/program.hpp"

#include <cstddef>

namespace vorn {

enum class TVornOutcome {
  Ended,   // the run at the floor ended
  Yielded, // a part of a script compiled while it runs is done
  Stopped, // the runtime stops; every run above the floor has been left
};

// Runs ops of `program` from `pc` as the run whose stack starts at `base`,
// until that run ends, a Yield, or the runtime stops. `floor` is the frame
// count at which this run stands; `base` follows the run in progress.
TVornOutcome RunOps(TVornRuntime& runtime, const TVornProgram& program, const TVornOp* pc,
                    size_t floor, size_t& base);

// The compiled code of a text, compiled on first need and kept with the text
// (a counted one: a short text keeps nothing, see TVornText::Shared).
const TVornProgram& ProgramOf(TVornRuntime& runtime, const TVornText& text);

// The code to run for a text in a run starting at the runtime's present
// depth: its program, or the guarded twin of it when a run the program
// compiles in place could meet the nesting bound.
const TVornProgram& ProgramToRun(TVornRuntime& runtime, const TVornText& text);

// The code to run for a text in a run that starts with `arguments` values
// on its stack (a host's call), compiled on first need and kept with the
// text's own code; nullptr when the run must have code of its own instead:
// too many arguments, or a run the code compiles in place could meet the
// nesting bound.
const TVornProgram* ProgramWithArguments(TVornRuntime& runtime, const TVornText& text,
                                         size_t arguments);

// The result of the run whose stack starts at `base`, which ends: its top,
// or the default value; the stack is cut back to `base`.
TVornObject TakeRunResult(TVornValueStack& stack, size_t base);

// Whether a text runs its first time as a script does, a part at a time,
// without keeping its code (a long text never run before).
bool RunsAsScript(const TVornText& text);

// Runs a text as a nested run and returns its result: the top of its stack
// when it ended, or the default value. Refused (with the default value) while
// the runtime stops, and when nesting is too deep.
TVornObject RunNested(TVornRuntime& runtime, const TVornText& code);

// Runs a whole script at top level, compiling it a part at a time, and
// returns its result.
TVornObject RunTopLevel(TVornRuntime& runtime, const TVornText& script);

} // namespace vorn
