// vornkit check as a user runs it: every check's fixtures, no diagnostic on
// the examples and the guides' examples but those they show on purpose, the
// JSON form, and the command line.
#include "kit_process.hpp"

#include "kit/diagnostic.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <sstream>

namespace kit_tests {
namespace {

namespace fs = std::filesystem;

// Most of these tests start the built vornkit through Vornkit and compare its output and exit
// status, while the guides' examples are put to Diagnose in this process. Fixtures are tied
// together by name: NAME.vorn goes with NAME.expected, and NAME.clean.vorn stands alone and must
// give no output. For the guides, ExamplesOf cuts the text into scripts with the checks each one
// declares, and ChecksOf gives the set found to hold against them.
fs::path FixtureDir() {
  return SourceDir() / "tests" / "kit" / "fixtures";
}

// The output of a check with the fixture directory left out of the names,
// as the expected files give them.
std::string Relative(std::string output) {
  const std::string prefix = FixtureDir().string() + "/";
  // After an erase the following text has moved to at, so the search goes on from there and not
  // one past it.
  for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at))
    output.erase(at, prefix.size());
  return output;
}

std::vector<fs::path> Fixtures() {
  std::vector<fs::path> fixtures;
  for (const fs::directory_entry& entry : fs::directory_iterator(FixtureDir()))
    if (entry.path().extension() == ".vorn") fixtures.push_back(entry.path());
  // A directory iterator gives its entries in no set order; sorting makes the runs and their
  // failures come in the same order everywhere.
  std::sort(fixtures.begin(), fixtures.end());
  return fixtures;
}

// Each fixture gives exactly its expected lines (a clean one none), and the
// status says whether one of them is an error.
TEST(CheckFixtures, GiveExactlyTheirExpectedDiagnostics) {
  std::vector<fs::path> fixtures = Fixtures();
  ASSERT_FALSE(fixtures.empty());
  for (const fs::path& fixture : fixtures) {
    SCOPED_TRACE(fixture.filename().string());
    const std::string stem = fixture.stem().string();
    // stem() drops the last extension only, so open-block.clean.vorn still ends with ".clean"
    // here.
    const bool clean = stem.ends_with(".clean");
    std::string expected;
    if (!clean) {
      std::optional<std::string> text = ReadFile(fs::path(fixture).replace_extension(".expected"));
      // An ASSERT leaves the whole test, so the fixtures sorted after this one are not run either.
      ASSERT_TRUE(text) << "no .expected file";
      expected = *text;
      ASSERT_FALSE(expected.empty()) << "a fixture that shows nothing: name it NAME.clean.vorn";
    }
    ProcessResult result = Vornkit({"check", fixture.string()});
    EXPECT_EQ(Relative(result.Stdout), expected);
    EXPECT_EQ(result.Stderr, "");
    // Warnings alone leave the status at 0; a single error line makes it 1.
    EXPECT_EQ(result.ExitStatus, expected.find(": error: ") != std::string::npos ? 1 : 0);
  }
}

// Every check has a fixture that shows it and one that shows its absence.
TEST(CheckFixtures, CoverEveryCheckBothWays) {
  for (vorn::kit::TKitCheck check : vorn::kit::kAllChecks) {
    const std::string name(vorn::kit::CheckName(check));
    SCOPED_TRACE(name);
    std::optional<std::string> shows = ReadFile(FixtureDir() / (name + ".expected"));
    ASSERT_TRUE(shows);
    // The brackets keep a check's name inside a message from counting as the check being reported.
    EXPECT_NE(shows->find("[" + name + "]"), std::string::npos);
    // That the file exists is enough here, since Fixtures picks it up and the test above holds it
    // to no output.
    EXPECT_TRUE(fs::exists(FixtureDir() / (name + ".clean.vorn")));
  }
}

// The checks a script's diagnostics name.
std::set<std::string> ChecksOf(std::string_view script) {
  // A set drops order and repeats, so a guide names a check once however many diagnostics it
  // gives.
  std::set<std::string> checks;
  for (const vorn::kit::TKitDiagnostic& diagnostic : vorn::kit::Diagnose(script))
    checks.emplace(vorn::kit::CheckName(diagnostic.Check));
  return checks;
}

TEST(NoFalsePositives, OnTheExamples) {
  for (const fs::directory_entry& entry : fs::directory_iterator(SourceDir() / "examples")) {
    if (entry.path().extension() != ".vorn") continue;
    SCOPED_TRACE(entry.path().string());
    ProcessResult result = Vornkit({"check", entry.path().string()});
    EXPECT_EQ(result.Stdout, "");
    EXPECT_EQ(result.ExitStatus, 0);
  }
}

// A guide's example that shows on purpose what a check reports says so on
// its output block: ```output vornkit=empty-stack,unreachable. Every other
// example must give no diagnostic.
struct TExample {
  int Line = 0;
  std::string Script;
  std::set<std::string> Declared;
};

std::vector<TExample> ExamplesOf(const std::string& text) {
  std::vector<TExample> examples;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // The latest script still waiting for its output block; prose and other fenced blocks in between
  // do not end the wait.
  std::optional<TExample> open;
  bool inScript = false;
  bool inOther = false;
  while (std::getline(lines, line)) {
    ++number;
    if (inScript) {
      if (line.starts_with("```")) {
        inScript = false;
        continue;
      }
      // getline has taken the newline off, so it is put back and the script reads as it stands in
      // the guide.
      open->Script += line + "\n";
      continue;
    }
    if (inOther) {
      // Other blocks are skipped up to their closing fence, which would otherwise be taken for the
      // opening of a new one.
      inOther = !line.starts_with("```");
      continue;
    }
    if (line == "```vorn") {
      // A script followed by another script has no output block, and so declares nothing.
      if (open) examples.push_back(*open);
      open = TExample{number, "", {}};
      inScript = true;
    } else if (line.starts_with("```output") && open) {
      // "```output" is 9 characters and "vornkit=" 8, so "```output
      // vornkit=empty-stack,unreachable" leaves "empty-stack,unreachable", which the comma splits
      // into two names.
      std::istringstream words(line.substr(9));
      std::string word;
      while (words >> word) {
        if (!word.starts_with("vornkit=")) continue;
        std::istringstream checks(word.substr(8));
        std::string check;
        while (std::getline(checks, check, ','))
          open->Declared.insert(check);
      }
      examples.push_back(*open);
      open.reset();
      inOther = true;
    } else if (line.starts_with("```")) {
      inOther = true;
    }
  }
  // The last script of a guide may have no output block to push it.
  if (open) examples.push_back(*open);
  return examples;
}

TEST(NoFalsePositives, OnTheGuidesExamples) {
  std::vector<fs::path> guides = {SourceDir() / "README.md"};
  for (const fs::directory_entry& entry : fs::directory_iterator(SourceDir() / "docs"))
    if (entry.path().extension() == ".md") guides.push_back(entry.path());
  size_t examples = 0;
  for (const fs::path& guide : guides) {
    std::optional<std::string> text = ReadFile(guide);
    ASSERT_TRUE(text) << guide;
    for (const TExample& example : ExamplesOf(*text)) {
      SCOPED_TRACE(guide.filename().string() + " line " + std::to_string(example.Line));
      // Equality works both ways: a check reported but not declared fails, and so does one
      // declared but not reported.
      EXPECT_EQ(ChecksOf(example.Script), example.Declared) << example.Script;
      ++examples;
    }
  }
  // Were the fences no longer recognised, the loops would compare nothing and pass; this floor
  // catches that.
  EXPECT_GT(examples, 40u);
}

TEST(CheckCommand, WritesJsonForTools) {
  ProcessResult result = Vornkit({"check", "--format=json", "-"}, "\"x\" prinln\n{ \"open\n");
  ASSERT_EQ(result.ExitStatus, 1);
  nlohmann::json all = nlohmann::json::parse(result.Stdout);
  ASSERT_TRUE(all.is_array());
  // The size comes first because indexing a non-const json array past its end adds null elements
  // instead of failing.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["file"], "<stdin>");
  EXPECT_EQ(all[0]["line"], 1);
  EXPECT_EQ(all[0]["column"], 5);
  EXPECT_EQ(all[0]["endLine"], 1);
  // The word prinln fills columns 5 to 10, so endColumn is the column just after it.
  EXPECT_EQ(all[0]["endColumn"], 11);
  EXPECT_EQ(all[0]["severity"], "warning");
  EXPECT_EQ(all[0]["check"], "misspelt-keyword");
  EXPECT_EQ(all[1]["check"], "open-block");
  EXPECT_EQ(all[2]["check"], "open-string");
  EXPECT_EQ(all[2]["severity"], "error");
  // Nothing to say is an empty array, still JSON.
  result = Vornkit({"check", "--format=json", "-"}, "\"fine\" println\n");
  EXPECT_EQ(result.Stdout, "[]\n");
  EXPECT_EQ(result.ExitStatus, 0);
}

TEST(CheckCommand, JsonStaysValidForBytesOfNoEncoding) {
  // The byte 0xff occurs in no valid UTF-8, and parse throws on such a string, so the parse is
  // itself part of the test.
  ProcessResult result = Vornkit({"check", "--format=json", "-"}, "x\xff $ println\n");
  nlohmann::json all = nlohmann::json::parse(result.Stdout);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["check"], "unknown-variable");
}

TEST(CheckCommand, ChecksEveryFileGiven) {
  const std::string dir = FixtureDir().string() + "/";
  ProcessResult result = Vornkit({"check", dir + "unused-variable.vorn",
                                  dir + "open-block.clean.vorn", dir + "open-string.vorn"});
  // Output follows the order of the arguments, and the clean file in the middle adds nothing to
  // it.
  EXPECT_EQ(Relative(result.Stdout), *ReadFile(FixtureDir() / "unused-variable.expected") +
                                         *ReadFile(FixtureDir() / "open-string.expected"));
  EXPECT_EQ(result.ExitStatus, 1);
}

TEST(CheckCommand, SaysWhatItCannotRead) {
  ProcessResult result = Vornkit({"check", "/nonexistent/script.vorn"});
  EXPECT_EQ(result.ExitStatus, 2);
  EXPECT_NE(result.Stderr.find("cannot read /nonexistent/script.vorn"), std::string::npos);
  // On Linux a directory can be opened for reading and only the read fails, so this is a different
  // case from the missing file.
  result = Vornkit({"check", SourceDir().string()});
  EXPECT_EQ(result.ExitStatus, 2) << "a directory";
}

// Usage errors end with status 2 and a hint on standard error.
TEST(CommandLine, UsageErrors) {
  // Arguments as typed after the program's name, which Vornkit puts in front; the first case is
  // vornkit alone.
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"frobnicate"},
      {"help", "frobnicate"},
      {"check"},
      {"check", "--format=xml", "x"},
      {"check", "--frob", "x"},
      {"run", "--frob"},
      {"trace"},
      {"trace", "--limit=many", "x"},
      {"repl", "extra"},
  };
  for (const std::vector<std::string>& arguments : wrong) {
    std::string line;
    for (const std::string& argument : arguments)
      line += argument + " ";
    SCOPED_TRACE(line);
    ProcessResult result = Vornkit(arguments);
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_EQ(result.Stdout, "");
    EXPECT_NE(result.Stderr.find("vornkit"), std::string::npos);
  }
}

TEST(CommandLine, VersionAndHelp) {
  ProcessResult result = Vornkit({"--version"});
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_TRUE(result.Stdout.starts_with("vornkit ")) << result.Stdout;
  EXPECT_NE(result.Stdout.find(VORN_VERSION), std::string::npos);
  result = Vornkit({"--help"});
  EXPECT_EQ(result.ExitStatus, 0);
  for (std::string_view command : {"check", "run", "trace", "repl"})
    EXPECT_NE(result.Stdout.find(command), std::string::npos) << command;
  // Strings and not views, as the usage line is built with + and the argument lists hold strings.
  for (std::string command : {"check", "run", "trace", "repl"}) {
    SCOPED_TRACE(command);
    ProcessResult help = Vornkit({"help", command});
    EXPECT_EQ(help.ExitStatus, 0);
    EXPECT_TRUE(help.Stdout.starts_with("usage: vornkit " + command)) << help.Stdout;
    // Both ways of asking for help must give the same text, byte for byte.
    EXPECT_EQ(Vornkit({command, "--help"}).Stdout, help.Stdout);
  }
}

} // namespace
} // namespace kit_tests
