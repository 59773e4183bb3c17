// vorn at a terminal: every line feed flushes, so each line shows as soon as
// it is written, with the same bytes as anywhere else.
#include "terminal_program.hpp"

#include <gtest/gtest.h>

#include <string>

namespace terminal_tests {
namespace {

// No check here measures speed: a wait only bounds how long a failure takes
// to show, so it is long enough for a heavily loaded machine.
constexpr std::chrono::seconds kPatience{60};

// A script that never ends by itself after its output.
constexpr const char* kEndlessLoop = " { } { 1 } while";

struct RunningCase {
  const char* Name;
  std::string Script;   // runs kEndlessLoop after it
  std::string Expected; // what the terminal shows while the loop runs
};

TEST(TerminalOutput, LinesShowWhileTheScriptStillRuns) {
  const RunningCase cases[] = {
      {"one line", R"("started" println)", "started\r\n"},
      {"line feeds inside one text, and the greeting word", R"("first\nsecond" println HelloWorld)",
       "first\r\nsecond\r\nHello World!\r\n"},
      {"a message", R"("before" println { 1 0 / } ! ;)", "before\r\nMathError: Devide by zero\r\n"},
  };
  for (const RunningCase& test : cases) {
    SCOPED_TRACE(test.Name);
    TerminalProgram vorn(VORN_EXECUTABLE, test.Script + kEndlessLoop);
    ASSERT_EQ(vorn.StartError(), "");
    EXPECT_EQ(vorn.ReadAtLeast(test.Expected.size(), kPatience), test.Expected);
    EXPECT_TRUE(vorn.IsRunning()) << "the output came only with the end of the script";
  }
}

TEST(TerminalOutput, ScriptThatEndsWritesAllItsBytes) {
  // Text before a line feed and text after the last one both come out, and
  // the script's own status ends the process.
  TerminalProgram vorn(VORN_EXECUTABLE,
                       R"(i 0 = ; "counting" print { i i $ 1 + = ; } { i $ 3 < } while
                          " to " print i $ println "done" print 5)");
  ASSERT_EQ(vorn.StartError(), "");
  EXPECT_EQ(vorn.ReadToEnd(kPatience), "counting to 3\r\ndone");
  EXPECT_EQ(vorn.Wait(), 5);
}

} // namespace
} // namespace terminal_tests
