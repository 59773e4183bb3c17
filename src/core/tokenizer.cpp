// Token scanning, string escapes and the brace index for deep nesting.
#include "core/tokenizer.hpp"

#include "core/limits.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace vorn {

namespace {

constexpr uint32_t kUnmatched = UINT32_MAX;

// Strings and blocks are scanned eight bytes at a time: only two byte values
// matter inside each (quote and backslash; open and close brace), and they
// are rare, so most chunks hold neither.
using Chunk = uint64_t;
constexpr Chunk kOnes = 0x0101010101010101u;
constexpr Chunk kHighBits = 0x8080808080808080u;

// The high bit of every byte of `chunk` that equals `byte`, and maybe of bytes
// after the first such: a borrow runs only upwards, from a byte that matched.
// So it is nonzero exactly when some byte matches, and its lowest set bit
// (taken in memory order) marks the first match.
Chunk MatchBits(Chunk chunk, unsigned char byte) {
  const Chunk equalIsZero = chunk ^ (kOnes * byte);
  return (equalIsZero - kOnes) & ~equalIsZero & kHighBits;
}

// The high bit of every byte equal to `A` or `B` (and maybe of bytes after the
// first such).
template <unsigned char A, unsigned char B> Chunk MatchEitherBits(Chunk chunk) {
  if constexpr (A == B)
    return MatchBits(chunk, A);
  else
    return MatchBits(chunk, A) | MatchBits(chunk, B);
}

// The first byte in [at, end) that is `A` or `B`, or `end`. A chunk is loaded
// only when it lies wholly inside the range: never a byte past the text.
template <unsigned char A, unsigned char B>
const char* FindEitherByte(const char* at, const char* end) {
  for (; end - at >= static_cast<std::ptrdiff_t>(sizeof(Chunk)); at += sizeof(Chunk)) {
    Chunk chunk;
    std::memcpy(&chunk, at, sizeof chunk);
    const Chunk matches = MatchEitherBits<A, B>(chunk);
    if (!matches) continue;
    if constexpr (std::endian::native == std::endian::little)
      return at + std::countr_zero(matches) / 8;
    break; // other byte orders find the byte below
  }
  while (at < end && static_cast<unsigned char>(*at) != A && static_cast<unsigned char>(*at) != B)
    ++at;
  return at;
}

} // namespace

std::string_view CutAtZero(std::string_view text) {
  const void* zero = std::memchr(text.data(), 0, text.size());
  if (!zero) return text;
  return text.substr(0, static_cast<size_t>(static_cast<const char*>(zero) - text.data()));
}

TVornBraceIndex::TVornBraceIndex(std::string_view bytes) : covered_(bytes.size()) {
  std::vector<uint32_t> open;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '{') {
      open.push_back(static_cast<uint32_t>(opens_.size()));
      opens_.push_back(static_cast<uint32_t>(i));
      closes_.push_back(kUnmatched);
    } else if (bytes[i] == '}' && !open.empty()) {
      closes_[open.back()] = static_cast<uint32_t>(i);
      open.pop_back();
    }
  }
}

size_t TVornBraceIndex::MatchBefore(size_t open, size_t limit) const {
  auto it = std::lower_bound(opens_.begin(), opens_.end(), static_cast<uint32_t>(open));
  if (it == opens_.end() || *it != open) return limit;
  uint32_t close = closes_[static_cast<size_t>(it - opens_.begin())];
  return close == kUnmatched || close >= limit ? limit : close;
}

size_t TVornScanner::ScanBlockDirectly(size_t open, size_t limit, bool& complete) const {
  const char* const begin = text_.data();
  const char* const end = begin + limit;
  size_t depth = 1;
  for (const char* at = begin + open + 1;; ++at) {
    at = FindEitherByte<'{', '}'>(at, end);
    if (at == end) break;
    if (*at == '{') {
      ++depth;
    } else if (--depth == 0) {
      complete = true;
      return static_cast<size_t>(at - begin);
    }
  }
  complete = false;
  return limit;
}

size_t TVornScanner::BlockEnd(size_t open) const {
  // Where this text lies in its owner's bytes, for the owner's brace index.
  TextRep* owner = owner_ && owner_->Rep() ? owner_->Rep()->Owner : nullptr;
  size_t base = 0;
  bool indexable = false;
  if (owner && owner->Used < kUnmatched && text_.data() >= owner->Data) {
    base = static_cast<size_t>(text_.data() - owner->Data);
    indexable = base + text_.size() <= owner->Used;
  }
  auto fromIndex = [&] {
    return owner->Braces->MatchBefore(base + open, base + text_.size()) - base;
  };
  if (indexable && owner->Braces && owner->Braces->Covered() >= base + text_.size())
    return fromIndex();

  bool complete = false;
  size_t limit = std::min(text_.size(), open + kDirectBraceScanLimit);
  size_t end = ScanBlockDirectly(open, limit, complete);
  if (complete || limit == text_.size()) return end;
  if (!indexable) return ScanBlockDirectly(open, text_.size(), complete);

  // A long block: index the owner's braces once, for this and every later
  // long block in the same bytes.
  delete owner->Braces;
  owner->Braces = nullptr;
  owner->Braces = new TVornBraceIndex(std::string_view(owner->Data, owner->Used));
  return fromIndex();
}

TokenKind TVornScanner::ScanBlock(size_t open, TVornScannedToken& token) {
  size_t close = BlockEnd(open);
  token.Kind = tkBlock;
  token.Begin = open + 1;
  token.Length = close - (open + 1);
  token.HasEscapes = false;
  pos_ = close < text_.size() ? close + 1 : text_.size();
  return tkBlock;
}

TokenKind TVornScanner::ScanString(size_t quote, TVornScannedToken& token) {
  const char* const begin = text_.data();
  const size_t end = text_.size();
  size_t j = quote + 1;
  bool escapes = false;
  for (;;) {
    j = static_cast<size_t>(FindEitherByte<'"', '\\'>(begin + j, begin + end) - begin);
    if (j == end || text_[j] == '"') break;
    // A backslash: the byte after it is the escaped one, whatever it is.
    if (j + 1 >= end) {
      token = TVornScannedToken{};
      token.Kind = tkError;
      return tkError;
    }
    escapes = true;
    j += 2;
  }
  token.Kind = tkString;
  token.Begin = quote + 1;
  token.Length = j - (quote + 1);
  token.HasEscapes = escapes;
  pos_ = j < end ? j + 1 : end;
  return tkString;
}

void DecodeString(std::string_view raw, std::string& out) {
  // Escapes only shorten a string: size the result once, copy each run up to
  // a backslash whole, then cut the result to what was written.
  out.resize(raw.size());
  if (raw.empty()) return; // its bytes may be no pointer to copy from
  char* to = out.data();
  const char* from = raw.data();
  const char* const end = from + raw.size();
  for (;;) {
    const char* slash = FindEitherByte<'\\', '\\'>(from, end);
    std::memcpy(to, from, static_cast<size_t>(slash - from));
    to += slash - from;
    from = slash;
    // A backslash as the last byte escapes nothing: it stays as it is.
    if (end - from < 2) break;
    const char next = from[1];
    *to++ = next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    from += 2;
  }
  if (from < end) *to++ = *from;
  out.resize(static_cast<size_t>(to - out.data()));
}

} // namespace vorn
