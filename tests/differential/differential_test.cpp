// The compiled engine against the plain reading: a few thousand generated
// scripts from fixed seeds, and the script of every case file and
// documentation example, each run by both readings at a nesting bound of 200,
// must agree in output bytes, exit status and variable table.
#include "case_file.hpp"
#include "differential_run.hpp"
#include "markdown_cases.hpp"
#include "script_generator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>

namespace vorn::differential {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kSeeds = 3000;

// The seeds to sweep: 1 to kSeeds, or, for a longer sweep by hand,
// VORN_DIFFERENTIAL_SEEDS=FIRST:COUNT in the environment.
std::pair<uint64_t, uint64_t> SeedRange() {
  const char* range = std::getenv("VORN_DIFFERENTIAL_SEEDS");
  unsigned long long first = 0, count = 0;
  if (range && std::sscanf(range, "%llu:%llu", &first, &count) == 2 && count > 0)
    return {first, count};
  return {1, kSeeds};
}
// A failing run reports this many differing scripts, not all of them.
constexpr size_t kMostReports = 5;

// Seeds whose scripts show a known difference between the readings, each
// with the smallest script that shows it, until the engine is fixed.
const std::set<uint64_t> kKnownDifferences = {};

// How the generated scripts ended, so that a generator which stops making
// the shapes that matter is noticed.
struct TTally {
  size_t Compared = 0;
  size_t Skipped = 0;
  size_t TokenErrors = 0;
  size_t DivisionsByZero = 0;
  size_t NestingStops = 0;

  void Add(const TVerdict& verdict) {
    ++(verdict.Kind == TVerdict::Skipped ? Skipped : Compared);
    TokenErrors += verdict.Output.find("TokenError:") != std::string::npos;
    DivisionsByZero += verdict.Output.find("MathError:") != std::string::npos;
    NestingStops += verdict.Output.find("StackError:") != std::string::npos;
  }
};

TEST(DifferentialCheck, GeneratedScriptsAgree) {
  TTally tally;
  size_t differences = 0;
  const auto [first, count] = SeedRange();
  for (uint64_t seed = first; seed < first + count; ++seed) {
    if (kKnownDifferences.count(seed)) continue;
    TChoices choices(seed);
    const std::string script = GenerateScript(choices);
    TVerdict verdict = CompareReadings(script);
    tally.Add(verdict);
    if (verdict.Kind == TVerdict::Different && differences++ < kMostReports)
      ADD_FAILURE() << "seed " << seed << ": the readings differ\n" << verdict.Report;
  }
  std::cout << count << " scripts from seed " << first << ": " << tally.Compared << " compared, "
            << tally.Skipped << " skipped; with a token error " << tally.TokenErrors
            << ", a division by zero " << tally.DivisionsByZero << ", a stop at the nesting bound "
            << tally.NestingStops << "\n";
  EXPECT_EQ(differences, 0u);
  // Each way for a run to end must come up often, or the check loses its point.
  EXPECT_GT(tally.TokenErrors, count / 10);
  EXPECT_GT(tally.DivisionsByZero, count / 10);
  EXPECT_GT(tally.NestingStops, count / 50);
}

// Differences the check found once, each by its smallest script: both
// appear only after a stop at the nesting bound, where a word in progress
// must finish as the plain reading finishes it. A "?" whose condition's
// conversion stops pushes the default value its refused branch gives; a run
// that a division by zero ends after the stop ends its caller too, which
// must not go on to its next word. A run compiled in place that comes right
// after the word where the stop took place has not started, so it gives no
// result as the runs above it end (after "if", after "/" by zero, and with
// one run in place inside another).
TEST(DifferentialCheck, StopsInTheMiddleOfAWordAgree) {
  for (const char* script :
       {"x 5 = ; g { g $ ! } = ; x $ a b g $ ?", "p { 2 { p $ ! 1 } / } = ; p $ !",
        "r { 7 r $ 1 if { 3 } ! } = ; 5 r $ !", "r { 7 r $ 1 if { { 3 } ! } ! } = ; 5 r $ !",
        "r { 1 { 5 2 { r $ ! 0 } / } ! { 3 } ! } = ; r $ !"}) {
    TVerdict verdict = CompareReadings(script);
    EXPECT_EQ(verdict.Kind, TVerdict::Same) << "\"" << script << "\"\n" << verdict.Report;
  }
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The case files and documents whose scripts the script tests run.
std::vector<fs::path> CaseSources() {
  const fs::path root = VORN_SOURCE_DIR;
  std::vector<fs::path> sources;
  for (const fs::directory_entry& entry : fs::directory_iterator(root / "tests" / "scripts"))
    if (entry.path().extension() == ".vt") sources.push_back(entry.path());
  std::sort(sources.begin(), sources.end());
  sources.push_back(root / "README.md");
  sources.push_back(root / "docs" / "language.md");
  return sources;
}

// Also the cases too deep for the plain reading at the script tests' bound:
// here the bound is 200.
TEST(DifferentialCheck, CaseFileScriptsAgree) {
  size_t scripts = 0;
  for (const fs::path& source : CaseSources()) {
    SCOPED_TRACE(source.string());
    const std::string text = ReadWholeFile(source);
    script_tests::CaseFile cases = source.extension() == ".md"
                                       ? script_tests::ParseMarkdownExamples(text)
                                       : script_tests::ParseCaseFile(text);
    EXPECT_TRUE(cases.Errors.empty());
    for (const script_tests::ScriptCase& scriptCase : cases.Cases) {
      if (scriptCase.Source == script_tests::ScriptSource::GivenPath) continue;
      ++scripts;
      TVerdict verdict = CompareReadings(scriptCase.Script);
      EXPECT_NE(verdict.Kind, TVerdict::Different)
          << "case \"" << scriptCase.Name << "\" (line " << scriptCase.Line << ")\n"
          << verdict.Report;
    }
  }
  EXPECT_GT(scripts, 100u);
}

} // namespace
} // namespace vorn::differential
