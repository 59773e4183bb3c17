// Runtime::State: what one embedding runtime holds, shared by the files of
// the embedding API.
#pragma once

#include "core/host_words.hpp"
#include "core/memory_account.hpp"
#include "core/native_stack.hpp"
#include "core/runtime.hpp"
#include "vorn/vorn.hpp"

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>

// Not part of the library's interface, though the class it belongs to is.
#if defined(__GNUC__) && !defined(_WIN32)
#define VORN_INTERNAL __attribute__((visibility("hidden")))
#else
#define VORN_INTERNAL
#endif

namespace vorn {

struct VORN_INTERNAL Runtime::State {
  // Writes go straight to file descriptor 1, as the vorn program's do.
  explicit State(Runtime& owner);
  // `sink` returns false when the bytes could not be written; the output
  // stream then drops the rest of that run's output.
  State(Runtime& owner, TVornOutput::Sink writer);

  bool Deliver(std::string_view bytes);

  // What a host word of the general form calls: the host's function, with
  // the view of its call.
  struct GeneralWord {
    State* Owner;
    Runtime::Word Function;
    static void Invoke(void* held, TVornRuntime& runtime, TVornHostCall& call);
  };

  // The runtime whose state this is (it follows moves), for host words.
  Runtime* Owner;
  // Declared before the runtime, which may still flush into it when it goes.
  TVornOutput::Sink sink;
  std::exception_ptr outputFailure;
  TVornHostWords words;
  TVornRuntime runtime;
  // Where its nested runs go on when the calling thread's stack runs low.
  TVornSideStacks sideStacks;
  // A run asked for by the host is in progress, on the thread `runner`.
  std::atomic<bool> busy{false};
  std::atomic<std::thread::id> runner{};
  // Whether the caller is code called from inside a run on its own thread
  // (a host word, the output callback): its calls are nested runs.
  bool OnRunThread() const noexcept {
    return busy.load(std::memory_order_acquire) &&
           runner.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }
  uint64_t budget = Runtime::kNoBudget;
  TVornMemoryAccount memory;
  Runtime::ErrorSink errorSink;
  // The last run the host asked for (see KeepAsLastRun): made from the
  // three below when LastRun first asks, while lastRunPending.
  RunResult lastRun;
  bool lastRunPending = false;
  TVornObject lastTop;
  int32_t lastStatus = 0;
  Value result;
};

} // namespace vorn
