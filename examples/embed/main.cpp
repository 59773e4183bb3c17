// An example host program that embeds vorn: it runs scripts with their output
// captured in a string, hands them values through variables and words of its
// own, reads the results back, learns what ended a run, and stops a script
// that would run for ever.
#include <vorn/vorn.hpp>

#include <chrono>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

int main() {
  std::string output;
  vorn::Runtime runtime([&output](std::string_view bytes) { output.append(bytes); });
  // Plain line feeds: this host shows the output on a terminal.
  runtime.SetPlainLineFeeds(true);

  // Input for the script, through variables.
  runtime.SetVariable("name", "embedder");
  runtime.SetVariable("limit", 10);

  int32_t status = runtime.RunText(R"(
    "Hello, " name $ . "!" . println
    sum 0 = ;  i 1 = ;
    { sum sum $ i $ + = ;  i i $ 1 + = ; } { i $ limit $ <= } while
    "The sum of 1 to " limit $ . " is " . sum $ . println
    sum $
  )");

  std::cout << "The script wrote:\n" << output;
  std::cout << "Its status: " << status << '\n';
  std::cout << "The variable sum: " << runtime.GetVariable("sum").AsInt() << '\n';

  // A function defined by a script, called from C++ with its argument on
  // the stack of its run.
  runtime.RunText("triple { 3 * } = ;");
  vorn::RunResult triple = runtime.CallVariable("triple", {14});
  std::cout << "triple of 14: " << triple.Result.AsInt() << '\n';

  // A word of the host's own: scripts call "clamp" like any word. It takes
  // three operands and gives one result; a bad range is its error.
  runtime.DefineWord("clamp", 3, 1, [](vorn::WordCall& call) {
    int32_t high = call.PopInt();
    int32_t low = call.PopInt();
    int32_t value = call.PopInt();
    if (low > high) return call.Fail("empty range");
    call.Push(value < low ? low : value > high ? high : value);
  });
  output.clear();
  runtime.RunText("150 0 100 clamp println  -5 0 100 clamp println");
  std::cout << "clamp: " << output;

  // The quickest kind of word: a plain function, whose parameters are its
  // operands and whose return value is its result. The language converts
  // the operands to the parameters' types before it is called.
  runtime.DefineWord("repeat", [](std::string_view text, int32_t times) {
    std::string repeated;
    for (int32_t i = 0; i < times; ++i)
      repeated += text;
    return repeated;
  });
  output.clear();
  runtime.RunText("\"ab\" 3 repeat println  7 \"2\" repeat println");
  std::cout << "repeat: " << output;

  // Errors are written to the output, as the vorn program writes them, and
  // reported beside it: what ended the run, and where.
  output.clear();
  vorn::RunResult failed = runtime.Run("\"a line\" println\n5 1 0 clamp", "clamping.vorn");
  std::cout << "An error: " << output;
  std::cout << "It ended the run: " << vorn::EndingName(failed.Ended) << " at "
            << failed.Reason.Where.Text << ':' << failed.Reason.Where.Line << ':'
            << failed.Reason.Where.Column << '\n';

  // A script that would run for ever, stopped from another thread. The
  // runtime then stays stopped until the host restarts it.
  std::thread watchdog([&runtime] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    runtime.Interrupt();
  });
  vorn::RunResult endless = runtime.Run("{ } { 1 } while");
  watchdog.join();
  std::cout << "The endless loop: " << vorn::EndingName(endless.Ended) << '\n';
  runtime.Restart();

  // Or bounded from the start: every run may start at most 1000 runs of
  // blocks (each pass of a loop's condition and body counts).
  runtime.SetRunBudget(1000);
  vorn::RunResult bounded = runtime.Run("n 0 = ; { n n $ 1 + = ; } { 1 } while");
  std::cout << "With a budget: " << vorn::EndingName(bounded.Ended) << " after "
            << runtime.GetVariable("n").AsInt() << " passes\n";
  runtime.Restart();
  runtime.SetRunBudget(vorn::Runtime::kNoBudget);
  return 0;
}
