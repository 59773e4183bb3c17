// vornkit run: runs a script exactly as vorn does, and writes the place of
// every error message to standard error.
#include "kit/cat.hpp"
#include "kit/commands.hpp"
#include "kit/error_places.hpp"
#include "kit/script_input.hpp"

#include "core/native_stack.hpp"
#include "core/runtime.hpp"
#include "engine/script_run.hpp"
#include "platform/platform.hpp"

#include <cstdio>

namespace vorn::kit {

namespace {

// The status of --strict when an error message was written (EX_SOFTWARE).
constexpr int kStrictStatus = 70;

void WriteToStandardError(std::string_view lines) {
  std::fwrite(lines.data(), 1, lines.size(), stderr);
}

} // namespace

int RunCommand(const TKitArguments& arguments) {
  bool strict = false;
  const TKitCommandLine line = SplitArguments(arguments, /*stopAtOperand=*/true);
  for (const TKitCommandLine::TOption& option : line.Options) {
    if (option.Name != "--strict" || option.HasValue)
      return UsageError("run", Cat("no option ", option.Name));
    strict = true;
  }
  // What follows the script is ignored, as by vorn.
  const std::string_view path = line.Operands.empty() ? "" : line.Operands.front();

  platform::PrepareHostProcess();
  TVornRuntime runtime;
  std::optional<TVornText> script = LoadScript(runtime, path);
  if (!script) {
    runtime.Output.Flush();
    return 1;
  }
  int32_t status = 0;
  {
    TKitErrorPlaces places(runtime, script->View(), ScriptName(path), WriteToStandardError);
    RunWithNativeStack(runtime, [&] { status = RunScript(runtime, *script); });
    places.Finish();
    runtime.Output.Flush();
    if (strict && places.Count() > 0) return kStrictStatus;
  }
  return status;
}

} // namespace vorn::kit
