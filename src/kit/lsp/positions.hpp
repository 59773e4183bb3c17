// Positions as the protocol gives them: a line, counted from 0, and a
// character offset in the line, counted in the code units of the encoding
// agreed at initialisation (UTF-16 unless the client offers another).
//
// A document's bytes are UTF-8 (the protocol carries text as JSON strings).
// Lines end at a line feed, a carriage return and line feed, or a lone
// carriage return, as the protocol says; vorn's own reading drops carriage
// returns, but an editor shows such a byte as a line break.
#pragma once

#include "kit/analysis.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vorn::kit::lsp {

enum class TLspEncoding : uint8_t { Utf8, Utf16, Utf32 };

struct TLspPosition {
  size_t Line = 0;
  size_t Character = 0;
  friend bool operator==(const TLspPosition&, const TLspPosition&) = default;
};

struct TLspRange {
  TLspPosition Start;
  TLspPosition End;
};

// The lines of one text, for turning byte offsets into positions and back.
class TLspLines {
public:
  TLspLines(std::string_view text, TLspEncoding encoding);

  TLspPosition PositionOf(size_t offset) const;
  TLspRange RangeOf(TKitSpan span) const { return {PositionOf(span.Begin), PositionOf(span.End)}; }
  // The byte offset of a position. A character past its line's end means
  // the end of the line, a line past the last the end of the text; a
  // position inside a character means its start.
  size_t OffsetOf(TLspPosition position) const;
  size_t LineCount() const { return starts_.size(); }
  // The bytes of a line, without its line break.
  std::string_view Line(size_t line) const;
  // The length of `bytes` in the encoding's code units.
  size_t Units(std::string_view bytes) const;

private:
  std::string_view text_;
  TLspEncoding encoding_;
  std::vector<size_t> starts_; // of every line
  std::vector<bool> ascii_;    // whether a line is ASCII only: its units are its bytes
};

} // namespace vorn::kit::lsp
