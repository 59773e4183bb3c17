// The variable table: one per runtime, shared by every nested run.
//
// Names are byte strings compared byte by byte. Entries are never removed and
// never move, so a text that names a variable can remember its entry.
#pragma once

#include "core/value.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorn {

struct TVornVariableEntry {
  TVornObject Value;
};

class TVornVariables {
public:
  // Each table has an id of its own, never 0 (the id of a text that names
  // nothing yet) and never reused, so a text's remembered entry can only be
  // found by the table it belongs to.
  TVornVariables();

  // The entry of `name`, made holding the default value when there is none.
  TVornVariableEntry& Find(std::string_view name);
  // The same, remembering the entry in the name's text for the next lookup.
  TVornVariableEntry& Find(const TVornText& name) {
    TextRep* rep = name.Rep();
    if (rep && rep->VariableRuntime == runtimeId_) return *rep->VariableEntry;
    TVornVariableEntry& entry = Find(name.View());
    if (rep) {
      rep->VariableRuntime = runtimeId_;
      rep->VariableEntry = &entry;
    }
    return entry;
  }
  // The entry of `name` if there is one, without making it.
  const TVornVariableEntry* Peek(std::string_view name) const;
  size_t Size() const { return table_.size(); }
  uint64_t RuntimeId() const { return runtimeId_; }

private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept;
  };
  std::unordered_map<std::string, TVornVariableEntry, Hash, std::equal_to<>> table_;
  uint64_t runtimeId_ = 0;
};

} // namespace vorn
