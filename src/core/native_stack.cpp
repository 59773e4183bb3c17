// A thread with a large stack for deep nesting.
#include "core/native_stack.hpp"

#include "core/text.hpp"
#include "platform/platform.hpp"

#include <algorithm>
#include <exception>
#include <utility>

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

// --- Runs on the caller's thread, growing onto side stacks ---

namespace {

// Of a stack the system cannot describe, this much below where the run
// starts is taken as usable; and of a host's thread stack, at most this
// much, the rest being the host's (a process's first thread may have a
// stack that grows as it is used, to a size the system only guesses).
constexpr size_t kUnknownStackUse = 2 * kNativeStackMargin;
constexpr size_t kCallerStackUse = 1024 * 1024;

// What this thread knows of its stacks. Plain data: a thread registers no
// destructor for it (see TSmallBlocks in core/text.cpp for why).
struct TThreadStacks {
  // Where nested runs grow to, while a run started on this thread goes on.
  TVornSideStacks* Growth;
  // The stack the code runs on now, once known: the thread's own (asked of
  // the system once per thread) or the side stack it was called onto.
  platform::StackRange Current;
  bool OnSideStack;
  bool AskedSystem;
};
constinit thread_local TThreadStacks threadStacks{};

uintptr_t Here() {
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

// The native stack limit for runs that start at `here` on the stack in
// use: a margin above its low end, or where no level may start (a run
// moves to a side stack at once) when less than two margins are left.
uintptr_t LimitFrom(uintptr_t here) {
  TThreadStacks& state = threadStacks;
  if (!state.OnSideStack && !state.AskedSystem) {
    state.Current = platform::CurrentThreadStack();
    state.AskedSystem = true;
  }
  uintptr_t low = state.Current.Size != 0 ? state.Current.Low : here - kUnknownStackUse;
  if (!state.OnSideStack) low = std::max(low, here - kCallerStackUse);
  if (here < low + 2 * kNativeStackMargin) return UINTPTR_MAX;
  return low + kNativeStackMargin;
}

// What crosses onto a side stack: the work, and what it threw.
struct TSideCall {
  TVornRuntime* Runtime;
  void (*Work)(void*);
  void* Context;
  platform::StackRange Range;
  std::exception_ptr Failure;
};

void RunSideCall(void* held) {
  auto* call = static_cast<TSideCall*>(held);
  uintptr_t here = Here();
  platform::StackRange range = call->Range;
  // A stack known only by its size: it starts just above where its first
  // frame is.
  if (range.Low == 0) range.Low = here + kStackEstimateSlack - range.Size;
  call->Runtime->NativeStackLimit = range.Low + kNativeStackMargin;
  threadStacks.Current = range;
  try {
    call->Work(call->Context);
  } catch (...) {
    call->Failure = std::current_exception();
  }
}

// A side stack for runs from the runtime's present depth down to its bound
// (less where the address space is short), or nullptr.
platform::SideStack* MakeSideStackFor(const TVornRuntime& runtime) {
  size_t levels = runtime.MaxDepth > runtime.Depth ? runtime.MaxDepth - runtime.Depth : 1;
  size_t wanted = levels * kNativeStackPerLevel + 2 * kNativeStackMargin;
  for (bool leaveRoom : {true, false})
    for (size_t size = wanted; size != 0; size = NextSmaller(size)) {
      if (leaveRoom && !platform::CanReserveAddressSpace(size / 2)) continue;
      if (platform::SideStack* stack = platform::MakeSideStack(size)) return stack;
    }
  return nullptr;
}

} // namespace

TVornSideStacks::~TVornSideStacks() {
  for (platform::SideStack* stack : stacks_)
    platform::FreeSideStack(stack);
}

bool RunOnSideStack(TVornRuntime& runtime, void (*work)(void*), void* context) {
  TThreadStacks& state = threadStacks;
  TVornSideStacks* growth = state.Growth;
  if (!growth || runtime.Stopping() || runtime.Depth >= runtime.MaxDepth ||
      !runtime.NativeStackExhausted() || (runtime.CountsRuns() && runtime.RunsLeft == 0))
    return false;
  std::vector<platform::SideStack*>& stacks = growth->stacks_;
  if (growth->inUse_ == stacks.size()) {
    platform::SideStack* made = nullptr;
    try {
      stacks.reserve(stacks.size() + 1);
      made = MakeSideStackFor(runtime);
    } catch (const std::bad_alloc&) {
    }
    if (!made) return false;
    stacks.push_back(made);
  }
  platform::SideStack* stack = stacks[growth->inUse_];
  TSideCall call{&runtime, work, context, platform::SideStackRange(stack), nullptr};
  const uintptr_t savedLimit = runtime.NativeStackLimit;
  const TThreadStacks saved = state;
  ++growth->inUse_;
  state.OnSideStack = true;
  bool called = platform::CallOnSideStack(stack, &RunSideCall, &call);
  --growth->inUse_;
  threadStacks = saved;
  runtime.NativeStackLimit = savedLimit;
  if (call.Failure) std::rethrow_exception(call.Failure);
  return called;
}

void RunOnCallerThread(TVornRuntime& runtime, TVornSideStacks& stacks, void (*work)(void*),
                       void* context, size_t room) {
  // Restores what this thread and the runtime knew, however `work` ends (a
  // host word of one runtime may run another's code, which ends here first).
  struct TRestore {
    TVornRuntime& Runtime;
    uintptr_t Limit;
    TVornSideStacks* Growth;
    ~TRestore() {
      Runtime.NativeStackLimit = Limit;
      threadStacks.Growth = Growth;
    }
  } restore{runtime, runtime.NativeStackLimit, threadStacks.Growth};
  TVornThreadTexts texts;
  threadStacks.Growth = &stacks;
  const uintptr_t here = Here();
  uintptr_t limit = LimitFrom(here);
  if (limit != UINTPTR_MAX && here < limit + room) limit = UINTPTR_MAX;
  runtime.NativeStackLimit = limit;
  if (!runtime.NativeStackExhausted() || !RunOnSideStack(runtime, work, context)) work(context);
}

} // namespace vorn
