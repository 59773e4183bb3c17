// The texts of word and string literals, shared among equal literals.
//
// A script names the same variables and writes the same strings over and
// over; sharing one text among equal literals makes each such text, and the
// variable lookup it remembers, once. The cache is small and direct-mapped:
// each slot holds the last literal whose bytes hash to it, so a script of
// ever new literals keeps no more of them alive than the cache has slots.
// A long script of many new literals (numbers, say) would push its names
// out of a small cache again and again: the cache grows while it misses
// more often than it has slots. Its hash is the fixed one (see
// byte_hash.hpp): literals that collide only take each other's slot, so a
// script that chooses them costs itself a miss per literal and no one else
// more than that.
#pragma once

#include "core/byte_hash.hpp"
#include "core/limits.hpp"
#include "core/text.hpp"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace vorn {

class TVornLiteralCache {
public:
  // A text holding `bytes`: the cached one when it is there. (Inline: the
  // compiler asks for every literal of a script, and a call costs a fifth
  // of the lookup.)
  [[gnu::always_inline]] const TVornText& Get(std::string_view bytes) {
    const uint64_t key = ShortKeyOf(bytes);
    TEntry& entry = EntryOf(bytes, key);
    if (entry.Text.Rep() && Holds(entry, bytes, key)) return entry.Text;
    return Miss(entry, bytes, key);
  }

  // A new text holding `bytes`, cached from now on in place of the one
  // there: for the code of a cached text that would get that very text
  // back. Only a text of one word can hold, through the code kept with it,
  // a text of its own bytes; with this, such a text holds one cached after
  // it (the one Get gives back was cached after it was replaced, or is
  // renewed now), so none comes to hold itself through a chain of them,
  // however often they run as code (their memory would never be freed).
  const TVornText& Renew(std::string_view bytes) {
    if (slots_ == &none_) Start();
    const uint64_t key = ShortKeyOf(bytes);
    return Fill(EntryOf(bytes, key), bytes, key);
  }

  TVornLiteralCache() = default;
  TVornLiteralCache(const TVornLiteralCache&) = delete;
  TVornLiteralCache& operator=(const TVornLiteralCache&) = delete;

  void Clear() {
    table_.reset();
    slots_ = &none_;
    mask_ = 0;
    misses_ = 0;
  }

private:
  // A cached text, and for one of at most kShortKeyBytes bytes its key (see
  // ShortKeyOf), which with its length tells its bytes apart from any other's.
  struct TEntry {
    TVornText Text;
    uint64_t Key = 0;
  };

  // Before the cache starts, every lookup finds none_, which holds no
  // text: the first one misses and starts it, and no lookup needs to ask
  // whether it has started.
  [[gnu::always_inline]] TEntry& EntryOf(std::string_view bytes, uint64_t key) {
    return slots_[HashOfBytes(bytes, key) & mask_];
  }

  void Start() { UseSlots(kFirstSharedLiteralSlots); }

  // Twice the slots, empty: the texts cached so far stay alive where they
  // are used, and are cached again when they are next met.
  void Grow() { UseSlots((mask_ + 1) * 2); }

  void UseSlots(size_t slots) {
    static_assert((kFirstSharedLiteralSlots & (kFirstSharedLiteralSlots - 1)) == 0);
    static_assert((kSharedLiteralSlots & (kSharedLiteralSlots - 1)) == 0);
    table_.reset();
    slots_ = &none_;
    table_ = std::make_unique<TEntry[]>(slots);
    slots_ = table_.get();
    mask_ = slots - 1;
    misses_ = 0;
  }

  // Out of line: a hit is the path that must stay short.
  [[gnu::noinline]] const TVornText& Miss(TEntry& entry, std::string_view bytes, uint64_t key) {
    if (slots_ == &none_) {
      Start();
      return Fill(EntryOf(bytes, key), bytes, key);
    }
    if (++misses_ <= mask_ || mask_ + 1 >= kSharedLiteralSlots) return Fill(entry, bytes, key);
    Grow();
    return Fill(EntryOf(bytes, key), bytes, key);
  }

  const TVornText& Fill(TEntry& entry, std::string_view bytes, uint64_t key) {
    entry.Text = TVornText(bytes);
    entry.Key = key;
    return entry.Text;
  }

  // Equal bytes. A short literal is compared by its key, with no loop over
  // its bytes: most literals are short, and looked up once per token.
  [[gnu::always_inline]] static bool Holds(const TEntry& entry, std::string_view bytes,
                                           uint64_t key) {
    if (entry.Text.size() != bytes.size()) return false;
    if (bytes.size() <= kShortKeyBytes) return entry.Key == key;
    return std::memcmp(entry.Text.data(), bytes.data(), bytes.size()) == 0;
  }

  std::unique_ptr<TEntry[]> table_;
  TEntry none_; // never holds a text (see EntryOf)
  TEntry* slots_ = &none_;
  size_t mask_ = 0;
  size_t misses_ = 0; // since the cache last grew
};

} // namespace vorn
