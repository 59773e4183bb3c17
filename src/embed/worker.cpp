// The worker thread of an embedding runtime.
#include "embed/worker.hpp"

#include "core/native_stack.hpp"

#include <chrono>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vorn::embed {

namespace {

// How long each side spins before it sleeps: the worker after a job, for the
// host's next call; the caller after posting one, for a short run.
constexpr auto kWorkerSpin = std::chrono::microseconds(50);
constexpr auto kCallerSpin = std::chrono::microseconds(20);

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Spins while `waiting(phase)` holds or until the time is up; the phase
// seen last. A few hundred pauses first (the other side is running on
// another core and answers within a microsecond or two), then yields: when
// the cores are busy, the other side may need this core to answer at all.
template <class Waiting>
uint32_t SpinWhile(const std::atomic<uint32_t>& phase, Waiting waiting,
                   std::chrono::microseconds limit) {
  for (int i = 0; i < 256; ++i) {
    uint32_t seen = phase.load(std::memory_order_acquire);
    if (!waiting(seen)) return seen;
    Relax();
  }
  auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    uint32_t seen = phase.load(std::memory_order_acquire);
    if (!waiting(seen) || std::chrono::steady_clock::now() >= until) return seen;
    std::this_thread::yield();
  }
}

} // namespace

TWorker::~TWorker() {
  if (!thread_.joinable()) return;
  phase_.store(kQuit, std::memory_order_release);
  phase_.notify_one();
  thread_.join();
}

void TWorker::Start() {
  // The std::thread only waits: the work happens on the thread with the
  // large stack that RunWithNativeStack makes (or, where none can be made,
  // on this one, with the runtime's stack limit set for it).
  thread_ = std::thread([this] {
    RunWithNativeStack(runtime_, [this] {
      id_ = std::this_thread::get_id();
      started_.store(true, std::memory_order_release);
      Serve();
    });
  });
}

// Waits for the next job (or the end); gives the phase that ended the wait.
uint32_t TWorker::AwaitJob() {
  auto noJob = [](uint32_t phase) { return phase == kIdle || phase == kDone; };
  uint32_t seen = SpinWhile(phase_, noJob, kWorkerSpin);
  while (noJob(seen)) {
    phase_.wait(seen, std::memory_order_acquire);
    seen = phase_.load(std::memory_order_acquire);
  }
  return seen;
}

void TWorker::Serve() {
  while (AwaitJob() == kPosted) {
    std::exception_ptr failure;
    try {
      job_(argument_);
    } catch (...) {
      failure = std::current_exception();
    }
    failure_ = std::move(failure);
    phase_.store(kDone, std::memory_order_release);
    phase_.notify_one();
  }
}

void TWorker::RunJob(void (*job)(void*), void* argument) {
  if (!thread_.joinable()) Start();
  job_ = job;
  argument_ = argument;
  phase_.store(kPosted, std::memory_order_release);
  phase_.notify_one();
  uint32_t seen = SpinWhile(
      phase_, [](uint32_t phase) { return phase == kPosted; }, kCallerSpin);
  while (seen == kPosted) {
    phase_.wait(kPosted, std::memory_order_acquire);
    seen = phase_.load(std::memory_order_acquire);
  }
  phase_.store(kIdle, std::memory_order_relaxed);
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

} // namespace vorn::embed
