// Host words written as plain C++ functions of typed operands.
#include "capturing_host.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {
namespace {

using testing::CapturingHost;

// Which functions make typed words: the header refuses the others when the
// program is compiled.
template <class Function> constexpr bool kTyped = detail::IsTypedWord(detail::ShapeOf<Function>());
static_assert(kTyped<int32_t (*)(int32_t, double, std::string_view, const std::string&)>);
static_assert(kTyped<void (*)()> && kTyped<bool (*)(int64_t)> && kTyped<size_t (*)(std::string)>);
static_assert(kTyped<float (*)(double)> && kTyped<std::string_view (*)(std::string_view)>);
static_assert(!kTyped<int32_t (*)(int16_t)>, "narrower than the language's integers");
static_assert(!kTyped<int32_t (*)(uint32_t)>, "a negative operand would wrap");
static_assert(!kTyped<int32_t (*)(float)>, "would round a double a second time");
static_assert(!kTyped<int32_t (*)(std::string&)>, "a mutable reference to a temporary");
static_assert(!kTyped<int32_t (*)(char)> && !kTyped<char (*)()>, "characters are text");
static_assert(!kTyped<Value (*)(int32_t)> && !kTyped<void (*)(WordCall&)>);
static_assert(!kTyped<void (*)(int, int, int, int, int, int, int, int, int)>, "nine operands");

class TypedWords : public ::testing::Test {
protected:
  TypedWords() {
    Runtime& runtime = host.runtime;
    runtime.DefineWord("minus", [](int32_t left, int32_t right) { return left - right; });
    runtime.DefineWord("twice", [](double value) { return value * 2; });
    runtime.DefineWord("shout", [](std::string_view text) {
      std::string loud(text);
      for (char& byte : loud)
        byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
      return loud + "!";
    });
    runtime.DefineWord("first", [](std::string_view text) { return text.substr(0, 1); });
    runtime.DefineWord(
        "glue", [](std::string left, const std::string& right) { return left + "+" + right; });
    runtime.DefineWord("even", [](int64_t value) { return value % 2 == 0; });
    runtime.DefineWord("size", [](std::string_view text) { return text.size(); });
    runtime.DefineWord("huge", [] { return int64_t{1} << 40; });
    runtime.DefineWord("nop", [] {});
    runtime.DefineWord("digits",
                       [](int32_t a, int32_t b, int32_t c) { return a * 100 + b * 10 + c; });
    runtime.DefineWord("check", [](int32_t value) {
      if (value < 0) throw std::invalid_argument("negative: " + std::to_string(value));
      return value;
    });
    runtime.SetVariable("a", 10);
    runtime.SetVariable("b", 3);
  }

  CapturingHost host;
};

struct TypedCase {
  std::string Name;
  std::string Script;
  std::string Output;
  int32_t Status;
};

class TypedWordCases : public TypedWords, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedWordCases, RunAsWordsOfTheLanguage) {
  const TypedCase& c = GetParam();
  EXPECT_EQ(host.runtime.RunText(c.Script), c.Status);
  EXPECT_EQ(host.Take(), c.Output);
}

const std::vector<TypedCase> kTypedCases = {
    // Every place an operand comes from, in each order the compiler gives.
    {"LiteralOperands", "10 3 minus", "", 7},
    {"VariableOperands", "a $ b $ minus", "", 7},
    {"VariableAndLiteral", "a $ 3 minus 10 b $ minus minus", "", 0},
    {"StackOperands", "5 5 + 1 2 + minus", "", 7},
    {"StackAndHeld", "5 5 + 3 minus 5 5 + b $ minus minus", "", 0},
    {"OneOperandEachWay", "2 twice a $ twice 1 1 + twice + + println 0", "28\r\n", 0},
    {"ThreeOperands", "1 a $ 1 2 + digits", "", 203},
    // The language's conversions, the right operand first.
    {"TextsAndFloatsConvert", "\"12abc\" 2.9 minus", "", 10},
    {"BlockOperandsRunRightFirst", "{ \"left\" println 9 } { \"right\" println 3 } minus",
     "right\r\nleft\r\n", 6},
    {"MissingOperandsAreDefaultValues", "5 minus", "", -5},
    {"NumbersAsText", "12 shout println 2.5 a $ glue println 0", "12!\r\n2.5+10\r\n", 0},
    // Results of every kind.
    {"TextResult", "\"hey\" shout println 0", "HEY!\r\n", 0},
    {"ViewOfTheOperand", "\"vorn\" first println 0", "v\r\n", 0},
    {"FloatResultIsSingle", "0.1 twice println 0", "0.2\r\n", 0},
    {"BoolResult", "3 even println 4 even", "0\r\n", 1},
    {"SizeResult", "\"four\" size", "", 4},
    {"NoResult", "1 nop 2 +", "", 3},
    // Results delivered as a value word's are.
    {"StoredResult", "x 5 2 minus = ; x $ x $ minus", "", 0},
    {"DroppedResult", "1 2 minus ; 4", "", 4},
    {"TestedResult", "{ \"even\" println } 4 even if 0", "even\r\n", 0},
    {"InsideCompiledLoops", "i 0 = ; { i i $ 1 minus = ; } { i $ -3 > } while i $", "", -3},
    {"ThroughCodeKnownOnlyWhenItRuns", "c \"7 2 minus\" = ; c $ !", "", 5},
    // Errors: what the function throws ends the innermost run.
    {"ThrownErrorEndsTheRun", "-4 check \"never\" println 3", "HostError: check: negative: -4\r\n",
     0},
    {"ErrorInABlockEndsOnlyTheBlock", "{ -1 check } ! \"after\" println 2",
     "HostError: check: negative: -1\r\nafter\r\n", 2},
    {"IntegerOutside32BitsIsAnError", "huge", "HostError: huge: integer outside 32 bits\r\n", 0},
};

INSTANTIATE_TEST_SUITE_P(Embed, TypedWordCases, ::testing::ValuesIn(kTypedCases),
                         [](const auto& info) { return info.param.Name; });

TEST_F(TypedWords, ErrorsAreReportedWithTheirPlace) {
  RunResult result = host.runtime.Run("1\n  -2 check", "typed.vorn");
  EXPECT_EQ(result.Ended, Ending::HostError);
  EXPECT_EQ(result.Reason.Message, "HostError: check: negative: -2");
  EXPECT_EQ(result.Reason.Where.Line, 2u);
  EXPECT_EQ(result.Reason.Where.Column, 6u);
}

// A text operand is the word's own: the function may run code that changes
// the variable it came from, and still reads the text it was called with.
TEST_F(TypedWords, TextOperandsStayValidWhileTheFunctionRunsCode) {
  Runtime& runtime = host.runtime;
  runtime.DefineWord("clobber", [&runtime](std::string_view text) {
    runtime.SetVariable("s", std::string(1000, 'x'));
    runtime.RunText("t t $ 1 + = ;");
    return std::string(text);
  });
  EXPECT_EQ(runtime.Run("s \"original\" = ; s $ clobber").Result, Value("original"));
  EXPECT_EQ(runtime.GetVariable("t"), Value(1));
}

// Code compiled with a word calls whatever the name holds when it runs: a
// typed word and a word of the general form replace each other, with the
// same counts.
TEST_F(TypedWords, RedefiningSwitchesBetweenTheForms) {
  Runtime& runtime = host.runtime;
  runtime.RunText("f { 9 4 minus } = ; g { a $ b $ minus } = ;");
  EXPECT_EQ(runtime.RunText("f $ ! g $ ! +"), 12);
  runtime.DefineWord("minus", 2, 1,
                     [](WordCall& call) { call.Push(call.PopInt() * call.PopInt()); });
  EXPECT_EQ(runtime.RunText("f $ ! g $ ! +"), 66);
  runtime.DefineWord("minus", [](int32_t left, int32_t right) { return right - left; });
  EXPECT_EQ(runtime.RunText("f $ ! g $ ! +"), -12);
  EXPECT_THROW(runtime.DefineWord("minus", [](int32_t value) { return value; }),
               std::invalid_argument);
  EXPECT_THROW(runtime.DefineWord("nop", [] { return 1; }), std::invalid_argument);
  EXPECT_THROW(runtime.DefineWord("while", [] {}), std::invalid_argument);
  EXPECT_EQ(runtime.RunText("f $ !"), -5);
  // Integers pass to a word like this one without a frame; texts never do.
  runtime.DefineWord("minus", [](std::string_view left, std::string_view right) {
    return std::string(left) + std::string(right);
  });
  EXPECT_EQ(runtime.RunText("f $ ! g $ ! +"), 197);
  runtime.DefineWord("minus", [](int32_t left, int32_t right) { return left * right; });
  EXPECT_EQ(runtime.RunText("f $ ! g $ ! +"), 66);
}

// Each definition owns its function object, and the runtime destroys it.
TEST(EmbedTypedWordLifetime, TheRuntimeOwnsTheFunction) {
  auto counter = std::make_shared<int>(0);
  {
    Runtime runtime{Runtime::OutputCallback()};
    runtime.DefineWord("count", [counter] { return ++*counter; });
    runtime.DefineWord("count", [counter] { return *counter += 10; });
    EXPECT_EQ(runtime.RunText("count"), 10);
    EXPECT_EQ(counter.use_count(), 2) << "the replaced function is gone";
    EXPECT_THROW(runtime.DefineWord("+", [counter] { return 0; }), std::invalid_argument);
    EXPECT_EQ(counter.use_count(), 2) << "a refused definition keeps nothing";
  }
  EXPECT_EQ(counter.use_count(), 1);
}

} // namespace
} // namespace vorn
