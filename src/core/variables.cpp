// Variable table lookups.
#include "core/variables.hpp"

#include <atomic>

namespace vorn {

TVornVariables::TVornVariables() {
  static std::atomic<uint64_t> next{1};
  runtimeId_ = next.fetch_add(1, std::memory_order_relaxed);
}

size_t TVornVariables::Hash::operator()(std::string_view name) const noexcept {
  // FNV-1a: names are short, and every byte must count.
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char byte : name)
    hash = (hash ^ byte) * 1099511628211ull;
  return static_cast<size_t>(hash);
}

TVornVariableEntry& TVornVariables::Find(std::string_view name) {
  auto found = table_.find(name);
  if (found != table_.end()) return found->second;
  return table_.emplace(std::string(name), TVornVariableEntry{}).first->second;
}

const TVornVariableEntry* TVornVariables::Peek(std::string_view name) const {
  auto found = table_.find(name);
  return found == table_.end() ? nullptr : &found->second;
}

} // namespace vorn
