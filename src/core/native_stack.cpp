// A thread with a large stack for deep nesting.
#include "core/native_stack.hpp"

#include <pthread.h>

namespace vorn {

namespace {

struct Job {
  TVornRuntime* Runtime;
  const std::function<void()>* Work;
};

void SetLimitForThisThread(TVornRuntime& runtime) {
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
  void* low = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attributes, &low, &size) == 0 && size > 2 * kNativeStackMargin)
    runtime.NativeStackLimit = reinterpret_cast<uintptr_t>(low) + kNativeStackMargin;
  pthread_attr_destroy(&attributes);
}

void* RunJob(void* argument) {
  auto* job = static_cast<Job*>(argument);
  SetLimitForThisThread(*job->Runtime);
  (*job->Work)();
  return nullptr;
}

} // namespace

void RunWithNativeStack(TVornRuntime& runtime, const std::function<void()>& work) {
  Job job{&runtime, &work};
  uintptr_t savedLimit = runtime.NativeStackLimit;
  size_t wanted = runtime.MaxDepth * kNativeStackPerLevel + 2 * kNativeStackMargin;
  // Ask for less when the address space is limited; the limit keeps nesting
  // orderly at whatever depth the stack we get allows.
  for (size_t size = wanted; size >= kSmallestNativeStack; size /= 2) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) break;
    pthread_t thread;
    bool started = pthread_attr_setstacksize(&attributes, size) == 0 &&
                   pthread_create(&thread, &attributes, &RunJob, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (started) {
      pthread_join(thread, nullptr);
      runtime.NativeStackLimit = savedLimit;
      return;
    }
  }
  SetLimitForThisThread(runtime);
  work();
  runtime.NativeStackLimit = savedLimit;
}

} // namespace vorn
