// Calls back into a runtime from code it runs, runtimes on several threads,
// and the output options.
#include "capturing_host.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace vorn {
namespace {

using testing::CapturingHost;

// Exercises a runtime entered again from its own output callback, called from a second thread, and
// told how and when to write its output. In the callback tests the lambda reaches the runtime
// through the pointer self, because the lambda is made before the runtime exists; self must be set
// before the first run writes. The later tests use CapturingHost and compare endings, counts or
// the exact bytes captured.
TEST(EmbedReentrancy, TheOutputCallbackMayRunCodeInItsRuntime) {
  // Before, the nested run handed the same bytes to the callback again and
  // again until the process died.
  std::string heard;
  int calls = 0;
  Runtime* self = nullptr;
  Runtime runtime([&](std::string_view bytes) {
    heard.append(bytes);
    ++calls;
    self->RunText("inner inner $ 1 + = ;");
  });
  self = &runtime;
  EXPECT_EQ(runtime.RunText("\"x\" println 3"), 3);
  EXPECT_EQ(heard, "x\r\n");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(runtime.GetVariable("inner"), Value(1));
}

TEST(EmbedReentrancy, OutputOfRunsFromTheCallbackComesAfterWhatItWasHanded) {
  std::string heard;
  Runtime* self = nullptr;
  bool echoed = false;
  Runtime runtime([&](std::string_view bytes) {
    heard.append(bytes);
    // std::exchange returns the old value, so only the first call runs the echo; without that,
    // each echo would ask for another.
    if (!std::exchange(echoed, true)) self->RunText("\"echo\" println");
  });
  self = &runtime;
  runtime.RunText("\"first\" println");
  EXPECT_EQ(heard, "first\r\necho\r\n") << "delivered before the run returns";
}

TEST(EmbedReentrancy, EndlessRunsFromTheCallbackStopInOrder) {
  std::string heard;
  Runtime* self = nullptr;
  Runtime runtime([&](std::string_view bytes) {
    heard.append(bytes);
    // The commas keep all three calls under the if. Once 200 bytes are heard no further run is
    // started, which ends the chain.
    if (heard.size() < 200) self->Flush(), self->RunText("\"more\" println"), self->Flush();
  });
  self = &runtime;
  runtime.RunText("\"start\" println");
  // The first line takes 7 bytes and the second 6; the number of lines after them is left open.
  EXPECT_EQ(heard.substr(0, 13), "start\r\nmore\r\n");
}

TEST(EmbedThreads, ASecondThreadCallingDuringARunGetsAClearError) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  std::atomic<bool> running{false};
  runtime.DefineWord("started", 0, 0, [&running](WordCall&) { running = true; });
  std::thread looping([&runtime] { runtime.Run("started { 1 } { 1 } while"); });
  // Waits until the script has reached its first word, so that the calls below fall within the
  // run.
  while (!running)
    std::this_thread::yield();
  EXPECT_THROW(runtime.RunText("1"), std::logic_error);
  EXPECT_THROW(runtime.SetVariable("x", 1), std::logic_error);
  EXPECT_THROW(runtime.Restart(), std::logic_error);
  // Unlike the calls above, Interrupt is accepted from another thread during a run. It must
  // precede the join, which would otherwise wait on an endless loop.
  runtime.Interrupt();
  looping.join();
  EXPECT_EQ(runtime.LastRun().Ended, Ending::Interrupted);
}

TEST(EmbedThreads, RuntimesOnTwoThreadsStayApart) {
  auto count = [](int limit) {
    CapturingHost host;
    // Both runtimes use the names i and limit but with different limits, so variables shared
    // between them could show as a wrong count.
    host.runtime.SetVariable("limit", limit);
    int32_t status = host.runtime.RunText("i 0 = ; { i i $ 1 + = ; } { i $ limit $ < } while i $");
    return status;
  };
  int32_t first = 0, second = 0;
  std::thread a([&] { first = count(100000); });
  std::thread b([&] { second = count(50000); });
  a.join();
  b.join();
  EXPECT_EQ(first, 100000);
  EXPECT_EQ(second, 50000);
}

TEST(EmbedOutput, PlainLineFeedsOnRequest) {
  CapturingHost host;
  host.runtime.SetPlainLineFeeds(true);
  host.runtime.RunText("\"a\\nb\" println 1 0 /");
  // The setting covers the error message as well as what println writes.
  EXPECT_EQ(host.Take(), "a\nb\nMathError: Devide by zero\n");
  host.runtime.SetPlainLineFeeds(false);
  host.runtime.RunText("\"c\" println");
  EXPECT_EQ(host.Take(), "c\r\n");
}

TEST(EmbedOutput, FlushFromAWordSendsWhatCameBefore) {
  CapturingHost host;
  std::string atFlush;
  host.runtime.DefineWord("flush", 0, 0, [&](WordCall& call) {
    call.GetRuntime().Flush();
    // Copies what has been delivered while the script is still running, before its second println.
    atFlush = host.written;
  });
  host.runtime.RunText("\"before\" println flush \"after\" println");
  EXPECT_EQ(atFlush, "before\r\n");
  EXPECT_EQ(host.Take(), "before\r\nafter\r\n");
}

} // namespace
} // namespace vorn
