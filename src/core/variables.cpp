// Variable table lookups.
#include "core/variables.hpp"

#include "core/byte_hash.hpp"
#include "core/memory_account.hpp"

#include <atomic>
#include <cstring>
#include <utility>

namespace vorn {

TVornVariables::~TVornVariables() {
  CreditMemory(charged_);
}

TVornVariables& TVornVariables::operator=(TVornVariables&& other) noexcept {
  CreditMemory(charged_);
  blocks_ = std::move(other.blocks_);
  size_ = std::exchange(other.size_, 0);
  slots_ = std::move(other.slots_);
  runtimeId_ = other.runtimeId_;
  charged_ = std::exchange(other.charged_, 0);
  return *this;
}

TVornVariables::TVornVariables() {
  static std::atomic<uint64_t> next{1};
  runtimeId_ = next.fetch_add(1, std::memory_order_relaxed);
}

namespace {

// Names are mostly a few bytes long: for them a loop beats a call to
// memcmp. A name may also be a long computed text.
bool SameName(const std::string& stored, std::string_view name) {
  if (stored.size() != name.size()) return false;
  if (name.size() > 16) return std::memcmp(stored.data(), name.data(), name.size()) == 0;
  for (size_t i = 0; i < name.size(); ++i)
    if (stored[i] != name[i]) return false;
  return true;
}

} // namespace

uint64_t TVornVariables::HashName(std::string_view name) noexcept {
  return HashOfBytes(name, ShortKeyOf(name));
}

// The slot holding `name`, or the empty slot where it would go.
[[gnu::always_inline]] inline const TVornVariables::Slot&
TVornVariables::Probe(std::string_view name, uint64_t hash) const {
  size_t mask = slots_.size() - 1;
  for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (!slot.Entry || (slot.Hash == hash && SameName(slot.Entry->Name, name))) return slot;
  }
}

TVornVariableEntry& TVornVariables::Find(std::string_view name) {
  uint64_t hash = HashName(name);
  if (!slots_.empty()) {
    const Slot& slot = Probe(name, hash);
    if (slot.Entry) return *slot.Entry;
  }
  // At most half full, so probes stay short and always end.
  if (2 * (size_ + 1) > slots_.size()) Grow();
  // A name's entry stays as long as the table: it is charged once.
  ChargeMemory(kEntryBytes + name.size());
  TVornVariableEntry& entry = NewEntry(name);
  charged_ += kEntryBytes + name.size();
  const_cast<Slot&>(Probe(name, hash)) = Slot{hash, &entry};
  return entry;
}

TVornVariableEntry& TVornVariables::NewEntry(std::string_view name) {
  if (size_ == blocks_.size() * kBlockEntries)
    blocks_.push_back(std::make_unique<TVornVariableEntry[]>(kBlockEntries));
  TVornVariableEntry& entry = blocks_.back()[size_ % kBlockEntries];
  entry.Name.assign(name.data(), name.size());
  ++size_;
  return entry;
}

TVornVariableEntry& TVornVariables::FindAndRemember(const TVornText& name) {
  TVornVariableEntry& entry = Find(name.View());
  if (TextRep* rep = name.Rep()) {
    rep->VariableRuntime = runtimeId_;
    rep->VariableEntry = &entry;
  }
  return entry;
}

const TVornVariableEntry* TVornVariables::Peek(std::string_view name) const {
  if (slots_.empty()) return nullptr;
  return Probe(name, HashName(name)).Entry;
}

void TVornVariables::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.Entry) continue;
    size_t i = static_cast<size_t>(slot.Hash) & mask;
    while (slots_[i].Entry)
      i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

} // namespace vorn
