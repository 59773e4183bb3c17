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
  // there. Code kept with a text may hold only cached texts, and a text it
  // holds is always cached later than the text itself was: so no text can
  // come to hold itself through code kept with it, however texts of one
  // word are run as code (their memory would never be freed).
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
