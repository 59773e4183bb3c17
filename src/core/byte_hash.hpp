// The hashes of byte strings, for the tables that look texts up by their
// bytes.
//
// Most such texts are a few bytes long and looked up for every token, so a
// text of up to eight bytes is packed into one key with no loop, and longer
// ones are read eight (or sixteen) bytes at a step.
//
// HashOfBytes is fixed: the same text always hashes the same, so anyone can
// build texts that collide. That is harmless for the literal cache, where a
// collision only replaces the text a slot holds (a miss costs a constant,
// and no lookup ever looks further than its one slot). The variable table
// hashes with a secret of its own (KeyedHashOfBytes): a script that may come
// from anyone must not be able to choose names whose lookups all collide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vorn {

inline constexpr size_t kShortKeyBytes = 8;

template <typename TWord> inline TWord LoadBytes(const char* at) {
  TWord word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// All the bytes of a text of up to eight bytes, packed: two four-byte loads
// that overlap, or for fewer than four bytes the first, middle and last
// byte. Given the length, no two such texts share a key. For longer texts
// it stands for their last eight bytes.
[[gnu::always_inline]] inline uint64_t ShortKeyOf(std::string_view bytes) {
  const char* at = bytes.data();
  size_t size = bytes.size();
  if (size >= 4)
    return uint64_t{LoadBytes<uint32_t>(size <= kShortKeyBytes ? at : at + size - 8)} << 32 |
           LoadBytes<uint32_t>(at + size - 4);
  if (size == 0) return 0;
  auto byte = [at](size_t i) { return uint64_t{static_cast<unsigned char>(at[i])}; };
  return byte(0) << 16 | byte(size / 2) << 8 | byte(size - 1);
}

// The hash of `bytes`, whose ShortKeyOf is `key`: the bytes before the last
// eight are read eight at a step, the key stands for the rest. Every bit of
// the result depends on every byte, so a table may use its low bits.
[[gnu::always_inline]] inline uint32_t HashOfBytes(std::string_view bytes, uint64_t key) {
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
  const char* at = bytes.data();
  size_t left = bytes.size();
  uint64_t hash = left * kMix;
  for (; left > kShortKeyBytes; at += 8, left -= 8)
    hash = (hash ^ LoadBytes<uint64_t>(at)) * kMix;
  return static_cast<uint32_t>(((hash ^ key) * kMix) >> 32);
}

// The two words of secret that a keyed hash mixes in.
struct TVornHashKey {
  uint64_t First = 0;
  uint64_t Second = 0;
};

// Both halves of the 128-bit product, folded: every bit of each half depends
// on every bit of both operands.
[[gnu::always_inline]] inline uint64_t FoldedProduct(uint64_t a, uint64_t b) {
  __extension__ using TWide = unsigned __int128;
  TWide product = TWide(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// The hash of `bytes` under `key`. Each step multiplies two words of the text
// that the key's secret words were mixed into, folding the full product, so
// which texts collide depends on the key throughout: with an unknown key no
// set of texts collides more often than chance. (A product with a known
// factor, or one of the halves alone, would let texts collide whatever the
// key: a factor of zero, or bits that never reach the half kept.) A text of
// up to sixteen bytes is two words, one product; the length tells apart
// texts whose words the overlapping loads make alike.
[[gnu::always_inline]] inline uint64_t KeyedHashOfBytes(std::string_view bytes,
                                                        const TVornHashKey& key) {
  const char* at = bytes.data();
  const size_t size = bytes.size();
  if (size <= 16) {
    uint64_t a = 0, b = 0;
    if (size >= 4) {
      size_t step = (size >> 3) << 2; // overlapping four-byte loads cover the text
      a = uint64_t{LoadBytes<uint32_t>(at)} << 32 | LoadBytes<uint32_t>(at + step);
      b = uint64_t{LoadBytes<uint32_t>(at + size - 4)} << 32 |
          LoadBytes<uint32_t>(at + size - 4 - step);
    } else if (size > 0) {
      auto byte = [at](size_t i) { return uint64_t{static_cast<unsigned char>(at[i])}; };
      a = byte(0) << 16 | byte(size / 2) << 8 | byte(size - 1);
    }
    return FoldedProduct(a ^ key.First, b ^ key.Second ^ size);
  }
  uint64_t state = key.Second;
  size_t left = size;
  for (; left > 16; at += 16, left -= 16)
    state = FoldedProduct(LoadBytes<uint64_t>(at) ^ key.First, LoadBytes<uint64_t>(at + 8) ^ state);
  uint64_t mixed = FoldedProduct(LoadBytes<uint64_t>(at + left - 16) ^ key.First,
                                 LoadBytes<uint64_t>(at + left - 8) ^ state);
  return FoldedProduct(mixed ^ size, key.Second | 1);
}

} // namespace vorn
