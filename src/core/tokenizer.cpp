// Token scanning, string escapes and the brace index for deep nesting.
#include "core/tokenizer.hpp"

#include "core/limits.hpp"

#include <algorithm>
#include <cstring>

namespace vorn {

namespace {

constexpr uint32_t kUnmatched = UINT32_MAX;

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
  size_t depth = 1;
  for (size_t i = open + 1; i < limit; ++i) {
    char byte = text_[i];
    if (byte == '{') {
      ++depth;
    } else if (byte == '}' && --depth == 0) {
      complete = true;
      return i;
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
  const size_t end = text_.size();
  size_t j = quote + 1;
  bool escapes = false;
  while (j < end && text_[j] != '"') {
    if (text_[j] == '\\') {
      if (j + 1 >= end) {
        token = TVornScannedToken{};
        token.Kind = tkError;
        return tkError;
      }
      escapes = true;
      ++j;
    }
    ++j;
  }
  token.Kind = tkString;
  token.Begin = quote + 1;
  token.Length = j - (quote + 1);
  token.HasEscapes = escapes;
  pos_ = j < end ? j + 1 : end;
  return tkString;
}

void DecodeString(std::string_view raw, std::string& out) {
  out.clear();
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    char byte = raw[i];
    if (byte == '\\' && i + 1 < raw.size()) {
      char next = raw[++i];
      byte = next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    out.push_back(byte);
  }
}

} // namespace vorn
