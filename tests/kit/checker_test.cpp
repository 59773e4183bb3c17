// The checker's library, Diagnose, on what a fixture file cannot show well:
// places in texts with carriage returns and cut short, nesting too deep for
// recursion, the markers' exact form, and the spelling rules.
#include "kit/diagnostic.hpp"
#include "kit/spelling.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vorn::kit::Diagnose;
using vorn::kit::TKitCheck;
using vorn::kit::TKitDiagnostic;

// "line:column check" of every diagnostic, in order.
std::vector<std::string> Found(std::string_view script) {
  std::vector<std::string> found;
  for (const TKitDiagnostic& diagnostic : Diagnose(script))
    found.push_back(std::to_string(diagnostic.Begin.Line) + ":" +
                    std::to_string(diagnostic.Begin.Column) + " " +
                    std::string(vorn::kit::CheckName(diagnostic.Check)));
  return found;
}

using Lines = std::vector<std::string>;

// The mistakes a new user makes first, each caught where it is.
TEST(Checker, CatchesTheCommonMistakes) {
  struct TCase {
    std::string_view Script;
    Lines Expected;
  } cases[] = {
      {"\"hi\" prinln\n", {"1:6 misspelt-keyword"}},
      {"\"hi\" Println\n", {"1:6 misspelt-keyword"}},
      {"{ 1 } { 0 } whiel\n", {"1:13 misspelt-keyword"}},
      {"\"hi println\n", {"1:1 open-string"}},
      {"{ \"yes\" println } 1 if\n{ \"no\" println 0 if\n", {"2:1 open-block", "2:18 empty-stack"}},
      {"1 { \"yes\" println } if\n", {"1:21 reversed-operands"}},
      {"total 5 = ;\ntotl $ println\n", {"1:1 unused-variable", "2:1 unknown-variable"}},
      {"7 { println } !\n", {"1:5 empty-stack"}},
      {"x 10 = ; x $ 0 / println\n", {"1:14 zero-divisor"}},
      {"{ 1 return 2 } ! println\n", {"1:12 unreachable"}},
      {"\"cut\\", {"1:1 cut-escape"}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Found(c.Script), c.Expected) << c.Script;
}

TEST(Checker, MessagesSayWhatHappensAndWhatWasMeant) {
  std::vector<TKitDiagnostic> found = Diagnose("\"hi\" prinln\n");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Message,
            "\"prinln\" is no keyword, so it is pushed as a string; did you mean \"println\"?");
  EXPECT_EQ(found[0].Severity, vorn::kit::TKitSeverity::Warning);
  EXPECT_EQ(found[0].End.Column, 12u);
  found = Diagnose("count 1 = ; cuont $ println\n");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(found[1].Message.find("did you mean \"count\"?"), std::string::npos);
}

// Places are those of the bytes as given, though vorn drops carriage
// returns and stops at a byte 26 or a zero byte.
TEST(Checker, PlacesTheBytesAsGiven) {
  EXPECT_EQ(Found("x 1 = ;\r\nx $ 0 /\r\n"), Lines{"2:5 zero-divisor"});
  // A carriage return inside a line still counts as a column.
  EXPECT_EQ(Found("\r\r\"open"), Lines{"1:3 open-string"});
  // Before a byte 26 or a zero byte only: after it, nothing is read.
  EXPECT_EQ(Found("\"fine\" println\x1a\"open"), Lines{});
  EXPECT_EQ(Found(std::string_view("1 println\0\"open", 15)), Lines{});
  // A backslash before a carriage return and line feed escapes the line feed
  // once the carriage return is dropped: the string is open, not cut.
  EXPECT_EQ(Found("\"a\\\r\n"), Lines{"1:1 open-string"});
  EXPECT_EQ(Found("\"a\\\r"), Lines{"1:1 cut-escape"});
}

// Runs nested far deeper than any recursion would bear are checked one
// after another.
TEST(Checker, FollowsDeepNestingWithoutRecursion) {
  const size_t depth = 200000;
  std::string script(depth, '{');
  script += " println ";
  script += std::string(depth, '}');
  script += " !\n";
  std::vector<TKitDiagnostic> found = Diagnose(script);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Check, TKitCheck::EmptyStack);
  EXPECT_EQ(found[0].Begin.Column, depth + 2);
}

// A comment, a block followed by 0 and if, is never run: nothing in it is
// checked, however it is nested; a block run otherwise is.
TEST(Checker, LeavesCommentsAlone) {
  EXPECT_EQ(Found("{ prinln \"open } 0 if\n"), Lines{});
  EXPECT_EQ(Found("{ { println } 0 if 1 } ! println\n"), Lines{});
  EXPECT_EQ(Found("{ println } 1 if\n"), Lines{"1:3 empty-stack"});
  EXPECT_EQ(Found("{ println } 00 if\n"), Lines{"1:3 empty-stack"}) << "only 0 is the idiom";
}

TEST(Checker, MarkersSilenceTheirLineOnly) {
  const std::string line = "7 { println } ! ; ";
  EXPECT_EQ(Found(line + "{ vornkit: ignore } 0 if\n" + line + "\n"), Lines{"2:5 empty-stack"});
  EXPECT_EQ(Found(line + "{vornkit:ignore empty-stack} 0 if\n"), Lines{});
  EXPECT_EQ(Found(line + "{ vornkit: ignore unreachable } 0 if\n"), Lines{"1:5 empty-stack"});
  // Not markers: a block that runs, an unknown check, another word.
  EXPECT_EQ(Found(line + "{ vornkit: ignore } 1 if\n"), Lines{"1:5 empty-stack"});
  EXPECT_EQ(Found(line + "{ vornkit: ignore empty } 0 if\n"), Lines{"1:5 empty-stack"});
  EXPECT_EQ(Found(line + "{ vornkit: silence } 0 if\n"), Lines{"1:5 empty-stack"});
}

// Names and values decide nothing about a word's look: a word stored or
// read as a variable is a name, a word stored is a value.
TEST(Checker, TakesNamesAndStoredWordsForWhatTheyAre) {
  EXPECT_EQ(Found("whole 5 = ; whole $ println\n"), Lines{});
  EXPECT_EQ(Found("mode Print = ; mode $ println\n"), Lines{});
  EXPECT_EQ(Found("\"whole\" 5 = ; whole $ println\n"), Lines{});
}

// Variables whose names only a run would know make the variable checks
// hold back: any name may be stored, or read, then.
TEST(Checker, HoldsBackWhereNamesAreComputed) {
  EXPECT_EQ(Found("\"c\" \"ount\" . 5 = ; count $ println\n"), Lines{});
  EXPECT_EQ(Found("count 5 = ; \"c\" \"ount\" . $ println\n"), Lines{});
  EXPECT_EQ(Found("count 5 = ; count2 $ println\n"),
            (Lines{"1:1 unused-variable", "1:13 unknown-variable"}));
  // So does a string run as code: the checker does not read it.
  EXPECT_EQ(Found("x 5 = ; \"x $ println\" !\n"), Lines{});
  EXPECT_EQ(Found("\"y 5 =\" \"\" 1 ? ; y $ println\n"), Lines{});
  // An empty stack names the variable nullpo: that is the empty-stack
  // warning's business.
  EXPECT_EQ(Found("$ println\n"), Lines{"1:1 empty-stack"});
}

TEST(Checker, DividesByZeroOnlyWithoutAFloatingLeftOperand) {
  EXPECT_EQ(Found("1 float 0 / println\n"), Lines{});
  EXPECT_EQ(Found("1 0.5 / println\n"), Lines{"1:3 zero-divisor"});
  EXPECT_EQ(Found("1 \"0\" / println\n"), Lines{"1:3 zero-divisor"});
  EXPECT_EQ(Found("1 2 / println\n"), Lines{});
  // Nothing after a division that surely fails runs, so nothing there is
  // reported.
  EXPECT_EQ(Found("1 0 / { println } !\n"), Lines{"1:3 zero-divisor"});
}

TEST(Spelling, NearKeywords) {
  struct TCase {
    std::string_view Word;
    std::string_view Keyword; // empty: none
  } cases[] = {
      {"prinln", "println"},
      {"Println", "println"},
      {"PRINT", "print"},
      {"pirnt", "print"},
      {"whiel", "while"},
      {"While", "while"},
      {"If", "if"},
      {"INT", "int"},
      {"flaot", "float"},
      {"strng", "string"},
      {"retrun", "return"},
      {"helloworld", "HelloWorld"},
      {"HelloWord", "HelloWorld"},
      {"fi", ""},
      {"in", ""},
      {"x", ""},
      {"v123", ""},
      {"prime", ""},
      {"5", ""},
      {"text", ""},
  };
  for (const TCase& c : cases) {
    std::optional<std::string_view> near = vorn::kit::NearKeyword(c.Word);
    EXPECT_EQ(near.value_or(""), c.Keyword) << c.Word;
  }
}

TEST(Checks, HaveNamesBothWays) {
  for (TKitCheck check : vorn::kit::kAllChecks)
    EXPECT_EQ(vorn::kit::CheckNamed(vorn::kit::CheckName(check)), check);
  EXPECT_FALSE(vorn::kit::CheckNamed("no-such-check"));
}

} // namespace
