// Stopping runs: an interrupt from another thread, a budget of runs, and
// clearing a stopped runtime so that the host can go on with it.
#include "capturing_host.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <new>
#include <string>
#include <thread>

namespace vorn {
namespace {

using testing::CapturingHost;

// Drives scripts into the limits a host can meet: an interrupt, a spent budget of runs, nesting
// too deep and the memory cap. The tests read how a run ended from its RunResult, then look at the
// variables, the captured output and Stopped to see what the run left behind. A stopped runtime
// refuses further runs, so Restart comes before the next script on the same runtime, and it either
// keeps the variables or drops them. The endless script here serves both the interrupt and the
// budget tests: it counts its passes in i, so i tells how far the loop got.
constexpr const char* kEndless = "i 0 = ; { i i $ 1 + = ; } { 1 } while \"never\" println";

TEST(EmbedInterrupt, StopsAnEndlessLoopFromAnotherThread) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  std::thread interrupter([&runtime] {
    // The pause gives Run time to begin. An interrupt that came first would refuse the run, i
    // would not be set, and the check that it is above 0 would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    runtime.Interrupt();
  });
  RunResult result = runtime.Run(kEndless);
  // The lambda holds a reference to the runtime, and destroying a std::thread that is still
  // joinable ends the program, so the join comes before anything can go out of scope.
  interrupter.join();
  EXPECT_EQ(result.Ended, Ending::Interrupted);
  EXPECT_EQ(result.Reason.Message, "") << "an interrupt writes no message";
  EXPECT_EQ(host.Take(), "");
  EXPECT_GT(runtime.GetVariable("i").AsInt(), 0);
  EXPECT_TRUE(runtime.Stopped());
}

// These loop bodies fetch their code from a variable: int runs the block in f to convert it, and !
// runs the text in c, which itself runs a block.
TEST(EmbedInterrupt, StopsLoopsOverCodeKnownOnlyWhenItRuns) {
  for (const char* script :
       {"f { 1 } = ; { f $ int ; } { 1 } while", "c \"{ 1 } !\" = ; { c $ ! ; } { 1 } while"}) {
    CapturingHost host;
    std::thread interrupter([&host] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      host.runtime.Interrupt();
    });
    RunResult result = host.runtime.Run(script);
    interrupter.join();
    EXPECT_EQ(result.Ended, Ending::Interrupted) << script;
  }
}

TEST(EmbedInterrupt, BeforeARunRefusesIt) {
  CapturingHost host;
  host.runtime.Interrupt();
  // Had the script run, the status would be 3; 0 and the empty output show that it did not.
  RunResult result = host.runtime.Run("\"never\" println 3");
  EXPECT_EQ(result.Ended, Ending::Interrupted);
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(host.Take(), "");
  // The refused run does not clear the interrupt, so a Call with no Restart in between is refused
  // as well.
  EXPECT_EQ(host.runtime.Call(Value::Block("4")).Ended, Ending::Interrupted);
}

// A word that interrupts its own run: the run ends right after the word,
// with its result on top, wherever the op would have delivered it.
TEST(EmbedInterrupt, FromInsideATypedWordEndsTheRunAfterIt) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  // Interrupt only requests the stop and the function still returns: 4 gives 5, which is the
  // status expected of every script below.
  runtime.DefineWord("halt", [&runtime](int32_t value) {
    runtime.Interrupt();
    return value + 1;
  });
  runtime.SetVariable("four", 4);
  // The step after halt would store its result, print, drop it inside a block or test it with if.
  // The stop comes before that step, so x stays unset.
  for (const char* script :
       {"x 4 halt = ; \"never\" println 0", "4 halt \"never\" println 0", "x four $ halt = ; 0",
        "{ 4 halt ; \"never\" println } ! 0", "{ \"never\" println } four $ halt if 0"}) {
    RunResult result = runtime.Run(script);
    EXPECT_EQ(result.Ended, Ending::Interrupted) << script;
    EXPECT_EQ(result.Status, 5) << script;
    EXPECT_EQ(host.Take(), "") << script;
    EXPECT_TRUE(runtime.GetVariable("x").IsNull()) << script;
    // Variables are kept by default, and the later scripts that read four rely on it.
    runtime.Restart();
  }
}

TEST(EmbedRestart, KeepsOrDropsTheVariables) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  runtime.RunText("kept 7 = ;");
  runtime.Interrupt();
  EXPECT_TRUE(runtime.Stopped());
  runtime.Restart();
  EXPECT_FALSE(runtime.Stopped());
  EXPECT_EQ(runtime.RunText("kept $ println 1"), 1);
  EXPECT_EQ(host.Take(), "7\r\n");
  EXPECT_TRUE(runtime.LastRun().Finished());

  runtime.Interrupt();
  runtime.Restart(/*keepVariables=*/false);
  EXPECT_TRUE(runtime.GetVariable("kept").IsNull());
  // The first read finds nothing and prints nullpo; the same script then sets kept to 2 and reads
  // it back.
  EXPECT_EQ(runtime.RunText("kept $ println kept 2 = ; kept $"), 2)
      << "names that remembered the old table look again";
  EXPECT_EQ(host.Take(), "nullpo\r\n");
}

TEST(EmbedRestart, AfterNestingTooDeepAndAfterAnInterruptedDeepRun) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  EXPECT_EQ(runtime.Run("g { g $ ! } = ; g $ !").Ended, Ending::NestingTooDeep);
  runtime.Restart();
  EXPECT_EQ(runtime.RunText("g { 5 } = ; g $ !"), 5);
  // Take returns the output of both runs, so the error was written once and the run after Restart
  // added nothing.
  EXPECT_EQ(host.Take(), "StackError: nesting too deep\r\n");
}

TEST(EmbedBudget, EndsARunThatTakesTooMany) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  runtime.SetRunBudget(101);
  RunResult result = runtime.Run(kEndless);
  EXPECT_EQ(result.Ended, Ending::BudgetSpent);
  // Each pass runs the condition and the body: 50 passes, then the 51st
  // condition, and the body it would start is refused.
  EXPECT_EQ(runtime.GetVariable("i"), Value(50));
  EXPECT_TRUE(runtime.Stopped());
  EXPECT_EQ(host.Take(), "");

  runtime.Restart();
  // Restart leaves the budget of 101 in place. This loop takes 11 conditions and 10 bodies, 21
  // runs, which fit only because the count starts afresh.
  EXPECT_EQ(runtime.RunText("i 0 = ; { i i $ 1 + = ; } { i $ 10 < } while i $"), 10)
      << "every run the host asks for gets the whole budget";
  runtime.SetRunBudget(Runtime::kNoBudget);
  // 1000 bodies and 1001 conditions make 2001 runs, so this could not finish under the earlier
  // 101.
  EXPECT_EQ(runtime.RunText("i 0 = ; { i i $ 1 + = ; } { i $ 1000 < } while i $"), 1000);
}

TEST(EmbedBudget, CountsRunsOfEveryKind) {
  struct Case {
    const char* Script;
    uint64_t Runs; // the runs it starts
  };
  // The script itself costs nothing; the blocks it runs cost one each. The ? word runs just the
  // chosen block, int runs the block it converts, and the loop runs its condition 4 times and its
  // body 3 times, which makes 7.
  for (Case c :
       {Case{"1 2 +", 0}, Case{"{ 1 } !", 1}, Case{"{ 1 } 1 if", 1}, Case{"{ 1 } { 2 } 0 ?", 1},
        Case{"f { 1 } = ; f $ ! f $ !", 2}, Case{"f { 1 } = ; f $ int", 1},
        Case{"i 0 = ; { i i $ 1 + = ; } { i $ 3 < } while", 7}}) {
    CapturingHost exact;
    exact.runtime.SetRunBudget(c.Runs);
    EXPECT_TRUE(exact.runtime.Run(c.Script).Finished()) << c.Script;
    // Runs is unsigned: 0 - 1 would wrap to the largest uint64_t and give the tight runtime a huge
    // budget.
    if (c.Runs == 0) continue;
    CapturingHost tight;
    tight.runtime.SetRunBudget(c.Runs - 1);
    EXPECT_EQ(tight.runtime.Run(c.Script).Ended, Ending::BudgetSpent) << c.Script;
  }
}

// The first run of a long block (past the size whose code is kept) goes a
// part at a time, as a script does: one run all the same, whether written
// in place or held in a variable.
TEST(EmbedBudget, ALongBlockIsOneRun) {
  // 20000 copies of four characters make a block of 80,000. Each 1 is dropped again, so the final
  // 2 is the result.
  std::string body;
  for (int i = 0; i < 20000; ++i)
    body += "1 ; ";
  for (std::string script : {"{ " + body + "2 } !", "f { " + body + "2 } = ; f $ !"}) {
    CapturingHost exact;
    exact.runtime.SetRunBudget(1);
    RunResult result = exact.runtime.Run(script);
    EXPECT_TRUE(result.Finished()) << script.substr(0, 12);
    // A number written in a script is a string until a word converts it, hence the text rather
    // than the integer 2.
    EXPECT_EQ(result.Result, Value("2")) << script.substr(0, 12);
    CapturingHost none;
    // 0 is a real budget that allows no block to run; kNoBudget is what lifts the limit.
    none.runtime.SetRunBudget(0);
    EXPECT_EQ(none.runtime.Run(script).Ended, Ending::BudgetSpent) << script.substr(0, 12);
  }
}

} // namespace
} // namespace vorn

namespace vorn {
namespace {

using testing::CapturingHost;

constexpr size_t kCap = 1 << 20;

TEST(EmbedMemoryCap, StopsWhatEachWayOfTakingMemoryTakes) {
  struct Case {
    const char* What;
    std::string Script;
  };
  // The string doubles on each pass and reaches the size of the cap after 20; each level of f
  // leaves eight more values on the stack; string turns i into a new name, 0, 1, 2 and so on; the
  // last script exceeds the cap in spaces alone.
  for (const Case& c : {
           Case{"a growing string", "s \"x\" = ; { s s $ s $ . = ; } { 1 } while"},
           Case{"values on deep stacks", "f { 1 2 3 4 5 6 7 8 f $ ! } = ; f $ !"},
           Case{"ever more variables", "i 0 = ; { i $ string 1 = ; i i $ 1 + = ; } { 1 } while"},
           Case{"a script larger than the cap", "1 " + std::string(2 * kCap, ' ') + " 2"},
       }) {
    CapturingHost host;
    host.runtime.SetMemoryCap(kCap);
    RunResult result = host.runtime.Run(c.Script);
    EXPECT_EQ(result.Ended, Ending::OutOfMemory) << c.What;
    EXPECT_TRUE(host.runtime.Stopped()) << c.What;
    // Keeping the variables would keep the long string or the many numbered names, and the memory
    // they hold.
    host.runtime.Restart(/*keepVariables=*/false);
    // What the values held is freed; stacks keep the room they grew to.
    EXPECT_LT(host.runtime.MemoryInUse(), kCap) << c.What;
    // The cap is still set, so this also shows that there is room under it again.
    EXPECT_EQ(host.runtime.RunText("2 3 *"), 6) << c.What;
  }
}

// A host word that runs out of memory stops the runtime as the language's
// own words do, whichever way it is called; it is never the word's error.
TEST(EmbedMemoryCap, AWordThatRunsOutStopsTheRuntime) {
  struct Case {
    const char* What;
    std::function<void(Runtime&)> Define;
  };
  for (const Case& c : {
           Case{"integer operands (in registers)",
                [](Runtime& r) {
                  // The return type is spelled out because a body that only throws would be
                  // deduced as void, which makes a word without a result.
                  r.DefineWord("grab", [](int32_t) -> int32_t { throw std::bad_alloc(); });
                }},
           Case{"a text operand (in a frame)",
                [](Runtime& r) {
                  r.DefineWord("grab", [](std::string_view) -> int32_t { throw std::bad_alloc(); });
                }},
           Case{"the general form",
                [](Runtime& r) {
                  r.DefineWord("grab", 1, 1, [](WordCall&) { throw std::bad_alloc(); });
                }},
       }) {
    CapturingHost host;
    c.Define(host.runtime);
    for (const char* script : {"x 1 grab = ; 0", "1 grab \"never\" println 0", "{ 1 grab } ! 0"}) {
      RunResult result = host.runtime.Run(script);
      EXPECT_EQ(result.Ended, Ending::OutOfMemory) << c.What << ": " << script;
      EXPECT_TRUE(host.runtime.Stopped()) << c.What << ": " << script;
      // Looks for the one word that must be absent instead of expecting no output, so an error
      // message does not fail the check.
      EXPECT_EQ(host.Take().find("never"), std::string::npos) << c.What << ": " << script;
      host.runtime.Restart();
    }
  }
}

TEST(EmbedMemoryCap, CountsWhatIsHeldNotWhatWasEverTaken) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  runtime.SetMemoryCap(kCap);
  const char* build = "s \"\" = ; i 0 = ; { s s $ \"0123456789\" . = ; i i $ 1 + = ; } "
                      "{ i $ 20000 < } while";
  // There is no Restart between rounds, so a round that hit the cap would leave the runtime
  // stopped and fail the ones after it.
  for (int round = 0; round < 5; ++round) {
    EXPECT_TRUE(runtime.Run(build).Finished()) << "round " << round;
    // The string alone is 20000 times 10 characters, 200,000 bytes, and the other things held come
    // on top.
    EXPECT_GT(runtime.MemoryInUse(), 200000u);
    EXPECT_TRUE(runtime.Run("s 0 = ;").Finished());
    EXPECT_LT(runtime.MemoryInUse(), 100000u) << "round " << round;
  }
  EXPECT_EQ(host.Take(), "");
}

TEST(EmbedMemoryCap, SettingAVariablePastTheCapThrows) {
  CapturingHost host;
  host.runtime.SetMemoryCap(kCap);
  // No run is under way whose result could say OutOfMemory, so the host gets the exception itself.
  EXPECT_THROW(host.runtime.SetVariable("big", std::string(2 * kCap, 'x')), std::bad_alloc);
  // Lifting the cap is enough for the same call to succeed; no Restart is needed after the failed
  // one.
  host.runtime.SetMemoryCap(Runtime::kNoCap);
  host.runtime.SetVariable("big", std::string(2 * kCap, 'x'));
  EXPECT_GT(host.runtime.MemoryInUse(), 2 * kCap);
}

} // namespace
} // namespace vorn
