// TVornMemoryAccount: the memory a runtime's values hold, for a host that
// caps it.
//
// The memory a run takes for its values (texts, the operand and frame stacks,
// variables) is charged to the account of the runtime whose code the thread
// runs, and credited when it is freed; past the cap, taking more fails as
// running out of memory does (std::bad_alloc), which stops the runtime in
// order. A thread runs one runtime's code at a time (an embedding runtime
// runs all of its code on its own worker thread), so the account is the
// thread's. Threads without an account (the vorn command) count nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace vorn {

// What a place that can hold a value (a stack slot, a frame, a variable) is
// charged for the small text it may hold: small texts are not charged one by
// one (they are made and dropped in every step of a loop), and they can only
// be held in such places, or in compiled code, which grows with the texts it
// comes from.
inline constexpr size_t kChargedTextBytes = 128;

class TVornMemoryAccount {
public:
  size_t Used() const { return used_; }
  size_t Cap = SIZE_MAX;

  void Charge(size_t bytes) {
    if (bytes > Cap || used_ > Cap - bytes) throw std::bad_alloc();
    used_ += bytes;
  }
  // Memory freed that was taken before the account was set up is not
  // known; the count never goes below nothing.
  void Credit(size_t bytes) noexcept { used_ -= bytes < used_ ? bytes : used_; }

private:
  size_t used_ = 0;
};

namespace memory_account {
// The account of the calling thread, or none. Constant-initialised, so that
// reading it is one load: texts are made and dropped in every step of a
// loop.
extern constinit thread_local TVornMemoryAccount* Active;
} // namespace memory_account

inline TVornMemoryAccount* ActiveMemoryAccount() noexcept {
  return memory_account::Active;
}

// Makes `account` the calling thread's for the scope's life.
class TVornMemoryScope {
public:
  explicit TVornMemoryScope(TVornMemoryAccount* account) noexcept;
  ~TVornMemoryScope();
  TVornMemoryScope(const TVornMemoryScope&) = delete;
  TVornMemoryScope& operator=(const TVornMemoryScope&) = delete;

private:
  TVornMemoryAccount* outer_;
};

inline void ChargeMemory(size_t bytes) {
  if (TVornMemoryAccount* account = ActiveMemoryAccount()) account->Charge(bytes);
}
inline void CreditMemory(size_t bytes) noexcept {
  if (TVornMemoryAccount* account = ActiveMemoryAccount()) account->Credit(bytes);
}

} // namespace vorn
