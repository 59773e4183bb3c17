// Side stacks on Windows: fibers, the system's own way to run code on a
// stack of its choosing, which keeps the thread's record of its stack (that
// the unwinding of exceptions and the stack probes rely on) right.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0602
#endif

#include "platform/platform.hpp"

#include <windows.h>

#include <new>

namespace vorn::platform {

struct SideStack {
  LPVOID Fiber = nullptr;
  LPVOID Caller = nullptr;
  void (*Entry)(void*) = nullptr;
  void* Argument = nullptr;
  size_t Size = 0;
};

namespace {

// A fiber runs one call each time it is switched to, then switches back.
// (The floating-point state is not switched: the fiber computes with the
// caller's settings, as code called in place would.)
void WINAPI FiberMain(LPVOID held) {
  auto* stack = static_cast<SideStack*>(held);
  for (;;) {
    stack->Entry(stack->Argument);
    SwitchToFiber(stack->Caller);
  }
}

// GCC 12 takes the read of the thread's block that GetCurrentFiber inlines
// (at an offset from the gs segment) for an access past an array of no
// elements, and warns where it is inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
[[gnu::noinline]] LPVOID CurrentFiber() {
  return GetCurrentFiber();
}
#pragma GCC diagnostic pop

} // namespace

SideStack* MakeSideStack(size_t size) {
  auto* stack = new (std::nothrow) SideStack;
  if (!stack) return nullptr;
  stack->Size = size;
  stack->Fiber = CreateFiberEx(0, size, 0, &FiberMain, stack);
  if (!stack->Fiber) {
    delete stack;
    return nullptr;
  }
  return stack;
}

void FreeSideStack(SideStack* stack) {
  if (!stack) return;
  DeleteFiber(stack->Fiber);
  delete stack;
}

StackRange SideStackRange(const SideStack* stack) {
  return {0, stack->Size};
}

bool CallOnSideStack(SideStack* stack, void (*entry)(void*), void* argument) {
  // Only a fiber can switch to another: a thread that is none becomes one
  // for the call, and is a plain thread again afterwards.
  const bool becameFiber = !IsThreadAFiber();
  if (becameFiber && !ConvertThreadToFiberEx(nullptr, 0)) return false;
  stack->Caller = CurrentFiber();
  stack->Entry = entry;
  stack->Argument = argument;
  SwitchToFiber(stack->Fiber);
  if (becameFiber) ConvertFiberToThread();
  return true;
}

} // namespace vorn::platform
