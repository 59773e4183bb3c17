// A thread with a large stack for deep nesting.
#include "core/native_stack.hpp"

#include "core/text.hpp"
#include "platform/platform.hpp"

namespace vorn {

namespace {

struct Job {
  TVornRuntime* Runtime;
  const std::function<void()>* Work;
  size_t StackSize = 0;  // of the thread the job runs on; 0 for the calling thread
  bool LeaveRoom = true; // only on a stack that leaves room for data
  bool Ran = false;
};

// Room kept at the top of a thread's stack, above the frame a thread starts
// in, that the system uses for the thread's own state, and the guard page at
// its bottom: what a stack's size overstates when its range is estimated.
constexpr size_t kStackEstimateSlack = 64 * 1024;

void SetLimitForThisThread(TVornRuntime& runtime, size_t knownSize) {
  platform::StackRange stack = platform::CurrentThreadStack();
  if (stack.Size == 0 && knownSize > kStackEstimateSlack) {
    // The system could not tell (it needs memory to, and there may be none
    // left); a thread we made starts near the top of a stack of known size.
    auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    stack.Low = here - knownSize + kStackEstimateSlack;
    stack.Size = knownSize - kStackEstimateSlack;
  }
  if (stack.Size > 2 * kNativeStackMargin)
    runtime.NativeStackLimit = stack.Low + kNativeStackMargin;
}

// The calling thread's stack may be one that the system grows as it is
// used (a process's first thread), and under a limit on the address space
// it cannot grow once memory is gone, which ends the process by a signal.
// Running there, the levels get only room that is made now: touched while
// it can be, and the limit set above the rest. (WebAssembly's call stack
// lies outside the memory a program sees, and its levels are counted.)
#ifndef __EMSCRIPTEN__
constexpr size_t kCallerStackRoom = 2 * kNativeStackMargin;

[[gnu::noinline]] void TouchStack(size_t bytes) {
  auto* room = static_cast<volatile char*>(__builtin_alloca(bytes));
  for (size_t at = 0; at < bytes; at += 4096)
    room[at] = 0;
}

void ClaimCallerStack(TVornRuntime& runtime) {
  auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  uintptr_t limit = here; // no room: every level that recurses natively is refused
  if (platform::CanReserveAddressSpace(kCallerStackRoom)) {
    TouchStack(kCallerStackRoom);
    limit = here - kCallerStackRoom + kNativeStackMargin;
  }
  if (runtime.NativeStackLimit < limit) runtime.NativeStackLimit = limit;
}
#endif

void RunHere(Job& job) {
  // Every allocation this thread's runs make is made from here on, so the
  // state the thread keeps for them is made now (see TVornThreadTexts).
  TVornThreadTexts texts;
  SetLimitForThisThread(*job.Runtime, job.StackSize);
#ifndef __EMSCRIPTEN__
  if (job.StackSize == 0) ClaimCallerStack(*job.Runtime);
#endif
  job.Ran = true;
  (*job.Work)();
}

void RunJob(void* argument) {
  auto* job = static_cast<Job*>(argument);
  // A thread's stack takes its whole size of the address space at once.
  // Under a limit on it, a stack that leaves the data less than half its
  // size would stop a script for memory long before its nesting needs the
  // stack: a smaller one is tried first.
  if (job->LeaveRoom && !platform::CanReserveAddressSpace(job->StackSize / 2)) return;
  RunHere(*job);
}

// The stack sizes to try, largest first: halving down to the smallest.
size_t NextSmaller(size_t size) {
  if (size / 2 >= kSmallestNativeStack) return size / 2;
  return size > kSmallestNativeStack ? kSmallestNativeStack : 0;
}

} // namespace

void RunWithNativeStack(TVornRuntime& runtime, const std::function<void()>& work) {
  Job job{&runtime, &work};
  uintptr_t savedLimit = runtime.NativeStackLimit;
  size_t wanted = runtime.MaxDepth * kNativeStackPerLevel + 2 * kNativeStackMargin;
  // Ask for less when the address space is limited; the limit keeps nesting
  // orderly at whatever depth the stack we get allows. Any thread of our
  // own is better than none.
  for (bool leaveRoom : {true, false}) {
    job.LeaveRoom = leaveRoom;
    for (size_t size = wanted; size != 0 && !job.Ran; size = NextSmaller(size)) {
      job.StackSize = size;
      platform::RunOnThreadWithStack(size, &RunJob, &job);
    }
  }
  if (!job.Ran) {
    job.StackSize = 0;
    RunHere(job);
  }
  runtime.NativeStackLimit = savedLimit;
}

} // namespace vorn
