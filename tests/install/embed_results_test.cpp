// What a run reports beside its output: what ended it, with the message and
// the place, and every error it wrote.
#include "capturing_host.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vorn {
namespace {

using testing::CapturingHost;

// One row of the table below: a script and the report its run must give. Line and Column count
// from 1, and they are compared with the report only when At is not empty, so rows without a place
// leave them 0.
struct EndingCase {
  std::string Name;
  std::string Script;
  Ending Ended;
  std::string Message;
  // Where the ending error lies: the first byte of `At` in the script, or
  // nowhere for an empty `At`.
  std::string At;
  size_t Line;
  size_t Column;
  int32_t Status;
};

class RunEndingTest : public ::testing::TestWithParam<EndingCase> {};

TEST_P(RunEndingTest, SaysWhatEndedTheRunAndWhere) {
  const EndingCase& c = GetParam();
  CapturingHost host;
  RunResult result = host.runtime.Run(c.Script, "case.vorn");
  EXPECT_EQ(result.Ended, c.Ended) << EndingName(result.Ended);
  EXPECT_EQ(result.Status, c.Status);
  EXPECT_EQ(result.Reason.Kind, c.Ended);
  EXPECT_EQ(result.Reason.Message, c.Message);
  if (!c.Message.empty()) {
    EXPECT_NE(host.Take().find(c.Message + "\r\n"), std::string::npos) << "also in the output";
  }
  const Location& where = result.Reason.Where;
  // A fatal check, because the comparisons below mean something only when the report and the row
  // agree on whether there is a place.
  ASSERT_EQ(where.Known, !c.At.empty());
  if (c.At.empty()) return;
  EXPECT_EQ(where.Text, "case.vorn");
  EXPECT_EQ(where.Offset, c.Script.find(c.At));
  EXPECT_EQ(where.Line, c.Line);
  EXPECT_EQ(where.Column, c.Column);
  EXPECT_EQ(host.runtime.LastRun().Ended, c.Ended);
}

// Status is the value the run leaves even when an error ends it: TokenError pushes 7 before the
// bad string, so it expects 7. An error inside a block that is run ends just that block. The loop
// row therefore counts i up to 3, failing on each pass, and still finishes with 8.
const std::vector<EndingCase> kEndingCases = {
    {"Finished", "1 2 +", Ending::Finished, "", "", 0, 0, 3},
    {"ReturnIsAnOrdinaryEnd", "4 return 5", Ending::Finished, "", "", 0, 0, 4},
    {"DivisionByZero", "\"before\" println 1 0 / \"never\" println 9", Ending::DivideByZero,
     "MathError: Devide by zero", "/ ", 1, 22, 0},
    {"DivisionByZeroOnALaterLine", "x 1 = ;\n\n  x $ 0 /", Ending::DivideByZero,
     "MathError: Devide by zero", "/", 3, 9, 0},
    {"DivisionByZeroInALoopBody", "i 0 = ;\n{ i i $ 1 + = ; 1 0 / } { i $ 3 < } while 8",
     Ending::Finished, "", "", 0, 0, 8},
    {"TokenError", "7\n  \"abc\\", Ending::TokenError, "TokenError: end of string was not found",
     "\"abc", 2, 3, 7},
    {"TokenErrorInARunBlockEndsOnlyThatBlock", "{ \"x\\} ! 6", Ending::Finished, "", "", 0, 0, 6},
    {"NestingTooDeep", "g { g $ ! } = ; 6 { g $ ! } 1 if", Ending::NestingTooDeep,
     "StackError: nesting too deep", "", 0, 0, 6},
};

// The Name of a row becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Embed, RunEndingTest, ::testing::ValuesIn(kEndingCases),
                         [](const auto& info) { return info.param.Name; });

// Both blocks fail, yet the outer run goes on to print "rest" and finish with 5. The errors are
// listed in the order they happened, and the output carries their messages in that same order.
TEST(EmbedResults, ErrorsOfNestedRunsAreListedWithTheirPlaces) {
  CapturingHost host;
  const std::string script = "{ 1 0 / } !\n{ \"a\\} !\n\"rest\" println 5";
  RunResult result = host.runtime.Run(script);
  EXPECT_TRUE(result.Finished());
  EXPECT_EQ(result.Status, 5);
  ASSERT_EQ(result.ErrorCount, 2u);
  ASSERT_EQ(result.Errors.size(), 2u);
  EXPECT_EQ(result.Errors[0].Kind, Ending::DivideByZero);
  EXPECT_EQ(result.Errors[0].Where.Text, "script") << "the default name";
  EXPECT_EQ(result.Errors[0].Where.Offset, script.find('/'));
  EXPECT_EQ(result.Errors[1].Kind, Ending::TokenError);
  EXPECT_EQ(result.Errors[1].Where.Line, 2u);
  EXPECT_EQ(result.Errors[1].Where.Column, 3u);
  EXPECT_EQ(host.Take(), "MathError: Devide by zero\r\n"
                         "TokenError: end of string was not found\r\nrest\r\n");
}

TEST(EmbedResults, ManyErrorsAreCountedAndTheFirstKept) {
  CapturingHost host;
  // The body raises i before it divides, so the loop advances although each pass fails. With i
  // going from 0 to 1000 that makes 1000 errors, of which the list keeps 64 while ErrorCount goes
  // on counting.
  RunResult result = host.runtime.Run("i 0 = ; { i i $ 1 + = ; 1 0 / } { i $ 1000 < } while");
  EXPECT_TRUE(result.Finished());
  EXPECT_EQ(result.ErrorCount, 1000u);
  EXPECT_EQ(result.Errors.size(), 64u);
}

TEST(EmbedResults, CodeOfAnotherTextIsNamedBlock) {
  CapturingHost host;
  host.runtime.RunText("f { \"in f\" println\n 1 0 / } = ;");
  // The block was compiled from the text of the earlier run, so its place is counted within the
  // block's own code. That code starts after the brace, and its second line " 1 0 / " has the
  // slash in column 6.
  RunResult result = host.runtime.Run("f $ ! 3");
  ASSERT_EQ(result.Errors.size(), 1u);
  EXPECT_EQ(result.Errors[0].Where.Text, "block");
  EXPECT_EQ(result.Errors[0].Where.Line, 2u);
  EXPECT_EQ(result.Errors[0].Where.Column, 6u);
  EXPECT_EQ(result.Errors[0].Where.Code, " \"in f\" println\n 1 0 / ");

  // Called directly, the block is the outermost run, so the error is what ended it. Through "!"
  // above, it ended a nested run and was found only in Errors.
  RunResult called = host.runtime.CallVariable("f");
  EXPECT_EQ(called.Ended, Ending::DivideByZero) << "the block's own run ended by it";
  EXPECT_EQ(called.Reason.Where.Text, "block");
}

TEST(EmbedResults, AFileIsNamedByItsPath) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("vorn_results_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ".vorn");
  {
    // Binary mode keeps "\r\n" as written on every platform, and the inner scope closes the stream
    // so that the bytes are in the file before RunFile reads it.
    std::ofstream file(path, std::ios::binary);
    file << "1\r\n2 0 /";
  }
  CapturingHost host;
  EXPECT_EQ(host.runtime.RunFile(path), 1);
  const Location& where = host.runtime.LastRun().Reason.Where;
  EXPECT_EQ(where.Text, path.string());
  EXPECT_EQ(where.Line, 2u);
  EXPECT_EQ(where.Column, 5u);
  std::filesystem::remove(path);
}

TEST(EmbedResults, EndingNamesAreTheirSpellings) {
  EXPECT_STREQ(EndingName(Ending::Finished), "Finished");
  EXPECT_STREQ(EndingName(Ending::BudgetSpent), "BudgetSpent");
  EXPECT_STREQ(EndingName(Ending::HostError), "HostError");
}

} // namespace
} // namespace vorn
