// The case files (*.vt): scripts with the output and exit status they must
// give. README.md describes the format.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace script_tests {

// How vorn is started for a case.
enum class ScriptSource {
  StandardInput, // `vorn` with the script on standard input
  TempFile,      // `vorn <file holding the script> <Arguments...>`
  GivenPath,     // `vorn <Path> <Arguments...>`, no script at all
};

struct ScriptCase {
  std::string Name;
  int Line = 0; // line of the "===" header, for reports
  ScriptSource Source = ScriptSource::StandardInput;
  std::string Path;                   // for GivenPath
  std::vector<std::string> Arguments; // after the script path
  std::string Script;                 // the exact bytes vorn reads
  std::string ExpectedOutput;         // exact bytes, line feeds already CR LF
  int ExpectedStatus = 0;             // as a shell sees it: 0 to 255
  // The status a Windows build shows under Wine, where that differs: Wine
  // reports a non-zero exit code whose low 8 bits are 0 as 1.
  std::optional<int> ExpectedStatusUnderWine;
  // Why the case runs on the compiled engine only (empty when it runs on
  // both readings): the plain reading is skipped for it, with this reason.
  std::string EngineOnly;
};

struct CaseFile {
  std::vector<ScriptCase> Cases;
  std::vector<std::string> Errors; // "line N: ...": a faulty file must fail loudly
};

CaseFile ParseCaseFile(std::string_view text);

} // namespace script_tests
