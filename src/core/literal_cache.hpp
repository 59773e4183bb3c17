// The texts of word and string literals, shared among equal literals.
//
// A script names the same variables and writes the same strings over and
// over; sharing one text among equal literals makes each such text, and the
// variable lookup it remembers, once. The cache is small and direct-mapped:
// each slot holds the last literal whose bytes hash to it, so a script of
// ever new literals keeps no more of them alive than the cache has slots.
#pragma once

#include "core/limits.hpp"
#include "core/text.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorn {

class TVornLiteralCache {
public:
  // A text holding `bytes`: the cached one when it is there.
  TVornText Get(std::string_view bytes) {
    TVornText& slot = SlotOf(bytes);
    if (slot.Rep() && slot.View() == bytes) return slot;
    slot = TVornText(bytes);
    return slot;
  }

  // A new text holding `bytes`, cached from now on in place of the one
  // there: for the code of a cached text that would get that very text
  // back. Only a text of one word can hold, through the code kept with it,
  // a text of its own bytes; with this, such a text holds one cached after
  // it (the one Get gives back was cached after it was replaced, or is
  // renewed now), so none comes to hold itself through a chain of them,
  // however often they run as code (their memory would never be freed).
  TVornText Renew(std::string_view bytes) {
    TVornText& slot = SlotOf(bytes);
    slot = TVornText(bytes);
    return slot;
  }

  void Clear() { slots_.clear(); }

private:
  TVornText& SlotOf(std::string_view bytes) {
    static_assert((kSharedLiteralSlots & (kSharedLiteralSlots - 1)) == 0);
    uint32_t hash = 2166136261u;
    for (unsigned char byte : bytes)
      hash = (hash ^ byte) * 16777619u;
    if (slots_.empty()) slots_.resize(kSharedLiteralSlots);
    return slots_[hash & (kSharedLiteralSlots - 1)];
  }

  std::vector<TVornText> slots_;
};

} // namespace vorn
