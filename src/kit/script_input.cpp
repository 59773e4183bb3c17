// Loading scripts.
#include "kit/script_input.hpp"

#include "kit/commands.hpp"

#include "core/messages.hpp"
#include "core/script_loader.hpp"
#include "platform/platform.hpp"

#include <new>

namespace vorn::kit {

namespace {

bool IsStandardInput(std::string_view path) {
  return path.empty() || path == "-";
}

} // namespace

std::optional<TVornText> LoadScript(TVornRuntime& runtime, std::string_view path) {
  std::optional<TVornText> script;
  try {
    // The path is copied because a view need not end in a zero byte, as a C string must; the copy
    // lives until the call returns.
    script = IsStandardInput(path) ? ReadScript(platform::kStandardInput)
                                   : LoadScriptFile(std::string(path).c_str());
  } catch (const std::bad_alloc&) {
    // Running out of memory is recorded as a stop and leaves here, so it is not also reported as a
    // file that cannot be opened.
    runtime.StopForMemory();
    return std::nullopt;
  }
  if (!script) WriteMessage(runtime.Output, TVornMessage::CannotOpenFile, path);
  return script;
}

std::string ScriptName(std::string_view path) {
  return std::string(IsStandardInput(path) ? kStandardInputName : path);
}

} // namespace vorn::kit
