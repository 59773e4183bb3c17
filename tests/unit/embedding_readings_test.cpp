// What embedding adds to a run (host words, a budget of runs, the places of
// errors) must be the same in the compiled engine and in the plain reading.
#include "core/host_words.hpp"
#include "core/native_stack.hpp"
#include "core/run_log.hpp"
#include "core/runtime.hpp"
#include "core/script_loader.hpp"
#include "embed/typed_word.hpp"
#include "engine/script_run.hpp"
#include "words/word_table.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vorn {
namespace {

// The words every run here has: "sub" (a - b), "fail" (ends the run when its
// operand is 0, else pushes it), "pair" (two results), "halt" (stops the
// runtime, as a host's interrupt does), "halt1" (the same, with a result).
TVornHostWords MakeWords() {
  TVornHostWords words;
  words.Define(HostWordOf("sub", 2, 1, [](TVornRuntime&, TVornHostCall& call) {
    int32_t right = call.PopInt();
    int32_t left = call.PopInt();
    call.PushResult(TVornObject(left - right));
  }));
  words.Define(HostWordOf("fail", 1, 1, [](TVornRuntime& runtime, TVornHostCall& call) {
    TVornObject operand = call.PopOperand();
    if (operand.AsInt(runtime) == 0) call.Fail("zero");
    call.PushResult(std::move(operand));
  }));
  words.Define(HostWordOf("pair", 0, 2, [](TVornRuntime&, TVornHostCall& call) {
    call.PushResult(TVornObject(1));
    call.PushResult(TVornObject(TVornText("two")));
  }));
  words.Define(
      HostWordOf("halt", 0, 0, [](TVornRuntime& runtime, TVornHostCall&) { runtime.Stop(); }));
  words.Define(HostWordOf("halt1", 0, 1, [](TVornRuntime& runtime, TVornHostCall& call) {
    runtime.Stop();
    call.PushResult(TVornObject(5));
  }));
  // "later" runs code that sets i to 99, then gives its operand back: the
  // operand is the value it had when the word was called.
  words.Define(HostWordOf("later", 1, 1, [](TVornRuntime& runtime, TVornHostCall& call) {
    TVornObject(vkBlock, TVornText("i 99 =")).AsInt(runtime);
    call.PushResult(call.PopOperand());
  }));
  // "digits": its three operands in their order, as the digits of a number.
  words.Define(HostWordOf("digits", 3, 1, [](TVornRuntime&, TVornHostCall& call) {
    int32_t right = call.PopInt();
    int32_t middle = call.PopInt();
    int32_t left = call.PopInt();
    call.PushResult(TVornObject(left * 100 + middle * 10 + right));
  }));
  // Typed words: "minus" (a - b), "stop0" (ends the run on 0, by
  // throwing), "tag" (three operands, past the forms of two).
  words.Define(TypedWordOf("minus", [](int32_t left, int32_t right) { return left - right; }));
  words.Define(TypedWordOf("stop0", [](int32_t value) {
    if (value == 0) throw std::runtime_error("zero");
    return value;
  }));
  words.Define(TypedWordOf("tag", [](std::string_view a, int32_t b, double c) {
    return std::string(a) + std::to_string(b) + (c > 0 ? "+" : "-");
  }));
  return words;
}

struct TReadingRun {
  std::string Output;
  int32_t Status = 0;
  std::string Stop;
  std::string Errors; // every logged error: message, place, depth
  std::string Variable;
  bool LeftNothing = true;

  friend bool operator==(const TReadingRun&, const TReadingRun&) = default;
};

void PrintTo(const TReadingRun& run, std::ostream* out) {
  *out << "output \"" << run.Output << "\", status " << run.Status << ", stop " << run.Stop
       << ", errors [" << run.Errors << "], i " << run.Variable << ", clean " << run.LeftNothing;
}

TReadingRun RunBy(TVornReading reading, const std::string& script, uint64_t runs) {
  TReadingRun run;
  TVornRuntime runtime([&run](std::string_view bytes) {
    run.Output.append(bytes);
    return true;
  });
  TVornHostWords words = MakeWords();
  runtime.Reading = reading;
  runtime.MaxDepth = 200;
  runtime.HostWords = &words;
  runtime.RunsLeft = runs;
  TVornText text = ScriptFromBytes(script);
  TVornRunLog log(text.View(), 0);
  runtime.Log = &log;
  RunWithNativeStack(runtime, [&] { run.Status = RunScript(runtime, text); });
  runtime.Output.Flush();
  log.Close();
  run.Stop = std::to_string(static_cast<int>(runtime.StopReason()));
  for (const TVornErrorRecord& error : log.Errors)
    run.Errors += MessageLine(error.Message, error.Detail) + " at " +
                  (error.HasSite ? (error.InScript ? "" : "code ") + std::to_string(error.Offset)
                                 : std::string("?")) +
                  " depth " + std::to_string(error.Depth) + "; ";
  const TVornVariableEntry* i = runtime.Variables.Peek("i");
  run.Variable = i ? std::string(i->Value.AsSource().View()) : "none";
  run.LeftNothing = runtime.Depth == 0 && runtime.Frames.empty() && runtime.Stack.Size() == 0;
  return run;
}

struct TReadingCase {
  const char* Script;
  uint64_t Runs;
};

class EmbeddingReadings : public ::testing::TestWithParam<TReadingCase> {};

TEST_P(EmbeddingReadings, Agree) {
  const TReadingCase& c = GetParam();
  TReadingRun compiled = RunBy(TVornReading::Compiled, c.Script, c.Runs);
  TReadingRun plain = RunBy(TVornReading::Reference, c.Script, c.Runs);
  EXPECT_EQ(compiled, plain) << c.Script;
  EXPECT_TRUE(compiled.LeftNothing);
}

constexpr uint64_t kAll = UINT64_MAX;

INSTANTIATE_TEST_SUITE_P(
    Unit, EmbeddingReadings,
    ::testing::Values(
        // Host words.
        TReadingCase{"3 4 sub println 10 2 sub", kAll}, TReadingCase{"sub sub sub", kAll},
        TReadingCase{"{ 5 } 2 sub println { \"ran\" println 1 } 1 sub", kAll},
        TReadingCase{"pair . println pair ; 4", kAll}, TReadingCase{"1 2 sub ; 7", kAll},
        TReadingCase{"8 0 fail \"never\" println", kAll},
        TReadingCase{"{ 0 fail \"no\" println } ! \"yes\" println", kAll},
        TReadingCase{"c \"1 0 fail 2\" = ; c $ ! c $ !", kAll},
        TReadingCase{"i 0 = ; { i i $ 1 + = ; i $ 3 sub fail ; } { i $ 5 < } while", kAll},
        TReadingCase{"x { 0 fail } = ; x $ int x $ float x $ string", kAll},
        TReadingCase{"{ 1 2 sub } ! { 0 fail } ! { pair } ! . .", kAll},
        // What lies beneath a word's operands is the run's result when the
        // word ends the run or the runtime stops after it: literals too.
        TReadingCase{"x { 7 0 fail } ! = ; x $ 1 +", kAll},
        TReadingCase{"x 2 0 fail = ; x $", kAll}, TReadingCase{"x 5 halt", kAll},
        TReadingCase{"{ 6 halt } ! 1 +", kAll}, TReadingCase{"{ 4 1 fail } ! 9", kAll},
        // A result that "=" or ";" takes is not stored or dropped once the
        // runtime stops after the word.
        TReadingCase{"i 1 = ; i halt1 = ; 7", kAll}, TReadingCase{"x 3 halt1 ; 7", kAll},
        // Operands from literals, variables and the stack, in every order:
        // a variable's value is the one it has when the word is called.
        TReadingCase{"i 1 = ; i $ later println i $", kAll},
        TReadingCase{"i 1 = ; j 2 = ; i $ j $ 3 digits println 4 i $ j $ digits", kAll},
        TReadingCase{"i 1 = ; i $ { 2 } ! 3 digits println 4 { 5 } ! i $ digits", kAll},
        TReadingCase{"i 1 = ; j 2 = ; x i $ j $ 3 digits = ; x $ 1 digits ; 7 8 digits", kAll},
        TReadingCase{"i { 6 } = ; j 2 = ; i $ j $ i $ digits", kAll},
        // Typed words, in each form and past them; block operands run right
        // first; an error by throwing ends the run like any word's.
        TReadingCase{"i 9 = ; j 2 = ; i $ j $ minus i $ 1 minus 1 i $ minus 5 5 minus", kAll},
        TReadingCase{"i 9 = ; 1 2 + 1 minus 1 2 + j $ minus 1 2 + 3 4 + minus", kAll},
        TReadingCase{"{ \"l\" println 5 } { \"r\" println 1 } minus", kAll},
        TReadingCase{"i { 4 } = ; i $ 1 minus minus", kAll},
        TReadingCase{"x 3 0 stop0 = ; x $", kAll}, TReadingCase{"{ 0 stop0 } ! 2 stop0", kAll},
        TReadingCase{"i 1 = ; \"a\" i $ 2.5 tag { 7 } { 8 } -1 tag", kAll},
        TReadingCase{"i 0 = ; { i i $ 1 minus = ; } { i $ -4 > } while i $ stop0", kAll},
        // Budgets.
        TReadingCase{"i 0 = ; { i i $ 1 + = ; } { 1 } while", 21},
        TReadingCase{"i 0 = ; { i i $ 1 + = ; } { 1 } while", 0},
        TReadingCase{"f { 1 f $ + } = ; f $ int", 30},
        TReadingCase{"f { i i $ 1 + = ; f $ ! } = ; i 0 = ; f $ !", 17},
        TReadingCase{"i 0 = ; b { i i $ 1 + = ; } = ; c { 1 } = ; b $ c $ while", 9},
        TReadingCase{"{ 1 } { 2 } { 3 } ! ? { 4 } 1 if", 2},
        TReadingCase{"i 0 = ; { i 5 = ; { 1 } 3 sub } ! i $", 1},
        // Places of errors.
        TReadingCase{"1 0 /\n  \"x\" println 2 0 /", kAll},
        TReadingCase{"x { 1 0 / } = ;\n x $ ! { \"a\\} ! 3", kAll},
        TReadingCase{"c \"4 0 /\" = ; c $ ! c $ !", kAll},
        TReadingCase{"{ { { 1 0 / } ! 2 0 / } ! } ! 5", kAll},
        TReadingCase{"g { g $ ! } = ; g $ !", kAll}));

// Every keyword of the table, the empty word among them, is refused as a
// host word's name: the language of a runtime keeps its keywords whatever a
// host defines.
TEST(HostWordNames, EveryKeywordIsRefused) {
  for (std::string_view keyword : Keywords())
    EXPECT_FALSE(IsHostWordName(keyword)) << "\"" << keyword << "\"";
  EXPECT_EQ(Keywords().size(), 28u);
  EXPECT_TRUE(IsHostWordName("read-file"));
}

} // namespace
} // namespace vorn
