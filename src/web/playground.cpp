// The playground's interpreter: what the vorn command does, for a script
// handed over by the page's worker, with the output going to the page.
//
// The WebAssembly build exports these functions. Each run is a fresh
// runtime, as each start of the vorn command is: nothing a script stored is
// seen by the next one.
#include "core/messages.hpp"
#include "core/native_stack.hpp"
#include "core/runtime.hpp"
#include "core/script_loader.hpp"
#include "engine/script_run.hpp"
#include "words/word_table.hpp"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

namespace {

// The worker's Module.onOutput gets every byte the script writes, messages
// included, with line feeds as CR LF; it decodes them at once.
EM_JS(void, SendOutput, (const char* bytes, size_t length),
      { Module.onOutput(HEAPU8.subarray(bytes, bytes + length)); });

} // namespace

extern "C" {

// Runs the script of `length` bytes at `bytes`; gives its 32-bit result,
// whose low 8 bits are the vorn command's exit status.
EMSCRIPTEN_KEEPALIVE int32_t vorn_run(const char* bytes, size_t length) {
  vorn::TVornRuntime runtime([](std::string_view output) {
    SendOutput(output.data(), output.size());
    return true;
  });
  // Lines show while the script runs, as at a terminal.
  runtime.Output.SetFlushEachLine(true);
  int32_t status = 1;
  try {
    vorn::TVornText script = vorn::ScriptFromBytes(std::string_view(bytes, length));
    vorn::RunWithNativeStack(runtime, [&] { status = vorn::RunScript(runtime, script); });
  } catch (const std::bad_alloc&) {
    runtime.StopForMemory();
  }
  runtime.Output.Flush();
  return status;
}

// The keywords of the language, one per line, for the editor's highlighting.
EMSCRIPTEN_KEEPALIVE const char* vorn_keywords() {
  static const std::string list = [] {
    std::string words;
    for (std::string_view word : vorn::Keywords())
      words.append(word).push_back('\n');
    return words;
  }();
  return list.c_str();
}

} // extern "C"
