// A thread with a large stack for deep nesting.
#include "core/native_stack.hpp"

#include "platform/platform.hpp"

namespace vorn {

namespace {

// Room kept free below the limit for the deepest single level's frames.
constexpr size_t kStackMargin = 256 * 1024;
constexpr size_t kSmallestStack = 8 * 1024 * 1024;

struct Job {
  TVornRuntime* Runtime;
  const std::function<void()>* Work;
};

void SetLimitForThisThread(TVornRuntime& runtime) {
  platform::StackRange stack = platform::CurrentThreadStack();
  if (stack.Size > 2 * kStackMargin) runtime.NativeStackLimit = stack.Low + kStackMargin;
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
  size_t wanted = runtime.MaxDepth * kNativeStackPerLevel + 2 * kStackMargin;
  // Ask for less when the address space is limited; the limit keeps nesting
  // orderly at whatever depth the stack we get allows.
  for (size_t size = wanted; size >= kSmallestStack; size /= 2) {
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
