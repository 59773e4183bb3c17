// Turning what a run's log recorded into the RunResult a host reads.
#pragma once

#include "core/run_log.hpp"
#include "core/runtime.hpp"
#include "vorn/vorn.hpp"

#include <string_view>

namespace vorn::embed {

// `script` and `name`: the text the host ran and its name (an empty script
// for calls of code, whose errors all lie in other texts).
void FillRunResult(RunResult& result, const TVornRunLog& log, TVornStop stop,
                   std::string_view script, std::string_view name);

} // namespace vorn::embed
