// Fuzz target for the compiled engine against the plain reading.
//
// An input's bytes are the decisions of the script generator, one byte each,
// so that fuzzing moves through well-formed scripts with deep nesting, loops,
// recursion and early ends; an input whose first byte is 0 is a script itself
// (the rest of the bytes), run as a script file would be. Each script runs by
// both readings in fresh runtimes, with a nesting bound of 200 and a step
// budget; they must agree in output bytes, exit status and variable table,
// and leave no runs or values behind. A difference aborts with a report that
// shows the script and both runs.
#include "differential_run.hpp"
#include "script_generator.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The first byte that makes an input a script of its own.
constexpr uint8_t kScriptMark = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string script;
  if (size > 0 && data[0] == kScriptMark) {
    script.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  } else {
    vorn::differential::TChoices choices(data, size);
    script = vorn::differential::GenerateScript(choices);
  }
  vorn::differential::TVerdict verdict = vorn::differential::CompareReadings(script);
  if (verdict.Kind == vorn::differential::TVerdict::Different) {
    std::fprintf(stderr, "the compiled engine and the plain reading differ\n%s",
                 verdict.Report.c_str());
    std::abort();
  }
  return 0;
}
