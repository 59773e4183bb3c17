// Words a host defines, and code the host calls with arguments.
#include "capturing_host.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vorn {
namespace {

using testing::CapturingHost;

// A host with a few words: "sub" (two integers, right operand popped
// first), "greet" (a string), "pair" (two results), "check" (fails on a
// negative operand), "raise" (throws).
class HostWords : public ::testing::Test {
protected:
  // The host member is built before this body runs, so the words exist before any test's code
  // does. The two numbers are the operands a word takes and the results it gives.
  HostWords() {
    Runtime& runtime = host.runtime;
    runtime.DefineWord("sub", 2, 1, [](WordCall& call) {
      // The last operand written lies on top, so it comes off first: for "10 3 sub" this pops 3,
      // then 10, and pushes 7.
      int32_t right = call.PopInt();
      int32_t left = call.PopInt();
      call.Push(left - right);
    });
    runtime.DefineWord("greet", 1, 1,
                       [](WordCall& call) { call.Push("hello " + call.PopString()); });
    // Results go on in the order pushed, so "two" ends on top and "pair ." joins them as "1two".
    runtime.DefineWord("pair", 0, 2, [](WordCall& call) {
      call.Push(1);
      call.Push("two");
    });
    runtime.DefineWord("check", 1, 1, [](WordCall& call) {
      int32_t value = call.PopInt();
      // Returning here skips the push below. The runtime puts the word's name before the text, so
      // -4 is reported as "HostError: check: negative: -4".
      if (value < 0) return call.Fail("negative: " + std::to_string(value));
      call.Push(value);
    });
    runtime.DefineWord("raise", 0, 0,
                       [](WordCall&) { throw std::runtime_error("thrown by the host"); });
  }

  CapturingHost host;
};

struct WordCase {
  std::string Name;
  std::string Script;
  std::string Output;
  int32_t Status;
};

// Adding the parameter interface to the fixture lets the table use the same words as the single
// tests below.
class HostWordCases : public HostWords, public ::testing::WithParamInterface<WordCase> {};

TEST_P(HostWordCases, RunAsWordsOfTheLanguage) {
  const WordCase& c = GetParam();
  EXPECT_EQ(host.runtime.RunText(c.Script), c.Status);
  EXPECT_EQ(host.Take(), c.Output);
}

// A missing operand counts as 0, so "5 sub" is 0 - 5 = -5. A block operand runs when PopInt
// converts it, giving 9 - 4 = 5 after its output. The loop lowers i by 1 while it is above -3 and
// so ends at -3. In the error rows the failing word has already taken its operand: nothing is left
// and the status is 0, unless a value such as the 6 lies beneath. When the error is inside a
// block, the code after "!" goes on and gives 2.
const std::vector<WordCase> kWordCases = {
    {"OperandsInTheirOrder", "10 3 sub", "", 7},
    {"LiteralsAndVariables", "x 50 = ; x $ 8 sub println 0", "42\r\n", 0},
    {"MissingOperandsAreDefaultValues", "5 sub", "", -5},
    {"BlockOperandsRunWhenConverted", "{ \"ran\" println 9 } 4 sub", "ran\r\n", 5},
    {"StringResults", "\"vorn\" greet println 1", "hello vorn\r\n", 1},
    {"SeveralResultsInOrder", "pair . println 0", "1two\r\n", 0},
    {"ClearDropsTheResult", "1 2 sub ; 4", "", 4},
    {"InsideCompiledBlocks", "i 0 = ; { i i $ 1 sub = ; } { i $ -3 > } while i $", "", -3},
    {"ThroughCodeKnownOnlyWhenItRuns", "c \"7 2 sub\" = ; c $ !", "", 5},
    {"ErrorEndsTheInnermostRun", "-4 check \"never\" println 3",
     "HostError: check: negative: -4\r\n", 0},
    {"ErrorLeavesWhatLiesBeneathItsOperands", "6 -4 check", "HostError: check: negative: -4\r\n",
     6},
    {"ErrorInABlockEndsOnlyTheBlock", "{ -1 check \"never\" println } ! \"after\" println 2",
     "HostError: check: negative: -1\r\nafter\r\n", 2},
    {"ExceptionsAreErrors", "raise 5", "HostError: raise: thrown by the host\r\n", 0},
    {"QuotedNamesAreStrings", "\"sub\" println 0", "sub\r\n", 0},
};

INSTANTIATE_TEST_SUITE_P(Embed, HostWordCases, ::testing::ValuesIn(kWordCases),
                         [](const auto& info) { return info.param.Name; });

TEST_F(HostWords, ErrorsAreReportedWithTheirPlace) {
  // Lines and columns count from 1. The second line has two spaces, "-2" in columns 3 and 4 and
  // another space, so "check" starts at column 6. The place is that of the word, not of its
  // operand.
  RunResult result = host.runtime.Run("1\n  -2 check", "words.vorn");
  EXPECT_EQ(result.Ended, Ending::HostError);
  EXPECT_EQ(result.Reason.Message, "HostError: check: negative: -2");
  EXPECT_EQ(result.Reason.Where.Line, 2u);
  EXPECT_EQ(result.Reason.Where.Column, 6u);
  EXPECT_FALSE(host.runtime.Stopped()) << "a host error ends a run, it stops nothing";
}

TEST_F(HostWords, PushingMoreThanDeclaredIsTheWordsError) {
  // One result is declared, so the second push is the error. It is reported under the word's name,
  // like a failure the word announces itself.
  host.runtime.DefineWord("greedy", 0, 1, [](WordCall& call) {
    call.Push(1);
    call.Push(2);
  });
  EXPECT_EQ(host.runtime.Run("greedy").Ended, Ending::HostError);
  EXPECT_EQ(host.Take(), "HostError: greedy: pushed more results than the word declares\r\n");
}

TEST_F(HostWords, RedefiningReplacesTheFunction) {
  // The counts stay 2 and 1, which is what makes the replacement acceptable. The new function pops
  // just one of its two operands and gives 2 * 100 = 200.
  host.runtime.DefineWord("sub", 2, 1, [](WordCall& call) { call.Push(call.PopInt() * 100); });
  EXPECT_EQ(host.runtime.RunText("1 2 sub"), 200);
}

// Code compiled with a word relies on its effect on the stack: a block that
// already ran must still run as it did once the host tries other counts.
TEST_F(HostWords, RedefiningWithOtherCountsIsRefused) {
  // The inner block gives 9 - 1 = 8, and the additions then make 2 + 3 = 5, 1 + 5 = 6 and 8 + 6 =
  // 14. The 5, 6 and 7 lie beneath, so a wrong idea of how many values "sub" takes could reach
  // them and change the sum.
  const char* script = "b { 5 6 7 { 9 1 sub } ! 1 2 3 + + + } = ; b $ !";
  EXPECT_EQ(host.runtime.RunText(script), 14);
  auto nothing = [](WordCall&) {};
  // The first attempt changes both counts and the second just the number of results; either is
  // refused. The old function must stay in place, which the last line checks by running b twice.
  EXPECT_THROW(host.runtime.DefineWord("sub", 8, 0, nothing), std::invalid_argument);
  EXPECT_THROW(host.runtime.DefineWord("sub", 2, 0, nothing), std::invalid_argument);
  EXPECT_EQ(host.runtime.RunText("b $ ! b $ !"), 14);
}

// Code that ran before a word was defined took its name for a string; run
// again afterwards, it calls the word, as a word read afresh does.
TEST_F(HostWords, CodeThatRanBeforeAWordWasDefinedCallsItAfterwards) {
  // The word is reached in two ways, through nested blocks and through a string run as code.
  // Before the definition "double" is the top value, so it is printed, and the second use has
  // status 0 because the text holds no number. Afterwards the same code gives 3 * 2 = 6 and 4 * 2
  // = 8.
  const char* script = "b { 3 double } = ; f { b $ ! } = ; f $ ! println c \"4 double\" = ; c $ !";
  EXPECT_EQ(host.runtime.RunText(script), 0);
  EXPECT_EQ(host.Take(), "double\r\n");
  host.runtime.DefineWord("double", 1, 1, [](WordCall& call) { call.Push(call.PopInt() * 2); });
  EXPECT_EQ(host.runtime.RunText("f $ ! println c $ !"), 8);
  EXPECT_EQ(host.Take(), "6\r\n");
}

// A block the host evaluates again keeps its code from the run before, and
// still sees a word defined in between.
TEST_F(HostWords, EvaluatingABlockAgainSeesWordsDefinedInBetween) {
  const Value triple = Value::Block("3 triple");
  EXPECT_EQ(host.runtime.Evaluate(triple), Value("triple"));
  host.runtime.DefineWord("triple", 1, 1, [](WordCall& call) { call.Push(call.PopInt() * 3); });
  EXPECT_EQ(host.runtime.Evaluate(triple), Value(9));
  // The same Value is evaluated three times, but n lives in the runtime: unset n counts as 0, so
  // the results are 1, 2 and 3. Keeping the block's code must not keep its result.
  const Value count = Value::Block("n n $ 1 + =");
  for (int32_t i = 1; i <= 3; ++i)
    EXPECT_EQ(host.runtime.Evaluate(count), Value(i));
  // The padding makes the block's text over 300 bytes long; a long block must give the same 2 * 3
  // = 6 both times.
  const Value longer = Value::Block(std::string(300, ' ') + "2 triple");
  EXPECT_EQ(host.runtime.Evaluate(longer), Value(6));
  EXPECT_EQ(host.runtime.Evaluate(longer), Value(6));
}

TEST_F(HostWords, TypedPushesConvertAsValuesDo) {
  // The results are pushed as -7, 0.1, "text", and each println takes the top one, so they print
  // in the opposite order. The 0.1 is held in single precision but still prints as "0.1".
  host.runtime.DefineWord("typed", 0, 3, [](WordCall& call) {
    call.PushInt(-7);
    call.PushFloat(0.1);
    call.PushString("text");
  });
  EXPECT_EQ(host.runtime.RunText("typed println println println 0"), 0);
  EXPECT_EQ(host.Take(), "text\r\n0.1\r\n-7\r\n");
}

TEST(EmbedHostWordNames, KeywordsAndNonWordsAreRefused) {
  Runtime runtime{Runtime::OutputCallback()};
  auto nothing = [](WordCall&) {};
  // A name is refused if it is a keyword or if a script could not write it as one bare word:
  // empty, containing white space, or starting with a quote or a brace.
  for (const char* name : {"+", "$", "=", ";", "!", "while", "if", "?", "println", "return",
                           "HelloWorld", "===", "", "two words", "\"quoted", "{block", "tab\t"})
    EXPECT_THROW(runtime.DefineWord(name, 0, 0, nothing), std::invalid_argument) << name;
  // Counts out of range are refused under a name that is itself valid, so the counts must be the
  // reason. An empty function is refused here, when it is defined, and not at its first call.
  EXPECT_THROW(runtime.DefineWord("many", 9, 0, nothing), std::invalid_argument);
  EXPECT_THROW(runtime.DefineWord("many", 0, -1, nothing), std::invalid_argument);
  EXPECT_THROW(runtime.DefineWord("empty", 0, 0, Runtime::Word()), std::invalid_argument);
  // A name may contain a keyword, or have a brace inside, as long as the whole is one word and no
  // keyword.
  EXPECT_NO_THROW(runtime.DefineWord("print!", 0, 0, nothing)) << "not a keyword";
  EXPECT_NO_THROW(runtime.DefineWord("a}b", 0, 0, nothing));
}

TEST_F(HostWords, CanRunCodeInTheSameRuntime) {
  host.runtime.DefineWord("twice", 1, 1, [](WordCall& call) {
    // Pop hands over the block itself, where PopInt would run it at once and give just a number.
    // The two calls raise n from 1 to 2 and then 3, so the sum is 5.
    Value code = call.Pop();
    RunResult first = call.GetRuntime().Call(code);
    RunResult second = call.GetRuntime().Call(code);
    call.Push(first.Result.AsInt() + second.Result.AsInt());
  });
  host.runtime.DefineWord("script", 1, 1, [](WordCall& call) {
    call.Push(call.GetRuntime().RunText(call.PopString()));
  });
  EXPECT_EQ(host.runtime.RunText("n 1 = ; { n n $ 1 + = ; n $ } twice"), 5);
  // The escaped quotes leave a string whose text is itself a script. Its nested run gives 6, and
  // "1 sub" makes that 5, so the LastRun check below can tell the outer run from the inner one.
  EXPECT_EQ(host.runtime.RunText("\"\\\"inner\\\" println 6\" script 1 sub"), 5);
  EXPECT_EQ(host.Take(), "inner\r\n");
  EXPECT_EQ(host.runtime.LastRun().Status, 5) << "nested runs do not replace the host's result";
}

TEST_F(HostWords, EndlessRecursionThroughTheHostStopsInOrder) {
  // Every level is native recursion through the host; a lower bound keeps
  // the test quick (the default bound ends it in order too, deeper).
  host.runtime.SetMaxNesting(500);
  host.runtime.DefineWord("again", 0, 0,
                          [](WordCall& call) { call.GetRuntime().RunText("again"); });
  RunResult result = host.runtime.Run("again 4");
  // Every level fails with it, yet the message is written once, as the exact output below shows.
  // The words survive Restart, so "sub" still works.
  EXPECT_EQ(result.Ended, Ending::NestingTooDeep);
  EXPECT_EQ(host.Take(), "StackError: nesting too deep\r\n");
  host.runtime.Restart();
  EXPECT_EQ(host.runtime.RunText("1 2 sub"), -1);
}

// The first argument lies lowest and the last on top, so {10, 4} with "-" gives 6. An unset
// variable counts as 0, which makes 2.5 * 0 the float 0.0. Call differs from Evaluate in two ways
// seen here: a string is run as code, and a block result is returned without being run. In the
// last call 0 * 10 gives the 0 on top, while the argument 1 stays beneath it.
TEST(EmbedCall, ArgumentsStartTheRunsStack) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  EXPECT_EQ(runtime.Call(Value::Block("+"), {3, 4}).Result, Value(7));
  EXPECT_EQ(runtime.Call(Value::Block("-"), {10, 4}).Result, Value(6)) << "first lowest";
  EXPECT_EQ(runtime.Call(Value::Block("; 1"), {10, 4}).Result, Value("1"));
  EXPECT_EQ(runtime.Call(Value::Block("x $ *"), {Value(2.5)}).Result, Value(0.0));
  EXPECT_EQ(runtime.Call(Value::Block(""), {Value("top")}).Result, Value("top"));
  EXPECT_EQ(runtime.Call(Value("2 *"), {21}).Result, Value(42)) << "strings run as code";
  EXPECT_EQ(runtime.Call(Value::Block("{ 1 }")).Result, Value::Block(" 1 "))
      << "a block result stays a block";
  runtime.RunText("scale { factor $ * } = ; factor 10 = ;");
  RunResult scaled = runtime.CallVariable("scale", {Value(5)});
  EXPECT_TRUE(scaled.Finished());
  EXPECT_EQ(scaled.Result, Value(50));
  EXPECT_EQ(scaled.Status, 50);
  EXPECT_EQ(runtime.CallVariable("scale", {1, 0}).Result, Value(0)) << "extra arguments stay";
  EXPECT_EQ(host.Take(), "");
}

// Arguments and values made by the run share one stack: 1 + 3 + 2 = 6. An "if" leaves no result of
// its block, so the 2 is not added and 5 + 9 gives 14. After "* println" the stack is empty and
// the result is null.
TEST(EmbedCall, ArgumentsMeetTheRunsOwnValues) {
  CapturingHost host;
  EXPECT_EQ(host.runtime.Call(Value::Block("{ 1 } ! + +"), {2, 3}).Result, Value(6));
  EXPECT_EQ(host.runtime.Call(Value::Block("* println"), {6, 7}).Result, Value());
  EXPECT_EQ(host.runtime.Call(Value::Block("{ 2 } 1 if +"), {5, 9}).Result, Value(14));
  EXPECT_EQ(host.runtime.Call(Value::Block("0 /"), {8}).Ended, Ending::DivideByZero);
  EXPECT_EQ(host.Take(), "42\r\nMathError: Devide by zero\r\n");
}

// The same block called again, with as many arguments or with another
// count, starts each run with exactly its own arguments; a word the host
// defines between calls is called from then on.
TEST(EmbedCall, CallingABlockAgainWithAnyCountOfArguments) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  const Value sum = Value::Block("+ +");
  const std::vector<Value> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // The second round meets a block that was already called with other counts. Two arguments give 2
  // + 1, then 3 plus a missing operand, so 3; of ten arguments the top three give 10 + 9 + 8 = 27.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(runtime.Call(sum, {1, 2, 3}).Result, Value(6));
    EXPECT_EQ(runtime.Call(sum, {1, 2}).Result, Value(3)) << "a missing operand is the default";
    EXPECT_EQ(runtime.Call(sum, {}).Result, Value(0));
    EXPECT_EQ(runtime.Call(sum, ten).Result, Value(27)) << "the top three";
  }
  // While "bump" is undefined it is a string that counts as 0, so 5 + 0 = 5. Once it is a word,
  // the same Value gives 5 + 10 = 15, and the repeated call checks that this lasts.
  const Value bumped = Value::Block("bump +");
  EXPECT_EQ(runtime.Call(bumped, {5}).Result, Value(5));
  runtime.DefineWord("bump", 0, 1, [](WordCall& call) { call.Push(10); });
  EXPECT_EQ(runtime.Call(bumped, {5}).Result, Value(15));
  EXPECT_EQ(runtime.Call(bumped, {5}).Result, Value(15));
  EXPECT_EQ(host.Take(), "");
}

} // namespace
} // namespace vorn
