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
#include <cstring>
#include <string_view>
#include <vector>

namespace vorn {

class TVornLiteralCache {
public:
  // A text holding `bytes`: the cached one when it is there.
  TVornText Get(std::string_view bytes) {
    TVornText& slot = SlotOf(bytes);
    if (slot.Rep() && SameBytes(slot, bytes)) return slot;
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
    if (slots_.empty()) slots_.resize(kSharedLiteralSlots);
    return slots_[HashOf(bytes) & (kSharedLiteralSlots - 1)];
  }

  // Literals are looked up once per token, and most are a few bytes long:
  // the bytes are read eight (or four) at a time, the last load of a short
  // literal overlapping the first, so that all of its bytes count.
  static uint32_t HashOf(std::string_view bytes) {
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
    const char* at = bytes.data();
    size_t left = bytes.size();
    uint64_t hash = left * kMix;
    for (; left >= 8; at += 8, left -= 8)
      hash = (hash ^ Load<uint64_t>(at)) * kMix;
    uint64_t tail = 0;
    if (left >= 4) {
      tail = uint64_t{Load<uint32_t>(at)} << 32 | Load<uint32_t>(at + left - 4);
    } else if (left > 0) {
      auto byte = [at](size_t i) { return uint64_t{static_cast<unsigned char>(at[i])}; };
      tail = byte(0) << 16 | byte(left / 2) << 8 | byte(left - 1);
    }
    return static_cast<uint32_t>(((hash ^ tail) * kMix) >> 32);
  }

  template <typename TWord> static TWord Load(const char* at) {
    TWord word;
    std::memcpy(&word, at, sizeof word);
    return word;
  }

  // Equal bytes, compared in place: the library's comparison is a call, and
  // costs more than the few bytes of a typical literal.
  static bool SameBytes(const TVornText& text, std::string_view bytes) {
    if (text.size() != bytes.size()) return false;
    const char* a = text.data();
    if (bytes.size() > 16) return std::memcmp(a, bytes.data(), bytes.size()) == 0;
    for (size_t i = 0; i < bytes.size(); ++i)
      if (a[i] != bytes[i]) return false;
    return true;
  }

  std::vector<TVornText> slots_;
};

} // namespace vorn
