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
#include "web/error_sites.hpp"
#include "web/page_check.hpp"
#include "web/page_output.hpp"
#include "words/word_table.hpp"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

namespace {

// The worker's Module.onEnd learns how the run ended, before vorn_run
// returns its result: how many error messages it wrote, whether it stopped
// at the playground's own bound on blocks converted inside words
// (kMaxNativeLevels), which the vorn command does not have, and where in the
// script its errors happened (TPageErrorSites::Lines).
EM_JS(void, ReportEnd, (double errors, int nativeBound, const char* sites), {
  Module.onEnd({errors : errors, nativeBound : nativeBound != 0, sites : UTF8ToString(sites)});
});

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
  vorn::TPageErrorSites sites(log);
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
  ReportEnd(double(output.Errors()), StoppedAtNativeBound(runtime, log), sites.Lines().c_str());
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

// Checks the text of `length` bytes at `bytes` as vornkit check does. Gives
// four numbers: how many diagnostics, where their rows lie (see
// TPageCheckField), where their messages lie and how many bytes those take;
// or null when memory ran out. Both stay until the next check.
EMSCRIPTEN_KEEPALIVE const uint32_t* vorn_check(const char* bytes, size_t length) {
  static vorn::TPageCheck check;
  static uint32_t table[4];
  try {
    check = vorn::CheckForPage(std::string_view(bytes, length));
  } catch (const std::bad_alloc&) {
    check = {};
    return nullptr;
  }
  table[0] = static_cast<uint32_t>(check.Rows.size() / vorn::kPageCheckFields);
  table[1] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(check.Rows.data()));
  table[2] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(check.Messages.data()));
  table[3] = static_cast<uint32_t>(check.Messages.size());
  return table;
}

// The names of the checks, one per line, by the index a row gives.
EMSCRIPTEN_KEEPALIVE const char* vorn_check_names() {
  static const std::string names = vorn::CheckNames();
  return names.c_str();
}

} // extern "C"
