// vornkit run, trace and repl: run gives vorn's bytes and status on every
// script test, with the places of its error messages on standard error;
// trace leaves the output alone; the prompt read from a pipe.
#include "kit_process.hpp"

#include "case_file.hpp"
#include "escapes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace kit_tests {
namespace {

namespace fs = std::filesystem;
using script_tests::ScriptCase;
using script_tests::ScriptSource;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Runs a case of the script tests with `program` (vorn, or vornkit and its
// subcommand) as the script runner starts vorn for it.
ProcessResult RunCase(std::vector<std::string> program, const ScriptCase& scriptCase,
                      std::string& name) {
  std::optional<TTempFile> file;
  std::string_view input;
  name = "<stdin>";
  switch (scriptCase.Source) {
  case ScriptSource::StandardInput: input = scriptCase.Script; break;
  case ScriptSource::TempFile:
    file.emplace(scriptCase.Script);
    program.push_back(file->Path());
    name = file->Path();
    break;
  case ScriptSource::GivenPath:
    program.push_back(scriptCase.Path);
    name = scriptCase.Path;
    break;
  }
  program.insert(program.end(), scriptCase.Arguments.begin(), scriptCase.Arguments.end());
  return script_tests::RunProcess(program, input, kTimeout);
}

// Lines that each begin with the script's name.
std::string Written(const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += name + line + "\n";
  return text;
}

class RunMatchesVorn : public testing::TestWithParam<std::string> {};

// Every case of a script test file: the same output bytes and exit status
// as vorn; on standard error only the places of the messages written.
TEST_P(RunMatchesVorn, OnEveryCase) {
  const fs::path file = SourceDir() / "tests" / "scripts" / GetParam();
  std::optional<std::string> text = ReadFile(file);
  ASSERT_TRUE(text);
  script_tests::CaseFile cases = script_tests::ParseCaseFile(*text);
  ASSERT_TRUE(cases.Errors.empty());
  for (const ScriptCase& scriptCase : cases.Cases) {
    SCOPED_TRACE(GetParam() + ": " + scriptCase.Name);
    std::string name;
    ProcessResult vorn = RunCase({VORN}, scriptCase, name);
    ProcessResult kit = RunCase({VORNKIT, "run"}, scriptCase, name);
    ASSERT_TRUE(kit.StartError.empty() && !kit.TimedOut && kit.Signal == 0);
    EXPECT_TRUE(kit.Stdout == vorn.Stdout)
        << "vorn: " << script_tests::EscapeForDisplay(vorn.Stdout)
        << "\nvornkit run: " << script_tests::EscapeForDisplay(kit.Stdout);
    EXPECT_EQ(kit.ExitStatus, vorn.ExitStatus);
    std::vector<std::string> written = SplitLines(kit.Stdout);
    for (const std::string& line : SplitLines(kit.Stderr)) {
      ASSERT_TRUE(line.starts_with(name + ":")) << line;
      if (line.find(": note: ") != std::string::npos) continue;
      // name:line:column: message, or name: message when it has no place.
      std::string_view message = std::string_view(line).substr(name.size() + 1);
      size_t space = message.find(": ");
      message = message.substr(message.front() == ' ' ? 1 : space + 2);
      // A message goes on the line where the output stands.
      EXPECT_TRUE(std::any_of(written.begin(), written.end(),
                              [&](const std::string& out) { return out.ends_with(message); }))
          << "no such message written: " << line;
    }
  }
}

std::vector<std::string> CaseFiles() {
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(SourceDir() / "tests" / "scripts"))
    if (entry.path().extension() == ".vt") files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

INSTANTIATE_TEST_SUITE_P(ScriptTests, RunMatchesVorn, testing::ValuesIn(CaseFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return fs::path(info.param).stem().string();
                         });

TEST(Run, WritesThePlaceOfAnError) {
  TTempFile calc("x 10 = ;\nx $ 0 / println\n\"after\" println\n", ".vorn");
  ProcessResult result = Vornkit({"run", calc.Path()});
  EXPECT_EQ(result.Stdout, "MathError: Devide by zero\r\n");
  EXPECT_EQ(result.Stderr, calc.Path() + ":2:7: MathError: Devide by zero\n");
  EXPECT_EQ(result.ExitStatus, 0);
  // From standard input the places name it so.
  result = Vornkit({"run"}, "\n  \"cut\\");
  EXPECT_EQ(result.Stdout, "TokenError: end of string was not found\r\n");
  EXPECT_EQ(result.Stderr, "<stdin>:2:3: TokenError: end of string was not found\n");
}

// The runs around the error follow its place, innermost first: the blocks
// around it, and the runs of code values, to a few levels. Runs compiled
// into the code around the call of a code value are counted, not named.
TEST(Run, WritesTheRunsAroundAnError) {
  TTempFile script("{ { 1 0 / } ! } !\n"
                   "f { n $ 0 / } = ;\n"
                   "{ { f $ ! } ! } !\n",
                   ".vorn");
  ProcessResult result = Vornkit({"run", script.Path()});
  const std::string block = ": note: inside the run of the block that starts here";
  EXPECT_EQ(result.Stderr,
            Written(script.Path(), {":1:9: MathError: Devide by zero", ":1:3" + block,
                                    ":1:1" + block, ":2:11: MathError: Devide by zero",
                                    ":2:3" + block, ": note: ... and 2 more nested runs"}));
  // f runs itself ten times over before the error: the first runs are
  // named, then counted.
  TTempFile deep("f { n n $ 1 + = ; { 1 0 / } { f $ ! } n $ 10 > ? } = ;\n"
                 "n 0 = ; f $ !\n",
                 ".vorn");
  result = Vornkit({"run", deep.Path()});
  EXPECT_EQ(result.Stderr,
            Written(deep.Path(),
                    {":1:25: MathError: Devide by zero", ":1:19" + block, ":1:3" + block,
                     ":1:3" + block, ":1:3" + block, ": note: ... and 18 more nested runs"}));
}

// A stop has no place of its own, but the runs it ends are named.
TEST(Run, NamesTheRunsThatNestTooDeep) {
  TTempFile script("f { f $ ! } = ;\nf $ !\n", ".vorn");
  ProcessResult result = Vornkit({"run", script.Path()});
  EXPECT_EQ(result.Stdout, "StackError: nesting too deep\r\n");
  std::vector<std::string> lines = SplitLines(result.Stderr);
  ASSERT_EQ(lines.size(), 6u) << result.Stderr;
  EXPECT_EQ(lines[0], script.Path() + ": StackError: nesting too deep");
  for (size_t i = 1; i <= 4; ++i)
    EXPECT_EQ(lines[i], script.Path() + ":1:3: note: inside the run of the block that starts here");
  EXPECT_TRUE(lines[5].starts_with(script.Path() + ": note: ... and ") &&
              lines[5].ends_with(" more nested runs"))
      << lines[5];
}

TEST(Run, StrictEndsWithSeventyAfterAnErrorMessage) {
  ProcessResult result = Vornkit({"run", "--strict"}, "1 0 / 5");
  EXPECT_EQ(result.ExitStatus, 70);
  result = Vornkit({"run", "--strict"}, "{ 1 0 / } ! ; 5");
  EXPECT_EQ(result.ExitStatus, 70) << "an error of a nested run counts too";
  result = Vornkit({"run", "--strict"}, "5");
  EXPECT_EQ(result.ExitStatus, 5);
  EXPECT_EQ(result.Stderr, "");
}

TEST(Run, OpensFilesAsVornDoes) {
  ProcessResult kit = Vornkit({"run", "no-such-script.vorn"});
  ProcessResult vorn = Vorn({"no-such-script.vorn"});
  EXPECT_EQ(kit.Stdout, "Error: Can't open file 'no-such-script.vorn'.\r\n");
  EXPECT_EQ(kit.Stdout, vorn.Stdout);
  EXPECT_EQ(kit.ExitStatus, 1);
  EXPECT_EQ(kit.Stderr, "");
}

TEST(Trace, ShowsEveryWordAndLeavesTheOutputAlone) {
  TTempFile script("x 2 = ;\n{ x $ println } !\n", ".vorn");
  const std::string& p = script.Path();
  ProcessResult result = Vornkit({"trace", p});
  EXPECT_EQ(result.Stdout, "2\r\n");
  EXPECT_EQ(result.Stderr, p + ":1:1: [0] x  <0>\n" +           //
                               p + ":1:3: [0] 2  <1> \"x\"\n" + //
                               p + ":1:5: [0] =  <2> \"x\" \"2\"\n" + p +
                               ":1:7: [0] ;  <1> \"2\"\n" + p + ":2:1: [0] { x $ println }  <0>\n" +
                               p + ":2:17: [0] !  <1> { x $ println }\n" + p +
                               ":2:3: [1] x  <0>\n" + p + ":2:5: [1] $  <1> \"x\"\n" + p +
                               ":2:7: [1] println  <1> \"2\"\n");
  result = Vornkit({"trace", "--from=2", "--limit=2", p});
  EXPECT_EQ(result.Stdout, "2\r\n");
  EXPECT_EQ(result.Stderr, p + ":2:1: [0] { x $ println }  <0>\n" + p +
                               ":2:17: [0] !  <1> { x $ println }\n" + p +
                               ": the trace stops here (--limit); the run goes on\n");
}

TEST(Trace, EndsAsVornEnds) {
  ProcessResult result = Vornkit({"trace", "-"}, "{ 7 } 1 0 / ");
  EXPECT_EQ(result.Stdout, "MathError: Devide by zero\r\n");
  EXPECT_EQ(result.ExitStatus, 7);
}

// Standard input that is no terminal is read as at the prompt: each line
// runs, the stack stays, and it is shown after each line.
TEST(Repl, ReadsLinesFromAPipe) {
  ProcessResult result = Vornkit({"repl"}, "1 int 2 int \"abc\"\n"
                                           "x 5 = ;\n"
                                           "x $ int 1 +\n"
                                           "\"two\nlines\" { a\n"
                                           "b }\n"
                                           "; 7 print\n"
                                           "1 0 /\n");
  EXPECT_EQ(result.Stdout, "<3> 1 2 \"abc\"\r\n"
                           "<0>\r\n"
                           "<1> 6\r\n"
                           "<3> 6 \"two\\nlines\" { a b }\r\n"
                           "7\r\n<0>\r\n"
                           "MathError: Devide by zero\r\n<0>\r\n");
  EXPECT_EQ(result.ExitStatus, 0);
}

} // namespace
} // namespace kit_tests
