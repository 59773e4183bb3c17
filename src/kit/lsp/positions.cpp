// Counting lines and code units.
#include "kit/lsp/positions.hpp"

#include <algorithm>

namespace vorn::kit::lsp {

namespace {

// The length in bytes of the UTF-8 character that starts with `lead`; a
// byte that starts none counts as a character of its own.
size_t SequenceLength(unsigned char lead) {
  // Takes in ASCII and also continuation bytes, which start no character.
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return lead < 0xF8 ? 4 : 1;
}

// Whether the `length` bytes at `at` are one whole character (its
// continuation bytes all there).
bool Whole(std::string_view bytes, size_t at, size_t length) {
  if (at + length > bytes.size()) return false;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(bytes[at + i]) & 0xC0) != 0x80) return false;
  return true;
}

// A broken or cut-off sequence counts one byte at a time, so loops that step by this length move
// on by at least one byte and never pass the end.
size_t CharacterLength(std::string_view bytes, size_t at) {
  const size_t length = SequenceLength(static_cast<unsigned char>(bytes[at]));
  return Whole(bytes, at, length) ? length : 1;
}

size_t UnitsOfCharacter(size_t length, TLspEncoding encoding) {
  switch (encoding) {
  case TLspEncoding::Utf8: return length;
  // Characters of four bytes lie beyond U+FFFF and take a surrogate pair in UTF-16.
  case TLspEncoding::Utf16: return length == 4 ? 2 : 1;
  case TLspEncoding::Utf32: return 1;
  }
  return length;
}

} // namespace

// Fills two tables with one entry for each line: where it starts, and whether it is all ASCII. For
// "a\r\nb" the starts are 0 and 3. Empty text still has one line.
TLspLines::TLspLines(std::string_view text, TLspEncoding encoding)
    : text_(text), encoding_(encoding) {
  starts_.push_back(0);
  bool ascii = true;
  for (size_t at = 0; at < text.size(); ++at) {
    ascii = ascii && static_cast<unsigned char>(text[at]) < 0x80;
    // Steps onto the line feed so that CRLF counts as one break, not two.
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    if (text[at] == '\n' || text[at] == '\r') {
      starts_.push_back(at + 1);
      ascii_.push_back(ascii);
      ascii = true;
    }
  }
  // The last line has no break to record its flag in the loop; without this the tables would
  // differ in length.
  ascii_.push_back(ascii);
}

std::string_view TLspLines::Line(size_t line) const {
  if (line >= starts_.size()) return {};
  const size_t begin = starts_[line];
  size_t end = line + 1 < starts_.size() ? starts_[line + 1] : text_.size();
  while (end > begin && (text_[end - 1] == '\n' || text_[end - 1] == '\r'))
    --end;
  return text_.substr(begin, end - begin);
}

size_t TLspLines::Units(std::string_view bytes) const {
  if (encoding_ == TLspEncoding::Utf8) return bytes.size();
  size_t units = 0;
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = CharacterLength(bytes, at);
    units += UnitsOfCharacter(length, encoding_);
    at += length;
  }
  return units;
}

TLspPosition TLspLines::PositionOf(size_t offset) const {
  offset = std::min(offset, text_.size());
  const size_t line = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                          starts_.begin()) -
                      1;
  const std::string_view bytes = Line(line);
  // An offset in the line break counts as the line's end.
  const size_t column = std::min(offset - starts_[line], bytes.size());
  // In ASCII each byte is one unit in every encoding, so no counting is needed.
  if (ascii_[line]) return TLspPosition{line, column};
  return TLspPosition{line, Units(bytes.substr(0, column))};
}

// The reverse of PositionOf, forgiving of positions outside the text: a line past the last gives
// the end of the text, a character past the line's end gives the place before its break.
size_t TLspLines::OffsetOf(TLspPosition position) const {
  if (position.Line >= starts_.size()) return text_.size();
  const std::string_view bytes = Line(position.Line);
  if (ascii_[position.Line])
    return starts_[position.Line] + std::min(position.Character, bytes.size());
  size_t at = 0;
  for (size_t units = 0; at < bytes.size();) {
    const size_t length = CharacterLength(bytes, at);
    units += UnitsOfCharacter(length, encoding_);
    // A position inside a character goes back to its start. In UTF-16, character 1 of a line that
    // opens with a four-byte character makes units 2, so the offset stays at 0.
    if (units > position.Character) break;
    at += length;
  }
  return starts_[position.Line] + at;
}

} // namespace vorn::kit::lsp
