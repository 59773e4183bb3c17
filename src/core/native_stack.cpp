// A thread with a large stack for deep nesting.
#include "core/native_stack.hpp"

#include "platform/platform.hpp"

namespace vorn {

namespace {

struct Job {
  TVornRuntime* Runtime;
  const std::function<void()>* Work;
};

void SetLimitForThisThread(TVornRuntime& runtime) {
  platform::StackRange stack = platform::CurrentThreadStack();
  if (stack.Size > 2 * kNativeStackMargin) runtime.NativeStackLimit = stack.Low + kNativeStackMargin;
}

void RunJob(void* argument) {
  auto* job = static_cast<Job*>(argument);
  SetLimitForThisThread(*job->Runtime);
  (*job->Work)();
}

} // namespace

void RunWithNativeStack(TVornRuntime& runtime, const std::function<void()>& work) {
  Job job{&runtime, &work};
  uintptr_t savedLimit = runtime.NativeStackLimit;
  size_t wanted = runtime.MaxDepth * kNativeStackPerLevel + 2 * kNativeStackMargin;
  // Ask for less when the address space is limited; the limit keeps nesting
  // orderly at whatever depth the stack we get allows.
  for (size_t size = wanted; size >= kSmallestNativeStack; size /= 2) {
    if (platform::RunOnThreadWithStack(size, &RunJob, &job)) {
      runtime.NativeStackLimit = savedLimit;
      return;
    }
  }
  SetLimitForThisThread(runtime);
  work();
  runtime.NativeStackLimit = savedLimit;
}

} // namespace vorn
