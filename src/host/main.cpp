// vorn: runs the script named by the first argument, or standard input.
//
// Output goes to standard output only, and the exit status is the integer
// value of what the script leaves on top of its stack.
#include "core/messages.hpp"
#include "core/native_stack.hpp"
#include "core/runtime.hpp"
#include "core/script_loader.hpp"
#include "engine/script_run.hpp"
#include "platform/platform.hpp"

#include <new>
#include <optional>
#include <string>

int main(int argc, char** argv) {
  vorn::platform::PrepareHostProcess();

  vorn::TVornRuntime runtime;
#ifdef VORN_REFERENCE_READING
  // The test-only build that runs scripts by the plain token-by-token
  // reading, so that the script tests can check it against the same
  // expectations; the vorn command itself has no way to choose a reading.
  runtime.Reading = vorn::TVornReading::Reference;
#endif
  std::optional<vorn::TVornText> script;
  try {
    script =
        argc > 1 ? vorn::LoadScriptFile(argv[1]) : vorn::ReadScript(vorn::platform::kStandardInput);
  } catch (const std::bad_alloc&) {
    // A script larger than the memory we may use cannot run at all: report
    // it like any other memory failure, and fail, since nothing ran.
    runtime.StopForMemory();
    runtime.Output.Flush();
    return 1;
  }
  if (!script) {
    vorn::WriteMessage(runtime.Output, vorn::TVornMessage::CannotOpenFile, argv[1]);
    runtime.Output.Flush();
    return 1;
  }
  int32_t status = 0;
  vorn::RunWithNativeStack(runtime, [&] { status = vorn::RunScript(runtime, *script); });
  runtime.Output.Flush();
  return status;
}
