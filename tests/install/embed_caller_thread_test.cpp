// Runs take place on the thread that asks for them: host words and the
// output callback are called there, however deep the native recursion goes
// (it moves onto side stacks when the thread's own runs low), and calls from
// many threads at once, on machines with every core busy, all come back.
#include "capturing_host.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vorn {
namespace {

using testing::CapturingHost;

// `depth` blocks, each converted by "int" inside the block around it: every
// level is a native call, as a word converting its block operand makes one.
std::string ConvertedNest(size_t depth) {
  std::string script;
  script.reserve(depth * 8 + 8);
  for (size_t i = 0; i < depth; ++i)
    script += "{ ";
  script += "1";
  for (size_t i = 0; i < depth; ++i)
    script += " } int";
  return script;
}

TEST(EmbedCallerThread, CallbackAndWordsRunOnTheThreadThatCalls) {
  std::set<std::thread::id> seen;
  Runtime runtime([&seen](std::string_view) { seen.insert(std::this_thread::get_id()); });
  runtime.DefineWord("where", 0, 0,
                     [&seen](WordCall&) { seen.insert(std::this_thread::get_id()); });
  runtime.SetMaxNesting(20000);
  auto runAll = [&runtime] {
    runtime.RunText("where \"small\" println");
    runtime.RunText(
        "i 0 = ; { \"a long line of output to fill the buffer\" println i i $ 1 + = ; } "
        "{ i $ 5000 < } while where");
    runtime.Evaluate(Value::Block("where 1"));
    // Deep enough to go on on a side stack: still this thread.
    runtime.Run("{ where " + ConvertedNest(10000) + " } int");
  };
  runAll();
  ASSERT_EQ(seen, std::set<std::thread::id>{std::this_thread::get_id()});
  seen.clear();
  std::thread other(runAll);
  const std::thread::id otherId = other.get_id();
  other.join();
  EXPECT_EQ(seen, std::set<std::thread::id>{otherId});
}

thread_local int hostState = 0;

TEST(EmbedCallerThread, WordsSeeTheHostsThreadLocalState) {
  CapturingHost host;
  host.runtime.DefineWord("state", [] { return hostState; });
  hostState = 7;
  EXPECT_EQ(host.runtime.RunText("state"), 7);
  std::thread other([&host] {
    hostState = 9;
    EXPECT_EQ(host.runtime.RunText("state"), 9);
  });
  other.join();
}

struct TNestCase {
  const char* What;
  size_t Depth;
  size_t MaxNesting;
  Ending Ended;
  int32_t Status;
};

TEST(EmbedCallerThread, DeepConversionsGoOnOnSideStacksAndStopInOrder) {
  const TNestCase cases[] = {
      {"well within the bound", 60000, 80000, Ending::Finished, 1},
      {"one past the bound", 80001, 80000, Ending::NestingTooDeep, 0},
  };
  for (const TNestCase& c : cases) {
    CapturingHost host;
    host.runtime.SetMaxNesting(c.MaxNesting);
    RunResult result = host.runtime.Run(ConvertedNest(c.Depth));
    EXPECT_EQ(result.Ended, c.Ended) << c.What;
    EXPECT_EQ(result.Status, c.Status) << c.What;
    if (c.Ended == Ending::NestingTooDeep) {
      EXPECT_EQ(host.Take(), "StackError: nesting too deep\r\n") << c.What;
      EXPECT_EQ(result.Reason.Message, "StackError: nesting too deep") << c.What;
    } else {
      EXPECT_EQ(host.Take(), "") << c.What;
    }
  }
}

// A thread of the host's with a small stack: the run moves onto a side
// stack from its start, and so does dropping the runtime, whose variable
// holds a block of 7000 nested conversions, the code of every level kept.
struct TSmallStackRun {
  Value Deep;
  Value Kept;
};

void* RunOnSmallStack(void* held) {
  auto* run = static_cast<TSmallStackRun*>(held);
  Runtime runtime([](std::string_view) {});
  run->Deep = runtime.Evaluate(Value::Block(ConvertedNest(2000)));
  runtime.RunText("f { " + ConvertedNest(7000) + " } = ; f $ ! ;");
  run->Kept = runtime.Evaluate(runtime.GetVariable("f"));
  return nullptr;
}

TEST(EmbedCallerThread, AThreadWithASmallStackRunsDeepCode) {
  TSmallStackRun run;
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 128 * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, &RunOnSmallStack, &run), 0);
  pthread_attr_destroy(&attributes);
  pthread_join(thread, nullptr);
  EXPECT_EQ(run.Deep, Value(1));
  EXPECT_EQ(run.Kept, Value(1));
}

// Calls from many threads at once, each with a runtime of its own, while
// as many threads again keep every core busy; a watchdog fails the test
// instead of letting a call that never comes back hang it.
TEST(EmbedCallerThread, ManyThreadsOnBusyCoresAllComeBack) {
  const unsigned callers = std::max(4u, std::thread::hardware_concurrency());
  std::atomic<bool> busy{true};
  std::vector<std::thread> spinners;
  for (unsigned i = 0; i < callers; ++i)
    spinners.emplace_back([&busy] {
      while (busy.load(std::memory_order_relaxed)) {
      }
    });
  std::mutex mutex;
  std::condition_variable allDone;
  unsigned finished = 0;
  std::atomic<long> calls{0};
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < callers; ++i)
    threads.emplace_back([&] {
      Runtime runtime([](std::string_view) {});
      for (int round = 0; round < 1000; ++round) {
        if (runtime.Evaluate(Value::Block("1 2 +")).AsInt() == 3) ++calls;
        if (round % 10 == 0 && runtime.RunText("1 2 +") == 3) ++calls;
      }
      std::lock_guard<std::mutex> lock(mutex);
      ++finished;
      allDone.notify_one();
    });
  {
    std::unique_lock<std::mutex> lock(mutex);
    bool done =
        allDone.wait_for(lock, std::chrono::seconds(120), [&] { return finished == callers; });
    if (!done) {
      ADD_FAILURE() << "calls stopped coming back: " << finished << " of " << callers
                    << " threads finished";
      std::_Exit(1); // the threads still waiting would hang the test
    }
  }
  busy = false;
  for (std::thread& thread : threads)
    thread.join();
  for (std::thread& spinner : spinners)
    spinner.join();
  EXPECT_EQ(calls.load(), long(callers) * 1100);
}

} // namespace
} // namespace vorn
