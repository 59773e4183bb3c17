// Side stacks on POSIX systems: mapped memory with a guard page, and a call
// onto it in place. On x86-64 and AArch64 (ELF) the call is a few
// instructions of assembly that move the stack pointer and back, with no
// system call; elsewhere the portable ucontext calls do the same, at the
// price of saving and restoring the signal mask.
#include "platform/platform.hpp"

#include <new>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
// WebAssembly's call stack lies outside the memory a program sees: no stack
// can be made for it, and nested runs are counted instead (see
// kMaxNativeLevels).
#define VORN_SIDE_STACK_NONE 1
#elif defined(__ELF__) && (defined(__x86_64__) || defined(__aarch64__))
#define VORN_SIDE_STACK_ASSEMBLY 1
#else
#include <ucontext.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VORN_SIDE_STACK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_SIDE_STACK_ASAN 1
#endif
#endif
#ifdef VORN_SIDE_STACK_ASAN
// AddressSanitizer keeps its own picture of where the stack is: each switch
// is announced to it, or it takes the frames on the side stack for wild
// accesses.
#include <sanitizer/common_interface_defs.h>
#endif

#ifdef VORN_SIDE_STACK_ASSEMBLY
// vorn_call_on_stack(argument, entry, top): calls entry(argument) with the
// stack pointer at `top` (16-byte aligned), then restores the caller's. The
// frame pointer holds the caller's stack pointer meanwhile, and the unwind
// information says so, so debuggers and profilers walk through it.
extern "C" void vorn_call_on_stack(void* argument, void (*entry)(void*), void* top);
#if defined(__x86_64__)
__asm__(R"(
  .text
  .p2align 4
  .globl vorn_call_on_stack
  .hidden vorn_call_on_stack
  .type vorn_call_on_stack,@function
vorn_call_on_stack:
  .cfi_startproc
  pushq %rbp
  .cfi_def_cfa_offset 16
  .cfi_offset %rbp, -16
  movq %rsp, %rbp
  .cfi_def_cfa_register %rbp
  movq %rdx, %rsp
  callq *%rsi
  movq %rbp, %rsp
  popq %rbp
  .cfi_def_cfa %rsp, 8
  ret
  .cfi_endproc
  .size vorn_call_on_stack, .-vorn_call_on_stack
)");
#else
__asm__(R"(
  .text
  .p2align 2
  .globl vorn_call_on_stack
  .hidden vorn_call_on_stack
  .type vorn_call_on_stack,%function
vorn_call_on_stack:
  .cfi_startproc
  stp x29, x30, [sp, #-16]!
  .cfi_def_cfa_offset 16
  .cfi_offset x29, -16
  .cfi_offset x30, -8
  mov x29, sp
  .cfi_def_cfa_register x29
  mov sp, x2
  blr x1
  mov sp, x29
  .cfi_def_cfa_register sp
  ldp x29, x30, [sp], #16
  .cfi_def_cfa_offset 0
  .cfi_restore x29
  .cfi_restore x30
  ret
  .cfi_endproc
  .size vorn_call_on_stack, .-vorn_call_on_stack
)");
#endif
#endif

namespace vorn::platform {

#ifdef VORN_SIDE_STACK_NONE

struct SideStack {};

SideStack* MakeSideStack(size_t) {
  return nullptr;
}

void FreeSideStack(SideStack*) {}

StackRange SideStackRange(const SideStack*) {
  return {};
}

bool CallOnSideStack(SideStack*, void (*)(void*), void*) {
  return false;
}

#else

struct SideStack {
  void* Mapping;
  size_t MappedSize;
  StackRange Usable;
};

namespace {

size_t PageSize() {
  long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<size_t>(page) : 4096;
}

// What a call onto a side stack carries across the switch.
struct Crossing {
  void (*Entry)(void*);
  void* Argument;
#ifdef VORN_SIDE_STACK_ASAN
  const void* CallerBottom = nullptr;
  size_t CallerSize = 0;
#endif
#ifndef VORN_SIDE_STACK_ASSEMBLY
  ucontext_t Caller;
#endif
};

void OnSideStack(void* crossing) {
  auto* call = static_cast<Crossing*>(crossing);
#ifdef VORN_SIDE_STACK_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &call->CallerBottom, &call->CallerSize);
#endif
  call->Entry(call->Argument);
#ifdef VORN_SIDE_STACK_ASAN
  // Its frames are all gone: nothing of this stack is kept for a return.
  __sanitizer_start_switch_fiber(nullptr, call->CallerBottom, call->CallerSize);
#endif
}

#ifndef VORN_SIDE_STACK_ASSEMBLY
// makecontext passes only int arguments: the crossing goes through the
// thread instead, read once at the start.
thread_local Crossing* startingCrossing = nullptr;

void StartOnSideStack() {
  OnSideStack(startingCrossing);
}
#endif

} // namespace

SideStack* MakeSideStack(size_t size) {
  const size_t page = PageSize();
  size = (size + page - 1) / page * page;
  const size_t mapped = size + page;
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_STACK
  flags |= MAP_STACK;
#endif
  void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  // The lowest page stays unmapped for access: running past the stack faults
  // at once instead of writing over whatever lies below.
  auto* stack = new (std::nothrow) SideStack{mapping, mapped, {}};
  if (!stack || ::mprotect(mapping, page, PROT_NONE) != 0) {
    delete stack;
    ::munmap(mapping, mapped);
    return nullptr;
  }
  stack->Usable = {reinterpret_cast<uintptr_t>(mapping) + page, size};
  return stack;
}

void FreeSideStack(SideStack* stack) {
  if (!stack) return;
  ::munmap(stack->Mapping, stack->MappedSize);
  delete stack;
}

StackRange SideStackRange(const SideStack* stack) {
  return stack->Usable;
}

bool CallOnSideStack(SideStack* stack, void (*entry)(void*), void* argument) {
  Crossing call{entry, argument};
  const StackRange& usable = stack->Usable;
#ifndef VORN_SIDE_STACK_ASSEMBLY
  ucontext_t side;
  if (::getcontext(&side) != 0) return false;
  side.uc_stack.ss_sp = reinterpret_cast<void*>(usable.Low);
  side.uc_stack.ss_size = usable.Size;
  side.uc_link = &call.Caller;
  ::makecontext(&side, &StartOnSideStack, 0);
  startingCrossing = &call;
#endif
#ifdef VORN_SIDE_STACK_ASAN
  void* callerFakeStack = nullptr;
  __sanitizer_start_switch_fiber(&callerFakeStack, reinterpret_cast<const void*>(usable.Low),
                                 usable.Size);
#endif
#ifdef VORN_SIDE_STACK_ASSEMBLY
  const uintptr_t top = (usable.Low + usable.Size) & ~uintptr_t{15};
  vorn_call_on_stack(&call, &OnSideStack, reinterpret_cast<void*>(top));
#else
  // Fails only for a context it was not given: the one made above is good.
  ::swapcontext(&call.Caller, &side);
#endif
#ifdef VORN_SIDE_STACK_ASAN
  __sanitizer_finish_switch_fiber(callerFakeStack, nullptr, nullptr);
#endif
  return true;
}

#endif

} // namespace vorn::platform
