// Every error a run writes reaches its result with the place where the
// failing code was written and the runs that led to it, whatever nests it:
// blocks, code built while the script runs, host words running code of
// their own; and an error sink may take the messages from the output.
#include "capturing_host.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

using testing::CapturingHost;

// A host word that runs itself again: shallow, and as deep as the bound
// goes, its nested runs going on on side stacks.
TEST(EmbedErrors, NestingTooDeepThroughAHostWordIsReportedAsThroughScripts) {
  // The smaller bound is reached after few native calls, while 20000 nested runs take far more
  // stack than that; both must end with the same message.
  for (size_t bound : {100, 20000}) {
    CapturingHost host;
    Runtime& runtime = host.runtime;
    runtime.SetMaxNesting(bound);
    // The word runs its own name on the runtime that called it, so the recursion has no end of its
    // own and only the nesting bound stops it. The result of the inner run is dropped, yet its
    // stop must still show in the outermost result.
    runtime.DefineWord("again", 0, 0, [](WordCall& call) { call.GetRuntime().Run("again"); });
    RunResult result = runtime.Run("again");
    EXPECT_EQ(result.Ended, Ending::NestingTooDeep) << bound;
    EXPECT_EQ(result.Reason.Message, "StackError: nesting too deep") << bound;
    // The number of recorded errors is checked only from below, but the output must hold the
    // message exactly once, however many runs were being left.
    EXPECT_GE(result.ErrorCount, 1u) << bound;
    EXPECT_EQ(host.Take(), "StackError: nesting too deep\r\n") << bound;
    runtime.Restart();
    EXPECT_EQ(runtime.RunText("1 2 +"), 3) << "usable again after the stop";
  }
}

// Column counts from 1 within Code, not within Script: in "1 0 /" the slash is the fifth
// character, so 5 is expected even where Script has other words before it.
struct TBuiltCase {
  const char* What;
  const char* Script;
  const char* Code;
  size_t Column;
};

// Code built while the script runs is placed in the text it was built
// into, not at the word that ran it.
TEST(EmbedErrors, CodeBuiltAtRunTimeIsPlacedInItsOwnText) {
  // In the loop case the body raises i to 1 before it divides, so the condition 1 < 1 fails after
  // one pass and a single error is expected. Its slash is the 19th character of the body's text.
  const TBuiltCase cases[] = {
      {"a string built by \".\"", "\"1 0\" \" /\" . !", "1 0 /", 5},
      {"a string literal", "\"1 0 /\" !", "1 0 /", 5},
      {"a string built from a variable", "tail \" /\" = ; \"1 0\" tail $ . !", "1 0 /", 5},
      {"a string run by if", "\"2 0 /\" 1 if", "2 0 /", 5},
      {"a string run as a loop's body", "i 0 = ; \"i i $ 1 + = ; 1 0 /\" { i $ 1 < } while",
       "i i $ 1 + = ; 1 0 /", 19},
  };
  for (const TBuiltCase& c : cases) {
    CapturingHost host;
    RunResult result = host.runtime.Run(c.Script);
    // This has to be an ASSERT, since the next line takes a reference to the first error and an
    // empty list would leave nothing to refer to.
    ASSERT_EQ(result.Errors.size(), 1u) << c.What;
    const Location& where = result.Errors[0].Where;
    EXPECT_EQ(result.Errors[0].Message, "MathError: Devide by zero") << c.What;
    EXPECT_EQ(where.Text, "block") << c.What;
    EXPECT_EQ(where.Code, c.Code) << c.What;
    EXPECT_EQ(where.Line, 1u) << c.What;
    EXPECT_EQ(where.Column, c.Column) << c.What;
  }
}

TEST(EmbedErrors, ErrorsOfAHostWordsRunsAreInTheOuterResult) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  // Both words ignore what their runs return, so the errors can reach the outer result only
  // through the runtime itself. The second argument is the name that Where.Text later gives for
  // that script.
  runtime.DefineWord("inner", 0, 0, [](WordCall& call) { call.GetRuntime().Run("1 0 /", "in"); });
  runtime.DefineWord("callf", 0, 0, [](WordCall& call) { call.GetRuntime().CallVariable("f"); });
  runtime.RunText("f { 2 0 / } = ;");
  RunResult result = runtime.Run("inner callf \"after\" println 4");
  // A division by zero ends only the run that the host word began. The outer script goes on to
  // print "after" and leaves 4 as its status, so it counts as finished although it holds two
  // errors.
  EXPECT_TRUE(result.Finished());
  EXPECT_EQ(result.Status, 4);
  ASSERT_EQ(result.ErrorCount, 2u);
  ASSERT_EQ(result.Errors.size(), 2u);
  const Error& first = result.Errors[0];
  EXPECT_EQ(first.Message, "MathError: Devide by zero");
  EXPECT_EQ(first.Where.Text, "in") << "the name the host word gave its run";
  EXPECT_EQ(first.Where.Code, "1 0 /");
  EXPECT_EQ(first.Where.Column, 5u);
  const Error& second = result.Errors[1];
  EXPECT_EQ(second.Where.Text, "block");
  // A block's text keeps the spaces inside its braces, which is why the slash is at column 6 here
  // and at column 5 in "1 0 /".
  EXPECT_EQ(second.Where.Code, " 2 0 / ");
  EXPECT_EQ(second.Where.Column, 6u);
  EXPECT_EQ(host.Take(), "MathError: Devide by zero\r\nMathError: Devide by zero\r\nafter\r\n");
}

TEST(EmbedErrors, ARunAHostWordAsksForHearsOfItsOwnNestedRunsErrors) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  // The inner result is copied out of the host word so that the same error can be looked at from
  // two levels.
  RunResult middle;
  runtime.DefineWord("deep", 0, 0, [](WordCall& call) { call.GetRuntime().Run("1 0 /", "deep"); });
  runtime.DefineWord(
      "mid", 0, 0, [&middle](WordCall& call) { middle = call.GetRuntime().Run("deep 5", "mid"); });
  RunResult outer = runtime.Run("mid");
  EXPECT_TRUE(middle.Finished());
  EXPECT_EQ(middle.Status, 5);
  ASSERT_EQ(middle.Errors.size(), 1u);
  EXPECT_EQ(middle.Errors[0].Where.Text, "deep");
  EXPECT_EQ(middle.Errors[0].Where.Column, 5u);
  ASSERT_EQ(middle.Errors[0].Chain.size(), 1u) << "the script of the run around it";
  EXPECT_EQ(middle.Errors[0].Chain[0].Text, "deep");
  ASSERT_EQ(outer.Errors.size(), 1u);
  EXPECT_EQ(outer.Errors[0].Where.Text, "deep");
  // Seen from the outer run the chain is one longer: it lists the nested runs below the run whose
  // result is read, innermost first, so "deep" alone for the middle run and "deep", then "mid"
  // here.
  ASSERT_EQ(outer.Errors[0].Chain.size(), 2u);
  EXPECT_EQ(outer.Errors[0].Chain[1].Text, "mid");
}

TEST(EmbedErrors, EachErrorCarriesTheRunsThatLedToIt) {
  struct TChainCase {
    const char* What;
    std::string Script;
    // Where the error lies, then the chain innermost first: each the text
    // at whose first byte the place is (each found once in the script).
    std::string Error;
    std::vector<std::string> Chain;
  };
  // In the first case the slash is at offset 10 and the chain is 4, then 0, the opening braces of
  // the inner and the outer block. The loop case needs the longer "{ i i" because its condition
  // also starts with "{ i".
  const std::vector<TChainCase> cases = {
      {"blocks compiled in place", "{ 1 { 2 0 / } ! } !", "/", {"{ 2", "{ 1"}},
      {"blocks run from variables", "f { 1 0 / } = ; g { f $ ! } = ; g $ !", "/", {"{ 1", "{ f"}},
      {"a loop's body and an if inside it",
       "i 0 = ; { i i $ 1 + = ; { 1 0 / } 1 if } { i $ 1 < } while",
       "/",
       {"{ 1 0", "{ i i"}},
  };
  for (const TChainCase& c : cases) {
    CapturingHost host;
    RunResult result = host.runtime.Run(c.Script);
    ASSERT_EQ(result.Errors.size(), 1u) << c.What;
    const Error& error = result.Errors[0];
    // Blocks of the same script keep their places in the whole script, even when they are stored
    // in a variable and run from there.
    EXPECT_EQ(error.Where.Text, "script") << c.What;
    EXPECT_EQ(error.Where.Offset, c.Script.find(c.Error)) << c.What;
    std::vector<size_t> expected, chain;
    for (const std::string& run : c.Chain)
      expected.push_back(c.Script.find(run));
    for (const Location& run : error.Chain) {
      EXPECT_EQ(run.Text, "script") << c.What;
      chain.push_back(run.Offset);
    }
    // Comparing the whole lists checks the order and the length of the chain as well as each
    // place.
    EXPECT_EQ(chain, expected) << c.What;
  }
}

TEST(EmbedErrors, TheChainNamesTheScriptsOfHostWordsAndCodeOfOtherTexts) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  // Defining f in a run of its own makes its code a text apart, reported as "block" with columns
  // counted inside it.
  runtime.RunText("f { 1 0 / } = ;");
  runtime.DefineWord("inner", 0, 0,
                     [](WordCall& call) { call.GetRuntime().Run("{ f $ ! } !", "inner"); });
  RunResult result = runtime.Run("inner");
  ASSERT_EQ(result.Errors.size(), 1u);
  const Error& error = result.Errors[0];
  EXPECT_EQ(error.Where.Text, "block");
  EXPECT_EQ(error.Where.Code, " 1 0 / ");
  ASSERT_EQ(error.Chain.size(), 2u);
  EXPECT_EQ(error.Chain[0].Text, "block") << "f's code, from an earlier run";
  EXPECT_EQ(error.Chain[0].Code, " 1 0 / ");
  EXPECT_EQ(error.Chain[1].Text, "inner") << "the script the host word ran";
  EXPECT_EQ(error.Chain[1].Code, "{ f $ ! } !");
  EXPECT_EQ(error.Chain[1].Column, 1u);
}

TEST(EmbedErrors, TheChainIsBounded) {
  CapturingHost host;
  // f raises n and calls itself while n is below 40, so the division is reached in the 40th run of
  // f. With the chosen blocks run in between, far more than 16 runs lie around the error, and the
  // chain is cut to 16.
  RunResult result =
      host.runtime.Run("n 0 = ; f { n n $ 1 + = ; { f $ ! } { 1 0 / } n $ 40 < ? ! } = ; f $ !");
  ASSERT_EQ(result.Errors.size(), 1u);
  EXPECT_EQ(result.Errors[0].Chain.size(), 16u);
}

TEST(EmbedErrors, AnErrorSinkTakesTheMessagesInsteadOfOrBesideTheOutput) {
  // The string in the second block has no closing quote before the brace. That token error ends
  // the block alone, so 9 is still reached and becomes the status.
  const std::string script = "\"a\" println { 1 0 / } ! \"b\" println { \"x\\} ! 9";
  for (bool alsoToOutput : {false, true}) {
    CapturingHost host;
    std::vector<Error> heard;
    std::string outputAtEach;
    host.runtime.SetErrorSink(
        [&](const Error& error) {
          heard.push_back(error);
          outputAtEach += std::to_string(host.written.size()) + " ";
        },
        alsoToOutput);
    RunResult result = host.runtime.Run(script);
    EXPECT_EQ(result.Status, 9);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].Message, "MathError: Devide by zero");
    EXPECT_EQ(heard[0].Where.Offset, script.find('/'));
    ASSERT_EQ(heard[0].Chain.size(), 1u);
    EXPECT_EQ(heard[1].Message, "TokenError: end of string was not found");
    EXPECT_EQ(result.ErrorCount, 2u) << "the result tells of them as ever";
    if (alsoToOutput) {
      EXPECT_EQ(host.Take(), "a\r\nMathError: Devide by zero\r\nb\r\n"
                             "TokenError: end of string was not found\r\n");
    } else {
      EXPECT_EQ(host.Take(), "a\r\nb\r\n");
    }
  }
  CapturingHost host;
  // This sink fails the test if it is ever called, which proves that setting a null sink removes
  // it and sends the messages back to the output.
  host.runtime.SetErrorSink([](const Error&) { ADD_FAILURE() << "no sink any more"; });
  host.runtime.SetErrorSink(nullptr);
  host.runtime.Run(script);
  EXPECT_EQ(host.Take(), "a\r\nMathError: Devide by zero\r\nb\r\n"
                         "TokenError: end of string was not found\r\n")
      << "the default's bytes";
}

TEST(EmbedErrors, ASinkHearsOfAStopAndOfErrorsOfHostWordsRuns) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  std::vector<std::string> heard;
  // Without the second argument the messages go to the sink only, so the output stays empty at the
  // end.
  runtime.SetErrorSink([&](const Error& error) { heard.push_back(error.Message); });
  runtime.DefineWord("inner", 0, 0, [](WordCall& call) { call.GetRuntime().Run("1 0 /"); });
  // The error inside "inner" does not stop the outer script, which then defines g and recurses
  // until the nesting bound. The sink hears of that stop once, not once for each level.
  runtime.Run("inner g { g $ ! } = ; g $ !");
  EXPECT_EQ(heard, (std::vector<std::string>{"MathError: Devide by zero",
                                             "StackError: nesting too deep"}));
  EXPECT_EQ(host.Take(), "");
}

TEST(EmbedErrors, WhatTheSinkThrowsComesOutOfTheCall) {
  CapturingHost host;
  host.runtime.SetErrorSink([](const Error&) { throw std::runtime_error("sink failed"); });
  // The exception leaves at the first division and passes through Run to the caller. The runtime
  // then takes the next script without a Restart, and the sink, still set, stays silent because
  // that script has no error.
  EXPECT_THROW(host.runtime.Run("1 0 / 2 0 /"), std::runtime_error);
  EXPECT_EQ(host.runtime.RunText("1 2 +"), 3) << "later runs go on";
}

} // namespace
} // namespace vorn
