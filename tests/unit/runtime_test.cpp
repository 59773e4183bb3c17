// The library as a host uses it: a runtime runs a script and gives its output
// and exit status, and keeps its variables to itself, even where texts
// remember the variable entries they name.
#include "captured_runtime.hpp"

#include "core/limits.hpp"
#include "core/runtime.hpp"
#include "core/variables.hpp"
#include "engine/script_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vorn {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

struct ScriptCase {
  std::string Name;
  std::string Script;
  std::string Output;
  int32_t Status;
};

void PrintTo(const ScriptCase& c, std::ostream* out) {
  *out << c.Name;
}

class RunScriptTest : public ::testing::TestWithParam<ScriptCase> {};

// The same script text runs three times, each in a fresh runtime: the first
// run reads the text token by token, later runs use the form compiled and
// kept with the text. Both must behave alike.
TEST_P(RunScriptTest, GivesOutputAndStatus) {
  const ScriptCase& c = GetParam();
  TVornText script(c.Script);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    CapturedRuntime captured;
    EXPECT_EQ(RunScript(captured.Runtime, script), c.Status);
    EXPECT_EQ(captured.TakeOutput(), c.Output);
    EXPECT_TRUE(captured.Runtime.Stack.Size() == 0u) << "values left after the run";
    EXPECT_EQ(captured.Runtime.Depth, 0u);
  }
}

const std::vector<ScriptCase> kScriptCases = {
    {"Empty", "", "", 0},
    {"WhitespaceOnly", " \n\t\r ", "", 0},
    {"PrintLine", "\"Hi\" println", "Hi\r\n", 0},
    {"LineFeedsGoOutAsCrLf", "\"a\\nb\\n\" print \"\\r\" print", "a\r\nb\r\n\r", 0},
    {"NumberWordIsTheStatus", "42", "", 42},
    {"ClearedStack", "1 2 ;", "", 0},
    {"LeadingNumberOfText", "12abc", "", 12},
    {"NegativeStatus", "-3", "", -3},
    {"BlockRunForTheStatus", "{ 5 println 3 }", "5\r\n", 3},
    {"TokenErrorKeepsTheTop", "7 \"abc\\", "TokenError: end of string was not found\r\n", 7},
    {"ReturnStopsReading", "5 return 6 println", "", 5},
    {"ReturnEndsOnlyTheBlock", "{ 1 return 2 } !", "", 1},
    {"BlockStartsWithEmptyStack", "7 { println } !", "nullpo\r\n", 0},
    {"UnsetVariable", "x $ println", "nullpo\r\n", 0},
    {"VariableRoundTrip", "x 5 = ; x $ 1 + println", "6\r\n", 0},
    {"ZeroByteEndsTheScript", "1 2 3\0 println 9"s, "", 3},
    {"KeywordsAreCaseSensitive", "Print PRINT printx", "", 0},
};

INSTANTIATE_TEST_SUITE_P(Runtime, RunScriptTest, ::testing::ValuesIn(kScriptCases),
                         [](const auto& info) { return info.param.Name; });

// Compiled code enters the runs of "!", "if" and "?" in place, while block
// operands and loops still recurse. The nesting bound must count both alike:
// each recursion counts its levels in c, and with a bound of 40 runs, one
// level per run reaches 40 and two per run reach 20, however they are made.
struct BoundCase {
  std::string Name;
  std::string Script;
  int32_t Levels;
};

void PrintTo(const BoundCase& c, std::ostream* out) {
  *out << c.Name;
}

class NestingBoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(NestingBoundTest, StopsAtTheSameDepthOnEveryPath) {
  const BoundCase& c = GetParam();
  CapturedRuntime captured;
  captured.Runtime.MaxDepth = 40;
  RunScript(captured.Runtime, TVornText("c 0 = ; " + c.Script));
  EXPECT_EQ(captured.TakeOutput(), "StackError: nesting too deep\r\n");
  EXPECT_EQ(captured.Runtime.Variables.Find(std::string_view("c")).Value.IntValue, c.Levels);
  EXPECT_EQ(captured.Runtime.Depth, 0u);
  EXPECT_TRUE(captured.Runtime.Frames.empty());
  EXPECT_TRUE(captured.Runtime.Stack.Size() == 0u);
}

const std::vector<BoundCase> kBoundCases = {
    {"Run", "g { c c $ 1 + = ; g $ ! } = ; g $ !", 40},
    {"RunOfBlockOnStack", "g { c c $ 1 + = ; { g $ ! } ! } = ; g $ !", 20},
    {"IfLiteral", "g { c c $ 1 + = ; { g $ ! } 1 if } = ; g $ !", 20},
    {"IfVariable", "g { c c $ 1 + = ; { g $ ! } c $ 0 > if } = ; g $ !", 20},
    {"IfGeneral", "g { c c $ 1 + = ; g $ c $ if } = ; g $ 1 if", 40},
    {"ChooseVariable", "g { c c $ 1 + = ; { g $ ! } { } c $ 0 > ? } = ; g $ !", 20},
    {"ChooseGeneral", "g { c c $ 1 + = ; g $ { } 1 ? } = ; g $ !", 40},
    {"BlockOperand", "g { c c $ 1 + = ; g $ 1 + } = ; g $ !", 40},
    {"WhileBody", "g { c c $ 1 + = ; g $ { 1 } while } = ; g $ !", 40},
};

INSTANTIATE_TEST_SUITE_P(Runtime, NestingBoundTest, ::testing::ValuesIn(kBoundCases),
                         [](const auto& info) { return info.param.Name; });

// A script runs a part of kChunkTokens tokens at a time, and a value
// computed by the first op of one part may still be on the stack while the
// next part compiles: that part's first op sits at the same index but did
// not compute it, so the word after it must not deliver the value through
// it ("=", the test of "if", ";").
TEST(ScriptInParts, AValueFromAnEarlierPartIsNoResultOfTheNextPartsOps) {
  struct TCase {
    const char* LastOfPart; // exactly kTailTokens tokens ending a part
    const char* NextPart;
    const char* Output;
    int32_t Status;
  };
  constexpr size_t kTailTokens = 6;
  static_assert((kChunkTokens - kTailTokens) % 2 == 0);
  const TCase cases[] = {
      {"y a $ b $ +", "\"hi\" print = ; y $ println", "hi3\r\n", 0},
      {"{ \"yes\" print } a $ b $ -", "\"hi\" print if \"!\" println", "hiyes!\r\n", 0},
      {"y a $ b $ +", "\"hi\" print ; return", "hi", 0},
  };
  for (const TCase& c : cases) {
    std::string firstPart = "a 1 = ; b 2 = ; ";
    while (firstPart.size() < 2 * kChunkTokens)
      firstPart += "1 ; "; // two tokens, no op
    std::string script = firstPart;
    for (size_t i = 0; i < (kChunkTokens - kTailTokens) / 2; ++i)
      script += "1 ; ";
    script += c.LastOfPart + " "s + c.NextPart;
    CapturedRuntime captured;
    EXPECT_EQ(RunScript(captured.Runtime, TVornText(script)), c.Status) << c.NextPart;
    EXPECT_EQ(captured.TakeOutput(), c.Output) << c.NextPart;
  }
}

TEST(RuntimeIsolation, RuntimesDoNotShareVariables) {
  CapturedRuntime first, second;
  RunScript(first.Runtime, TVornText("x 5 ="));
  RunScript(second.Runtime, TVornText("x $ println"));
  RunScript(first.Runtime, TVornText("x $ println"));
  EXPECT_EQ(second.TakeOutput(), "nullpo\r\n");
  EXPECT_EQ(first.TakeOutput(), "5\r\n");
}

TEST(RuntimeIsolation, VariablesSurviveBetweenScriptsOfOneRuntime) {
  CapturedRuntime captured;
  for (const char* script : {"a 1 =", "b a $ 1 + =", "b $ println"})
    RunScript(captured.Runtime, TVornText(script));
  EXPECT_EQ(captured.TakeOutput(), "2\r\n");
}

TEST(VariableTable, FindMakesDefaultEntriesOncePerName) {
  TVornVariables variables;
  EXPECT_EQ(variables.Peek("x"sv), nullptr);
  EXPECT_EQ(variables.Size(), 0u);

  TVornVariableEntry& x = variables.Find("x"sv);
  EXPECT_EQ(x.Value.Kind, vkNull);
  EXPECT_TRUE(x.Value.Text.empty());
  EXPECT_EQ(variables.Peek("x"sv), &x);
  EXPECT_EQ(&variables.Find("x"sv), &x);
  EXPECT_EQ(variables.Size(), 1u);

  // Names are bytes: no folding of case, no trimming, the empty name counts.
  for (std::string_view other : {"X", "x ", " x", "", "\xff", "nullpo"})
    EXPECT_NE(&variables.Find(other), &x) << "name '" << other << "'";
  EXPECT_EQ(variables.Size(), 7u);
}

// Texts remember the entry they name, so entries must never move.
TEST(VariableTable, EntriesStayPutWhileTheTableGrows) {
  TVornVariables variables;
  TVornVariableEntry& first = variables.Find("first"sv);
  first.Value = TVornObject(int32_t(11));
  for (int i = 0; i < 20000; ++i)
    variables.Find("name" + std::to_string(i));
  EXPECT_EQ(&variables.Find("first"sv), &first);
  EXPECT_EQ(first.Value.IntValue, 11);
}

// Names of every length up to a few words that differ in a single byte, at
// any place, are different variables; each is found again as itself.
TEST(VariableTable, NamesDifferingInOneByteAnywhereAreApart) {
  TVornVariables variables;
  std::vector<std::pair<std::string, TVornVariableEntry*>> made;
  for (size_t length = 1; length <= 40; ++length) {
    std::string base(length, 'n');
    made.emplace_back(base, &variables.Find(base));
    for (size_t at = 0; at < length; ++at) {
      std::string other = base;
      other[at] = 'm';
      made.emplace_back(other, &variables.Find(other));
    }
  }
  EXPECT_EQ(variables.Size(), made.size());
  for (const auto& [name, entry] : made)
    EXPECT_EQ(variables.Peek(name), entry) << name;
  std::sort(made.begin(), made.end());
  auto listed = variables.InNameOrder();
  ASSERT_EQ(listed.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(listed[i].first, made[i].first);
    EXPECT_EQ(listed[i].second, made[i].second);
  }
}

// A text that found its entry in one runtime must not hand that entry to
// another runtime, nor to one made after the first is gone.
TEST(VariableCache, TextUsedInTwoRuntimesFindsEachOnesEntry) {
  TVornRuntime a([](std::string_view) { return true; });
  TVornRuntime b([](std::string_view) { return true; });
  TVornText name("x");

  a.Variables.Find(name).Value = TVornObject(int32_t(1));
  TVornVariableEntry& inB = b.Variables.Find(name);
  EXPECT_EQ(&inB, &b.Variables.Find("x"sv));
  EXPECT_EQ(inB.Value.Kind, vkNull);
  inB.Value = TVornObject(int32_t(2));

  EXPECT_EQ(a.Variables.Find(name).Value.IntValue, 1);
  EXPECT_EQ(b.Variables.Find(name).Value.IntValue, 2);
}

TEST(VariableCache, TextOutlivingItsRuntime) {
  TVornText name("x");
  auto gone = std::make_unique<TVornRuntime>([](std::string_view) { return true; });
  gone->Variables.Find(name).Value = TVornObject(int32_t(1));
  gone.reset();

  TVornRuntime later([](std::string_view) { return true; });
  TVornVariableEntry& entry = later.Variables.Find(name);
  EXPECT_EQ(&entry, &later.Variables.Find("x"sv));
  EXPECT_EQ(entry.Value.Kind, vkNull);
}

// The literals of a compiled script live with the script text and are shared
// by every runtime that runs it.
TEST(VariableCache, ScriptTextRunByTwoRuntimesInTurn) {
  TVornText script("n n $ 1 + = println");
  CapturedRuntime a, b;
  for (int round = 0; round < 3; ++round) {
    RunScript(a.Runtime, script);
    if (round < 2) RunScript(b.Runtime, script);
  }
  EXPECT_EQ(a.TakeOutput(), "1\r\n2\r\n3\r\n");
  EXPECT_EQ(b.TakeOutput(), "1\r\n2\r\n");
}

} // namespace
} // namespace vorn
