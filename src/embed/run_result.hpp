// Turning what a run's log recorded into the RunResult a host reads.
#pragma once

#include "core/run_log.hpp"
#include "core/runtime.hpp"
#include "vorn/vorn.hpp"

#include <string_view>

namespace vorn::embed {

// Fills `result`, a RunResult as made. `script` and `name`: the text the
// host ran and its name (an empty script for calls of code, whose errors
// all lie in other texts).
void FillRunResult(RunResult& result, const TVornRunLog& log, TVornStop stop,
                   std::string_view script, std::string_view name);

// One error as the host reads it, placed as the log of the run `script`
// (named `name`) placed it.
Error ErrorOf(const TVornErrorRecord& record, std::string_view script, std::string_view name);

} // namespace vorn::embed
