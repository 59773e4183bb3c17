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
    static_assert((kSharedLiteralSlots & (kSharedLiteralSlots - 1)) == 0);
    uint32_t hash = 2166136261u;
    for (unsigned char byte : bytes)
      hash = (hash ^ byte) * 16777619u;
    if (slots_.empty()) slots_.resize(kSharedLiteralSlots);
    TVornText& slot = slots_[hash & (kSharedLiteralSlots - 1)];
    if (slot.Rep() && slot.View() == bytes) return slot;
    slot = TVornText(bytes);
    return slot;
  }

  void Clear() { slots_.clear(); }

private:
  std::vector<TVornText> slots_;
};

} // namespace vorn
