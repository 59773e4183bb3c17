// The worker thread of an embedding runtime.
#include "embed/worker.hpp"

#include "core/native_stack.hpp"

#include <utility>

namespace vorn::embed {

TWorker::~TWorker() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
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

void TWorker::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return job_ != nullptr || quit_; });
    if (!job_) return;
    void (*job)(void*) = std::exchange(job_, nullptr);
    lock.unlock();
    std::exception_ptr failure;
    try {
      job(argument_);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    failure_ = std::move(failure);
    finished_ = true;
    done_.notify_one();
  }
}

void TWorker::RunJob(void (*job)(void*), void* argument) {
  if (!thread_.joinable()) Start();
  std::unique_lock lock(mutex_);
  job_ = job;
  argument_ = argument;
  finished_ = false;
  wake_.notify_one();
  done_.wait(lock, [this] { return finished_; });
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

} // namespace vorn::embed
