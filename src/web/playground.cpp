// The playground's interpreter: what the vorn command does, for a script
// handed over by the page's worker, with the output going to the page.
//
// The WebAssembly build exports these functions. Each run is a fresh
// runtime, as each start of the vorn command is: nothing a script stored is
// seen by the next one.
#include "core/limits.hpp"
#include "core/messages.hpp"
#include "core/native_stack.hpp"
#include "core/run_log.hpp"
#include "core/runtime.hpp"
#include "core/script_loader.hpp"
#include "engine/script_run.hpp"
#include "web/page_output.hpp"
#include "words/word_table.hpp"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

namespace {

// The worker's Module.onEnd learns how the run ended, before vorn_run
// returns its result: how many error messages it wrote, and whether it
// stopped at the playground's own bound on blocks converted inside words
// (kMaxNativeLevels), which the vorn command does not have.
EM_JS(void, ReportEnd, (double errors, int nativeBound),
      { Module.onEnd({errors : errors, nativeBound : nativeBound != 0}); });

// Nesting stopped below the depth bound: the bound of native levels did it.
bool StoppedAtNativeBound(const vorn::TVornRuntime& runtime, const vorn::TVornRunLog& log) {
  return log.Stop && log.Stop->Message == vorn::TVornMessage::NestingTooDeep &&
         log.Stop->Depth < runtime.MaxDepth;
}

} // namespace

extern "C" {

// Runs the script of `length` bytes at `bytes`; gives its 32-bit result,
// whose low 8 bits are the vorn command's exit status.
EMSCRIPTEN_KEEPALIVE int32_t vorn_run(const char* bytes, size_t length) {
  vorn::TVornText script;
  bool loaded = true;
  try {
    script = vorn::ScriptFromBytes(std::string_view(bytes, length));
  } catch (const std::bad_alloc&) {
    loaded = false;
  }
  vorn::TVornRunLog log(script.View(), 0);
  vorn::TPageOutput output(log);
  vorn::TVornRuntime runtime([&output](std::string_view bytes) { return output.Take(bytes); });
  runtime.Log = &log;
  // Lines show while the script runs, as at a terminal; the page's output
  // also relies on it to find the runtime's messages.
  runtime.Output.SetFlushEachLine(true);
  int32_t status = 1;
  if (!loaded) {
    runtime.StopForMemory();
  } else {
    try {
      vorn::RunWithNativeStack(runtime, [&] { status = vorn::RunScript(runtime, script); });
    } catch (const std::bad_alloc&) {
      runtime.StopForMemory();
    }
  }
  runtime.Output.Flush();
  output.Finish();
  ReportEnd(double(output.Errors()), StoppedAtNativeBound(runtime, log));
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

// The bounds the page tells its users about, as JSON.
EMSCRIPTEN_KEEPALIVE const char* vorn_limits() {
  static const std::string limits = "{\"keptBytes\":" + std::to_string(vorn::kKeptBytes) +
                                    ",\"shownBytes\":" + std::to_string(vorn::kShownBytes) +
                                    ",\"nesting\":" + std::to_string(vorn::kMaxNestingDepth) +
                                    ",\"nativeLevels\":" + std::to_string(vorn::kMaxNativeLevels) +
                                    "}";
  return limits.c_str();
}

} // extern "C"
