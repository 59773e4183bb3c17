// Running code with enough native stack for the deepest nesting allowed.
//
// A run nested inside a word (a block operand's conversion, a host word that
// runs code) is a nested call, so a script may nest native calls as deep as
// the runtime's bound. Two ways give it the room:
// - the vorn command runs its script on a thread whose stack is reserved for
//   that depth (RunWithNativeStack); the pages are only used as deep as a
//   script actually goes;
// - a host's runs take place on the host's own thread (RunOnCallerThread),
//   and a nested run that would start where that stack runs low goes on, in
//   place, on a side stack (RunOnSideStack): reserved as the remaining depth
//   needs, kept with the runtime, and left again when that run returns.
// Either way the runtime learns where the stack in use ends, so that nesting
// stops in order even when no more stack could be had.
#pragma once

#include "core/limits.hpp"
#include "core/runtime.hpp"

#include <cstddef>
#include <functional>
#include <vector>

namespace vorn {

namespace platform {
struct SideStack;
}

// Runs `work` to its end on a thread with a large stack (or, if no such
// thread can be made, on the calling thread), with `runtime`'s native stack
// limit set for it.
void RunWithNativeStack(TVornRuntime& runtime, const std::function<void()>& work);

// The side stacks a runtime's runs grow onto, innermost last, made on first
// need and kept until the runtime goes (their pages stay in use as deep as a
// run went, as a thread's do). Used by one thread at a time, as the runtime.
class TVornSideStacks {
public:
  TVornSideStacks() = default;
  TVornSideStacks(const TVornSideStacks&) = delete;
  TVornSideStacks& operator=(const TVornSideStacks&) = delete;
  ~TVornSideStacks();

private:
  friend bool RunOnSideStack(TVornRuntime& runtime, void (*work)(void*), void* context);
  std::vector<platform::SideStack*> stacks_;
  size_t inUse_ = 0;
};

// Runs `work(context)` on the calling thread as a run a host starts: the
// runtime's native stack limit is set for the stack in use here, and nested
// runs may grow onto `stacks` (see RunOnSideStack) until it returns. Where
// too little of this thread's stack is left for a run at all (or `room`
// bytes more than a run's margin, for work that recurses without counting
// levels), `work` runs on a side stack from the start. Exceptions from
// `work` come out here.
void RunOnCallerThread(TVornRuntime& runtime, TVornSideStacks& stacks, void (*work)(void*),
                       void* context, size_t room = 0);
template <class Work>
void RunOnCallerThread(TVornRuntime& runtime, TVornSideStacks& stacks, Work& work,
                       size_t room = 0) {
  RunOnCallerThread(
      runtime, stacks, [](void* held) { (*static_cast<Work*>(held))(); }, &work, room);
}

// For a nested run refused for want of native stack alone: runs
// `work(context)` on a side stack instead, where one can be had while a run
// started by RunOnCallerThread goes on, and returns true; exceptions from
// `work` come out here. False, running nothing, when the run was refused for
// another reason or no side stack can be had: the caller refuses it then.
bool RunOnSideStack(TVornRuntime& runtime, void (*work)(void*), void* context);
template <class Work> bool RunOnSideStack(TVornRuntime& runtime, Work& work) {
  return RunOnSideStack(
      runtime, [](void* held) { (*static_cast<Work*>(held))(); }, &work);
}

// A nested run that CanStartRun refused: `start()` (which starts it again,
// and gives its result) on a side stack when the native stack alone was
// short, else the refusal (which says nothing when the runtime already
// stops) and the default value.
template <class Start> TVornObject StartRunElsewhere(TVornRuntime& runtime, Start&& start) {
  TVornObject result;
  auto run = [&] { result = start(); };
  if (!RunOnSideStack(runtime, run)) runtime.RefuseRun();
  return result;
}

} // namespace vorn
