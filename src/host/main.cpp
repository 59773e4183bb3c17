// vorn: runs the script named by the first argument, or standard input.
//
// Output goes to standard output only, and the exit status is the integer
// value of what the script leaves on top of its stack.
#include "core/messages.hpp"
#include "core/native_stack.hpp"
#include "core/runtime.hpp"
#include "core/script_loader.hpp"
#include "engine/script_run.hpp"

#include <csignal>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <cstdio>
#include <new>
#include <optional>
#include <string>

int main(int argc, char** argv) {
  // A reader that goes away must not end the script; failed writes are
  // simply dropped by the output stream.
  std::signal(SIGPIPE, SIG_IGN);
#ifdef M_ARENA_MAX
  // The script runs on a second thread (for its large stack) while this one
  // waits: one malloc arena serves both, and that thread does not map an
  // arena of its own at start-up.
  mallopt(M_ARENA_MAX, 1);
#endif

  vorn::TVornRuntime runtime;
#ifdef VORN_REFERENCE_READING
  // The test-only build that runs scripts by the plain token-by-token
  // reading, so that the script tests can check it against the same
  // expectations; the vorn command itself has no way to choose a reading.
  runtime.Reading = vorn::TVornReading::Reference;
#endif
  std::optional<vorn::TVornText> script;
  try {
    script = argc > 1 ? vorn::LoadScriptFile(argv[1]) : vorn::ReadScript(0);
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
