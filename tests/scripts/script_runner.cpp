// Runs the vorn executable on the scripts of the case files and checks the
// exact bytes it writes and its exit status; one GoogleTest test per case.
//
// Usage: vorn_script_runner [gtest options] [--reference] [--under-wine] [--launcher=PROGRAM]...
//                           <vorn> <case file or directory>...
//
// Each --launcher puts one word before the vorn executable on the command
// line, in order: `--launcher=/usr/lib/wine/wine64 vorn.exe` runs a Windows
// build under Wine. --under-wine then expects the exit statuses as Wine
// shows them, where a case gives them apart.
//
// --reference: the program is vorn_reference, which runs every script by the
// plain token-by-token reading; cases marked @engine-only are skipped there,
// with their reason.
#include "case_file.hpp"
#include "child_process.hpp"
#include "escapes.hpp"
#include "markdown_cases.hpp"
#include "temp_script.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>

namespace script_tests {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds CaseTimeout{60};

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// GoogleTest names may not hold blanks or punctuation.
std::string TestName(const std::string& caseName) {
  std::string name = caseName;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

std::string DescribeOutputDifference(const std::string& expected, const std::string& actual) {
  auto [expectedEnd, actualEnd] =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  std::ostringstream report;
  report << "standard output differs from byte " << (expectedEnd - expected.begin()) << " on\n"
         << "  expected: \"" << EscapeForDisplay(expected) << "\"\n"
         << "  actual:   \"" << EscapeForDisplay(actual) << "\"";
  return report.str();
}

// The words of the command line that start vorn: its launcher, if any, and
// the vorn executable.
using Command = std::vector<std::string>;

ProcessResult RunCase(const Command& vorn, const ScriptCase& scriptCase) {
  std::vector<std::string> argv = vorn;
  std::string_view input;
  std::optional<TempScript> file;
  switch (scriptCase.Source) {
  case ScriptSource::StandardInput: input = scriptCase.Script; break;
  case ScriptSource::TempFile:
    file.emplace(scriptCase.Script);
    if (file->Path().empty()) {
      ProcessResult failed;
      failed.StartError = "cannot write the script file";
      return failed;
    }
    argv.push_back(file->Path());
    break;
  case ScriptSource::GivenPath: argv.push_back(scriptCase.Path); break;
  }
  argv.insert(argv.end(), scriptCase.Arguments.begin(), scriptCase.Arguments.end());
  return RunProcess(argv, input, CaseTimeout);
}

// How vorn is started, and how its exit status shows.
struct Invocation {
  Command Words;
  bool UnderWine = false;
};

// Wine now and then ends a process it is still starting with status 1 (seen
// in the first seconds after a new prefix is made, while its background
// programs come and go): no byte on either stream, in a few milliseconds,
// whatever the script. vorn itself writes a
// message whenever it fails before running a script, so this shape is not
// one of its answers unless the case expects it; under Wine only, such a run
// is started again, a bounded number of times, and each retry is reported.
constexpr int kWineStartRetries = 2;

bool LooksLikeWineStartFailure(const ProcessResult& result, const ScriptCase& scriptCase,
                               int expectedStatus) {
  bool expected = expectedStatus == 1 && scriptCase.ExpectedOutput.empty();
  return !expected && result.StartError.empty() && !result.TimedOut && result.Signal == 0 &&
         result.ExitStatus == 1 && result.Stdout.empty() && result.Stderr.empty();
}

class ScriptCaseTest : public testing::Test {
public:
  ScriptCaseTest(Invocation vorn, std::string caseFile, ScriptCase scriptCase)
      : Vorn(std::move(vorn)), CaseFilePath(std::move(caseFile)), Case(std::move(scriptCase)) {}

  void TestBody() override {
    // Points the report at the case, not at this file.
    testing::ScopedTrace where(CaseFilePath.c_str(), Case.Line,
                               "script: \"" + EscapeForDisplay(Case.Script) + "\"");
    int expectedStatus = Vorn.UnderWine && Case.ExpectedStatusUnderWine
                             ? *Case.ExpectedStatusUnderWine
                             : Case.ExpectedStatus;
    ProcessResult result = RunCase(Vorn.Words, Case);
    for (int retry = 1; Vorn.UnderWine && retry <= kWineStartRetries &&
                        LooksLikeWineStartFailure(result, Case, expectedStatus);
         ++retry) {
      std::cout << "note: status 1 with no output under Wine; started again (" << retry << " of "
                << kWineStartRetries << ")\n";
      result = RunCase(Vorn.Words, Case);
    }
    ASSERT_EQ(result.StartError, "");
    ASSERT_FALSE(result.TimedOut) << "still running after " << CaseTimeout.count() << " s";
    ASSERT_EQ(result.Signal, 0) << "ended by a signal";
    EXPECT_TRUE(result.Stdout == Case.ExpectedOutput)
        << DescribeOutputDifference(Case.ExpectedOutput, result.Stdout);
    EXPECT_EQ(result.ExitStatus, expectedStatus) << "exit status";
    // vorn writes nothing at all to standard error.
    EXPECT_EQ(EscapeForDisplay(result.Stderr), "") << "standard error";
  }

private:
  Invocation Vorn;
  std::string CaseFilePath;
  ScriptCase Case;
};

// A case the program under test does not run, and why.
class SkippedCaseTest : public testing::Test {
public:
  explicit SkippedCaseTest(std::string reason) : Reason(std::move(reason)) {}
  void TestBody() override { GTEST_SKIP() << Reason; }

private:
  std::string Reason;
};

// A case file that does not parse must fail, not shrink the suite silently.
class BrokenCaseFileTest : public testing::Test {
public:
  explicit BrokenCaseFileTest(std::vector<std::string> errors) : Errors(std::move(errors)) {}
  void TestBody() override {
    for (const std::string& error : Errors)
      ADD_FAILURE() << error;
  }

private:
  std::vector<std::string> Errors;
};

void RegisterCaseFile(const Invocation& vorn, const fs::path& path, bool reference) {
  std::optional<std::string> text = ReadWholeFile(path);
  bool markdown = path.extension() == ".md";
  CaseFile cases = !text      ? CaseFile{{}, {"cannot read the case file"}}
                   : markdown ? ParseMarkdownExamples(*text)
                              : ParseCaseFile(*text);
  std::string suite = path.stem().string();
  std::string file = path.string();
  if (!cases.Errors.empty())
    testing::RegisterTest(
        suite.c_str(), "case_file_format", nullptr, nullptr, file.c_str(), 1,
        [errors = cases.Errors]() -> testing::Test* { return new BrokenCaseFileTest(errors); });
  for (ScriptCase& scriptCase : cases.Cases) {
    std::string name = TestName(scriptCase.Name);
    if (reference && !scriptCase.EngineOnly.empty())
      testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, file.c_str(),
                            scriptCase.Line, [reason = scriptCase.EngineOnly]() -> testing::Test* {
                              return new SkippedCaseTest("engine only: " + reason);
                            });
    else
      testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, file.c_str(),
                            scriptCase.Line, [vorn, file, scriptCase]() -> testing::Test* {
                              return new ScriptCaseTest(vorn, file, scriptCase);
                            });
  }
}

// A directory stands for the case files in it, in name order.
std::vector<fs::path> CaseFilesOf(const fs::path& argument) {
  if (!fs::is_directory(argument)) return {argument};
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(argument))
    if (entry.path().extension() == ".vt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

} // namespace
} // namespace script_tests

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  script_tests::Invocation vorn;
  bool reference = false;
  constexpr std::string_view kLauncher = "--launcher=";
  int next = 1;
  for (; next < argc && std::string_view(argv[next]).starts_with("--"); ++next) {
    std::string_view option = argv[next];
    if (option == "--under-wine")
      vorn.UnderWine = true;
    else if (option == "--reference")
      reference = true;
    else if (option.starts_with(kLauncher))
      vorn.Words.emplace_back(option.substr(kLauncher.size()));
    else
      break;
  }
  if (argc - next < 2) {
    std::cerr << "usage: " << argv[0]
              << " [gtest options] [--reference] [--under-wine] [--launcher=PROGRAM]... <vorn> "
                 "<case file or directory>...\n";
    return 2;
  }
  // A script that ends before reading all of its standard input must not end the runner.
  std::signal(SIGPIPE, SIG_IGN);
  vorn.Words.push_back(std::filesystem::absolute(argv[next]).string());
  for (int i = next + 1; i < argc; ++i)
    for (const auto& path : script_tests::CaseFilesOf(argv[i]))
      script_tests::RegisterCaseFile(vorn, path, reference);
  return RUN_ALL_TESTS();
}
