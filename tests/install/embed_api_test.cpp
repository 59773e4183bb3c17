// The embedding API as a host program uses it: only <vorn/vorn.hpp>, output
// captured by a callback, values passed in and out through variables.
#include "capturing_host.hpp"

#include <vorn/vorn.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace vorn {

// Readable failure messages for values.
void PrintTo(const Value& value, std::ostream* out) {
  *out << "kind " << static_cast<int>(value.GetKind()) << " \"" << value.AsString() << '"';
}

namespace {

using namespace std::string_literals;

using testing::CapturingHost;

// One row of the table below: a script, the bytes it must write, the status RunText must return,
// and the value Result must hold afterwards. Status and Result are separate because the status is
// the result converted to an integer, so "12abc" has status 12 but stays that text.
struct RunCase {
  std::string Name;
  std::string Script;
  std::string Output;
  int32_t Status;
  Value Result;
};

// One instance runs per row, each with its own CapturingHost, so no variable or output passes from
// row to row.
class RunTextTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunTextTest, GivesOutputStatusAndResult) {
  const RunCase& c = GetParam();
  CapturingHost host;
  EXPECT_EQ(host.runtime.RunText(c.Script), c.Status);
  EXPECT_EQ(host.Take(), c.Output);
  EXPECT_EQ(host.runtime.Result(), c.Result);
}

const std::vector<RunCase> kRunCases = {
    {"Empty", "", "", 0, Value()},
    {"LineFeedsArriveAsCrLf", "\"a\\nb\" println", "a\r\nb\r\n", 0, Value()},
    {"IntegerResult", "6 int 7 int *", "", 42, Value(42)},
    {"FloatResult", "2 float 3 float /", "", 0, Value(2.0 / 3.0)},
    {"StringResultReadsLeadingNumber", "12abc", "", 12, Value("12abc")},
    {"BlockResultRunsOnceMoreForTheStatus", "{ \"ran\" println 3 }", "ran\r\n", 3,
     Value::Block(" \"ran\" println 3 ")},
    {"TokenErrorIsOutputNotFailure", "7 \"abc\\", "TokenError: end of string was not found\r\n", 7,
     Value("7")},
    {"DivisionByZeroIsOutput", "1 int 0 int /", "MathError: Devide by zero\r\n", 0, Value()},
    // Text is read as a script file is read.
    {"CarriageReturnsDropped", "\"a\r\nb\" print", "a\r\nb", 0, Value()},
    {"Byte26EndsTheScript", "5 \x1a 6", "", 5, Value("5")},
    {"ZeroByteEndsTheScript", "5 \0 6"s, "", 5, Value("5")},
};

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// characters that GoogleTest accepts there, which is why the names have no spaces.
INSTANTIATE_TEST_SUITE_P(Embed, RunTextTest, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return info.param.Name; });

// Each C++ type given to SetVariable must arrive as a value the script can compute with. The block
// in "twice" runs at "!" and reads n, the text "21", so it gives 21 * 2 = 42. That value stays on
// the stack beneath the last println, which takes just the null value, and so becomes the status.
TEST(EmbedVariables, ValuesSetByTheHostReachTheScript) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  runtime.SetVariable("count", 41);
  runtime.SetVariable("ratio", 2.5);
  runtime.SetVariable("name", "vorn");
  runtime.SetVariable("twice", Value::Block("n $ 2 *"));
  runtime.SetVariable("n", std::string("21"));
  runtime.SetVariable("gone", Value());
  EXPECT_EQ(runtime.RunText("count $ 1 + println  ratio $ ratio $ * println  "
                            "\"hi \" name $ . println  twice $ !  gone $ println"),
            42);
  EXPECT_EQ(host.Take(), "42\r\n6.25\r\nhi vorn\r\nnullpo\r\n");
}

// Division of two floats gives 1 / 4 = 0.25, which single precision holds exactly, so comparing
// with == is sound. A block comes back with its text as written, inner spaces included. Reading
// the unset x gives null, and assigning that makes n null too; unset names and the empty name also
// read as null instead of failing.
TEST(EmbedVariables, ValuesSetByTheScriptReachTheHost) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  runtime.RunText("i 3 int = ; f 1 float 4 float / = ; s \"text\" = ; b { 1 } = ; n x $ = ;");
  EXPECT_EQ(runtime.GetVariable("i"), Value(3));
  EXPECT_EQ(runtime.GetVariable("f"), Value(0.25));
  EXPECT_EQ(runtime.GetVariable("s"), Value("text"));
  EXPECT_EQ(runtime.GetVariable("b"), Value::Block(" 1 "));
  EXPECT_TRUE(runtime.GetVariable("n").IsNull());
  EXPECT_TRUE(runtime.GetVariable("never set").IsNull());
  EXPECT_TRUE(runtime.GetVariable("").IsNull());
}

TEST(EmbedVariables, LastLongAcrossRunsButNotAcrossRuntimes) {
  CapturingHost first, second;
  first.runtime.RunText("x 5 = ;");
  // The script stored the text "5", so the host converts it with AsInt before adding, and then
  // stores the integer 6.
  first.runtime.SetVariable("x", first.runtime.GetVariable("x").AsInt() + 1);
  first.runtime.RunText("x $ println");
  second.runtime.RunText("x $ println");
  EXPECT_EQ(first.Take(), "6\r\n");
  EXPECT_EQ(second.Take(), "nullpo\r\n");
}

TEST(EmbedVariables, NamesAreBytes) {
  CapturingHost host;
  // The length is given because a name built from a plain C string would end at the zero byte. If
  // the runtime cut it there as well, both names would be "a" and the 2 would overwrite the 1.
  const std::string name("a\0b", 3);
  host.runtime.SetVariable(name, 1);
  host.runtime.SetVariable("a", 2);
  EXPECT_EQ(host.runtime.GetVariable(name), Value(1));
  EXPECT_EQ(host.runtime.GetVariable("a"), Value(2));
}

// A Value converts as the same value does inside a script.
class ValueConversionTest : public ::testing::TestWithParam<Value> {};

// Both sides are computed, so the test holds no table of numbers: the host's AsInt, AsString and
// AsFloat must agree with the words int, print and float on the same value. The int check goes
// through the status, which is the integer result itself.
TEST_P(ValueConversionTest, MatchesTheScriptsConversions) {
  const Value& value = GetParam();
  CapturingHost host;
  host.runtime.SetVariable("v", value);
  EXPECT_EQ(host.runtime.RunText("v $ int"), value.AsInt());
  host.runtime.RunText("v $ print");
  EXPECT_EQ(host.Take(), value.AsString());
  host.runtime.RunText("v $ float");
  ASSERT_EQ(host.runtime.Result().GetKind(), Kind::Float);
  // A script's float is single precision, so the host's conversion is rounded to float before the
  // two are compared.
  EXPECT_EQ(host.runtime.Result().AsFloat(), static_cast<float>(value.AsFloat()));
}

// The values cover the edges of conversion: null, the largest 32-bit integer, negative zero,
// floats and digit strings beyond the integer range, and text that is empty, starts with a number
// or holds none.
INSTANTIATE_TEST_SUITE_P(Embed, ValueConversionTest,
                         ::testing::Values(Value(), Value(0), Value(-7), Value(2147483647),
                                           Value(2.5), Value(-0.0), Value(1e10), Value(3e9),
                                           Value(1.0 / 3.0), Value(""), Value("12abc"),
                                           Value("-3.75x"), Value("1e3"), Value("abc"),
                                           Value("99999999999")));

// A double is rounded to float when the Value is made, so 0.1 reads back as 0.1f widened, not as
// the double 0.1. The value 1e300 is beyond the float range and becomes infinity.
TEST(EmbedValue, FloatsAreSinglePrecision) {
  EXPECT_EQ(Value(0.1).AsFloat(), static_cast<double>(0.1f));
  EXPECT_EQ(Value(2.0 / 3.0).AsString(), "0.666667");
  EXPECT_EQ(Value(1e300).AsString(), "inf");
}

// Unlike the words inside a script, the host's conversions have no runtime to run a block in: the
// text comes back as it is, and the numbers are 0 although the code would give 5. The kind takes
// part in equality, so a string with the same text differs.
TEST(EmbedValue, BlocksAreNotRunByTheirConversions) {
  const Value block = Value::Block("\"side effect\" println 5");
  EXPECT_EQ(block.GetKind(), Kind::Block);
  EXPECT_EQ(block.AsString(), "\"side effect\" println 5");
  EXPECT_EQ(block.AsInt(), 0);
  EXPECT_EQ(block.AsFloat(), 0.0);
  EXPECT_NE(block, Value("\"side effect\" println 5"));
}

TEST(EmbedValue, KindsAndDefaults) {
  EXPECT_EQ(Value().AsString(), "nullpo");
  EXPECT_TRUE(Value(static_cast<const char*>(nullptr)).IsNull()) << "a null pointer is no text";
  EXPECT_EQ(Value(true), Value(1));
  EXPECT_EQ(Value(2.5f).GetKind(), Kind::Float);
  EXPECT_EQ(Value(std::string_view("s")).GetKind(), Kind::String);
}

// Evaluating "maker" takes three runs: it gives the block { square $ }, that gives the block held
// in square, and that gives 12 * 12 = 144. The line "squaring" therefore appears once for each of
// the first two calls. A string is returned as it is, even when its text would be valid code.
TEST(EmbedEvaluate, RunsBlocksUntilTheResultIsNoBlock) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  runtime.RunText("square { \"squaring\" println x $ x $ * } = ; maker { { square $ } } = ;");
  runtime.SetVariable("x", 12);
  EXPECT_EQ(runtime.Evaluate(runtime.GetVariable("square")), Value(144));
  EXPECT_EQ(runtime.Evaluate(runtime.GetVariable("maker")), Value(144));
  EXPECT_EQ(host.Take(), "squaring\r\nsquaring\r\n");
  EXPECT_EQ(runtime.Evaluate(Value("x $")), Value("x $"));
  EXPECT_EQ(runtime.Evaluate(Value::Block("")), Value());
}

TEST(EmbedFiles, RunsAFileAsTheProgramDoes) {
  // The process id keeps test processes running at the same time from using the same file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vorn_embed_" + std::to_string(::getpid()));
  {
    // The inner scope closes the stream, so all bytes are in the file before RunFile reads it.
    std::ofstream file(path, std::ios::binary);
    file << "\"from a file\r\n\" print 9\x1a \"not read\" println";
  }
  CapturingHost host;
  EXPECT_EQ(host.runtime.RunFile(path), 9);
  EXPECT_EQ(host.Take(), "from a file\r\n");
  std::filesystem::remove(path);

  // This leaves a known result behind, so that the failed calls below can be shown not to touch
  // it. The first path was just removed and the second is a directory; both must give nullopt,
  // which differs from a script whose status is 0.
  host.runtime.RunText("3");
  EXPECT_EQ(host.runtime.RunFile(path), std::nullopt);
  EXPECT_EQ(host.runtime.RunFile(std::filesystem::temp_directory_path()), std::nullopt);
  EXPECT_EQ(host.Take(), "");
  EXPECT_EQ(host.runtime.Result(), Value("3")) << "a file that did not run changes no result";
}

TEST(EmbedOutput, GoesToAStream) {
  std::ostringstream out;
  Runtime runtime(out);
  runtime.RunText("\"one\" println");
  EXPECT_EQ(out.str(), "one\r\n") << "output is handed over when the run returns";
  runtime.RunText("\"two\" print");
  EXPECT_EQ(out.str(), "one\r\ntwo");
}

TEST(EmbedOutput, AFailedStreamDropsTheRestButTheScriptRuns) {
  std::ostringstream out;
  // The stream refuses writes from the start, yet the assignment and the final 8 must still take
  // effect.
  out.setstate(std::ios::badbit);
  Runtime runtime(out);
  EXPECT_EQ(runtime.RunText("\"lost\" println x 4 = ; 8"), 8);
  EXPECT_EQ(runtime.GetVariable("x"), Value("4"));
}

TEST(EmbedOutput, AnEmptyCallbackDiscardsOutput) {
  // The braces matter: with parentheses this line would declare a function instead of an object.
  Runtime runtime{Runtime::OutputCallback()};
  EXPECT_EQ(runtime.RunText("\"nowhere\" println 2"), 2);
}

TEST(EmbedOutput, AThrowingCallbackThrowsFromItsRunButLaterRunsAreHeard) {
  // Just the first call throws. The final count of 2 shows that each of the two runs handed over
  // its output in one call.
  int calls = 0;
  std::string heard;
  Runtime runtime([&](std::string_view bytes) {
    if (++calls == 1) throw std::runtime_error("host refused output");
    heard.append(bytes);
  });
  EXPECT_THROW(runtime.RunText("\"a\" println x 1 = ;"), std::runtime_error);
  EXPECT_EQ(runtime.GetVariable("x"), Value("1")) << "the script ran to its end";
  EXPECT_EQ(runtime.RunText("\"b\" println 4"), 4) << "a later run does not throw again";
  EXPECT_EQ(heard, "b\r\n") << "and its output is heard";
  EXPECT_EQ(calls, 2);
}

// Every nested block is a nested native call; the API gives every run the
// stack for the deepest nesting allowed, so that going too deep is reported
// in order instead of overflowing the host's stack. After that the runtime
// stays stopped.
TEST(EmbedNesting, TooDeepStopsTheRuntimeInOrder) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  EXPECT_FALSE(runtime.Stopped());
  // The 6 was pushed before the nested code started, so it is still the result when the run is
  // stopped. The println after "if" must not run: this stop ends the outer code too, not just the
  // innermost block as a host error does.
  EXPECT_EQ(runtime.RunText("g { g $ ! } = ; 6 { g $ ! } 1 if \"never\" println"), 6);
  EXPECT_EQ(host.Take(), "StackError: nesting too deep\r\n");
  EXPECT_TRUE(runtime.Stopped());
  EXPECT_EQ(runtime.RunText("\"after\" println 5"), 0);
  EXPECT_EQ(runtime.Evaluate(Value::Block("\"after\" println 5")), Value());
  EXPECT_EQ(host.Take(), "");

  Runtime fresh([](std::string_view) {});
  EXPECT_FALSE(fresh.Stopped());
}

TEST(EmbedNesting, DeepButBoundedRecursionRuns) {
  CapturingHost host;
  // 40000 levels of "if" inside "!": far beyond what a default thread
  // stack holds, well within the nesting bound of every build.
  EXPECT_EQ(host.runtime.RunText("n 40000 int = ; "
                                 "f { { n n $ 1 - = ; f $ ! } n $ 0 > if } = ; "
                                 "f $ ! n $"),
            0);
  EXPECT_EQ(host.Take(), "");
  // The status is n counted down to 0, but an empty result would give 0 as well. The missing
  // message and this check show that the recursion really reached its end.
  EXPECT_FALSE(host.runtime.Stopped());
}

// The variables and the callback go along with both the move construction and the move assignment,
// so x is still 3 and the output still lands in the same string.
TEST(EmbedRuntime, MovesKeepTheirState) {
  std::string written;
  Runtime first([&written](std::string_view bytes) { written.append(bytes); });
  first.SetVariable("x", 3);
  Runtime moved(std::move(first));
  EXPECT_EQ(moved.RunText("x $ println x $"), 3);
  Runtime assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.RunText("x $ 1 + println"), 0);
  EXPECT_EQ(written, "3\r\n4\r\n");
}

} // namespace
} // namespace vorn
