// Running a whole script, by either reading, and turning its result into an
// exit status.
#pragma once

#include "core/runtime.hpp"
#include "core/text.hpp"

#include <cstdint>
#include <vector>

namespace vorn {

// Runs a script at top level with the runtime's reading and returns its
// result.
TVornObject RunScriptText(TVornRuntime& runtime, const TVornText& script);

// Runs a script and returns its exit status: the integer conversion of its
// result (a block left on top is run once more for it).
int32_t RunScript(TVornRuntime& runtime, const TVornText& script);

// Runs `code` as a nested run whose stack starts holding the `count` values
// at `arguments` (first lowest, moved from), with the runtime's reading, and
// returns its result: the top of its stack, or the default value. Refused
// (with the default value) while the runtime stops, and when nesting is too
// deep. `keepCode`: the caller runs the same text again (a text it keeps),
// so its code is kept with it.
TVornObject RunWithArguments(TVornRuntime& runtime, const TVornText& code, TVornObject* arguments,
                             size_t count, bool keepCode = false);

// The integer conversion of a run's result, as the exit status is made.
int32_t StatusOf(TVornRuntime& runtime, const TVornObject& result);

} // namespace vorn
