// Lines and columns of byte offsets in a text.
#pragma once

#include "kit/diagnostic.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

namespace vorn::kit {

// Finds the line of an offset by the starts of the lines, which are found
// on first need: a text with nothing to place costs nothing.
class TKitLines {
public:
  explicit TKitLines(std::string_view text) : text_(text) {}

  // The place of `offset` (at most the text's size): 1-based line and
  // column in bytes, lines ending at each line feed.
  TKitPlace PlaceOf(size_t offset) const;
  // The bytes of the line that holds `offset`, without its line feed.
  std::string_view LineAt(size_t offset) const;

private:
  size_t LineIndex(size_t offset) const;

  std::string_view text_;
  mutable std::vector<size_t> starts_;
};

// A script's bytes as a file holds them, and the text vorn reads from them:
// carriage returns dropped, ended by a byte 26 or a zero byte.
class TKitSource {
public:
  explicit TKitSource(std::string_view raw);
  TKitSource(const TKitSource&) = delete;
  TKitSource& operator=(const TKitSource&) = delete;

  std::string_view Text() const { return text_; }
  // The place in the given bytes of an offset in Text().
  TKitPlace PlaceOf(size_t offset) const { return lines_.PlaceOf(RawOffset(offset)); }
  size_t RawOffset(size_t offset) const;

private:
  std::string cleaned_;         // the text without carriage returns, when it had some
  std::vector<size_t> dropped_; // offsets in Text() before which a carriage return was dropped
  std::string_view text_;
  TKitLines lines_;
};

} // namespace vorn::kit
