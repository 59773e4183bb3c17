// Loading the script of vornkit run and trace, as vorn loads it.
#pragma once

#include "core/runtime.hpp"
#include "core/text.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vorn::kit {

// The script at `path` (standard input for an empty path or "-"), read as
// vorn reads it. When it cannot be had, the runtime's output says so as
// vorn says it, and the result is empty: the command then ends with status 1.
std::optional<TVornText> LoadScript(TVornRuntime& runtime, std::string_view path);

// The name of a script's places: the path, or kStandardInputName.
std::string ScriptName(std::string_view path);

} // namespace vorn::kit
