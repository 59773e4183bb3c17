// The calling thread's memory account.
#include "core/memory_account.hpp"

namespace vorn {

// Holds a per-thread pointer to the account being charged, which nested scopes swap in and put
// back in reverse order.
constinit thread_local TVornMemoryAccount* memory_account::Active = nullptr;

TVornMemoryScope::TVornMemoryScope(TVornMemoryAccount* account) noexcept
    : outer_(memory_account::Active) {
  memory_account::Active = account;
}

TVornMemoryScope::~TVornMemoryScope() {
  memory_account::Active = outer_;
}

} // namespace vorn
