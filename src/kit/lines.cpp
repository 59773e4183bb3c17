// Placing offsets in lines.
#include "kit/lines.hpp"

#include "core/tokenizer.hpp"

#include <algorithm>
#include <cstring>

namespace vorn::kit {

// Turns byte offsets into lines and columns, and offsets in a script's cleaned text into offsets
// in its raw bytes. LineIndex fills starts_ on first use, then searches it by halves for the last
// start not past the offset. TKitSource builds lines_ over the raw bytes, so its offsets go
// through RawOffset before they are placed.
size_t TKitLines::LineIndex(size_t offset) const {
  if (starts_.empty()) {
    starts_.push_back(0);
    const char* at = text_.data();
    const char* const end = at + text_.size();
    while (const void* feed = std::memchr(at, '\n', static_cast<size_t>(end - at))) {
      at = static_cast<const char*>(feed) + 1;
      starts_.push_back(static_cast<size_t>(at - text_.data()));
    }
  }
  return static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                             starts_.begin()) -
         1;
}

TKitPlace TKitLines::PlaceOf(size_t offset) const {
  // The offset just past the last byte is valid, so the end of a text can be placed.
  offset = std::min(offset, text_.size());
  size_t line = LineIndex(offset);
  return TKitPlace{offset, line + 1, offset - starts_[line] + 1};
}

std::string_view TKitLines::LineAt(size_t offset) const {
  offset = std::min(offset, text_.size());
  const size_t line = LineIndex(offset);
  const size_t begin = starts_[line];
  size_t end = text_.find('\n', begin);
  if (end == std::string_view::npos) end = text_.size();
  return text_.substr(begin, end - begin);
}

namespace {

// The bytes before a byte 26, which ends a script as the end of its file does.
std::string_view BeforeEndOfFile(std::string_view raw) {
  size_t end = raw.find('\x1a');
  return end == std::string_view::npos ? raw : raw.substr(0, end);
}

} // namespace

TKitSource::TKitSource(std::string_view raw) : lines_(raw) {
  std::string_view bytes = BeforeEndOfFile(raw);
  if (bytes.find('\r') == std::string_view::npos) {
    text_ = CutAtZero(bytes);
    return;
  }
  cleaned_.reserve(bytes.size());
  for (char byte : bytes) {
    if (byte == '\r')
      dropped_.push_back(cleaned_.size());
    else
      cleaned_.push_back(byte);
  }
  // Taken only once cleaned_ is complete, since text_ points into it and growth could move the
  // bytes.
  text_ = CutAtZero(cleaned_);
}

// For the bytes a, CR, LF, b, dropped_ holds 1: offset 0 stays 0, and offset 1, the line feed,
// becomes 2.
size_t TKitSource::RawOffset(size_t offset) const {
  // Every carriage return dropped at or before this offset of the text lay
  // before the byte.
  return offset + static_cast<size_t>(std::upper_bound(dropped_.begin(), dropped_.end(), offset) -
                                      dropped_.begin());
}

} // namespace vorn::kit
