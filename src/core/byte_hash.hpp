// The hash of a byte string, for the tables that look texts up by their
// bytes (the literal cache, the variable table).
//
// Most such texts are a few bytes long and looked up for every token, so a
// text of up to eight bytes is packed into one key with no loop, and longer
// ones are read eight bytes at a step.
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

} // namespace vorn
