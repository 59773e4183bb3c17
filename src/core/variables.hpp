// The variable table: one per runtime, shared by every nested run.
//
// Names are byte strings compared byte by byte. Entries are never removed and
// never move, so a text that names a variable can remember its entry.
#pragma once

#include "core/memory_account.hpp"
#include "core/value.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct TVornVariableEntry {
  TVornObject Value;
  std::string Name;
};

class TVornVariables {
public:
  // Each table has an id of its own, never 0 (the id of a text that names
  // nothing yet) and never reused, so a text's remembered entry can only be
  // found by the table it belongs to.
  TVornVariables();
  ~TVornVariables();
  TVornVariables(const TVornVariables&) = delete;
  // Replaces this table by `other` (a fresh one: a host dropping every
  // variable); the memory the old entries were charged for is credited.
  TVornVariables& operator=(TVornVariables&& other) noexcept;

  // The entry of `name`, made holding the default value when there is none.
  TVornVariableEntry& Find(std::string_view name);
  // The same, remembering the entry in the name's text for the next lookup.
  [[gnu::always_inline]] TVornVariableEntry& Find(const TVornText& name) {
    TextRep* rep = name.Rep();
    if (rep && rep->VariableRuntime == runtimeId_) return *rep->VariableEntry;
    return FindAndRemember(name);
  }
  // Find, for a name whose text does not remember its entry yet.
  TVornVariableEntry& FindAndRemember(const TVornText& name);
  // The entry of `name` if there is one, without making it.
  const TVornVariableEntry* Peek(std::string_view name) const;
  size_t Size() const { return size_; }
  uint64_t RuntimeId() const { return runtimeId_; }

private:
  // Open addressing over a power-of-two array of slots: a lookup is one hash
  // of the name's bytes, a mask and, almost always, one comparison. The
  // entries themselves live in blocks of kBlockEntries, where they never
  // move; the first block is made with the first entry, so a runtime that
  // names no variable allocates nothing here.
  struct Slot {
    uint64_t Hash = 0;
    TVornVariableEntry* Entry = nullptr;
  };
  static uint64_t HashName(std::string_view name) noexcept;
  const Slot& Probe(std::string_view name, uint64_t hash) const;
  void Grow();
  TVornVariableEntry& NewEntry(std::string_view name);

  static constexpr size_t kBlockEntries = 64;
  // An entry, its share of the slots and of the blocks' list, as charged
  // to the memory account.
  // (and the small text its value may hold).
  static constexpr size_t kEntryBytes =
      sizeof(TVornVariableEntry) + 2 * sizeof(Slot) + 16 + kChargedTextBytes;

  std::vector<std::unique_ptr<TVornVariableEntry[]>> blocks_;
  size_t size_ = 0; // entries made
  std::vector<Slot> slots_;
  uint64_t runtimeId_ = 0;
  size_t charged_ = 0; // charged to the memory account for the entries
};

} // namespace vorn
