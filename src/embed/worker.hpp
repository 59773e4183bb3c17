// TWorker: the one thread with a large native stack on which every run of an
// embedding runtime takes place.
//
// Made at the first run and kept until the runtime goes, so a run costs a
// hand-over to a waiting thread instead of making and joining a thread.
// Running everything there also gives the host one thread on which its
// output callback and its words are always called.
#pragma once

#include "core/runtime.hpp"

#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>

namespace vorn::embed {

class TWorker {
public:
  explicit TWorker(TVornRuntime& runtime) : runtime_(runtime) {}
  TWorker(const TWorker&) = delete;
  TWorker& operator=(const TWorker&) = delete;
  ~TWorker();

  // Whether the caller is this worker's thread, that is, code called from
  // inside a run (a host word, the output callback).
  bool OnWorkerThread() const noexcept {
    return started_.load(std::memory_order_acquire) && std::this_thread::get_id() == id_;
  }

  // Runs `work` on the worker and waits for it; an exception it throws is
  // thrown here. Not for the worker's own thread.
  template <class Work> void Run(Work& work) {
    RunJob([](void* argument) { (*static_cast<Work*>(argument))(); }, &work);
  }

private:
  // Where the hand-over stands. The caller posts a job, the worker marks it
  // done, the caller takes it back to idle. Both sides spin briefly before
  // they sleep (on the atomic itself): a host that calls again and again
  // finds the worker awake, and a short run comes back without a sleep.
  enum TPhase : uint32_t { kIdle, kPosted, kDone, kQuit };

  void RunJob(void (*job)(void*), void* argument);
  void Start();
  void Serve();
  uint32_t AwaitJob();

  TVornRuntime& runtime_;
  std::thread thread_;
  std::thread::id id_;
  std::atomic<bool> started_{false};

  std::atomic<uint32_t> phase_{kIdle};
  void (*job_)(void*) = nullptr;
  void* argument_ = nullptr;
  std::exception_ptr failure_;
};

} // namespace vorn::embed
