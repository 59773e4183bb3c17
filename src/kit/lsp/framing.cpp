// Reading and writing the framing of messages.
#include "kit/lsp/framing.hpp"

#include "kit/cat.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace vorn::kit::lsp {

namespace {

// The longest header part read before it is taken for no header part.
constexpr size_t kMostHeaderBytes = 8192;
constexpr std::string_view kContentLength = "content-length";

std::string Lowered(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// A header's name is a token of the bytes that HTTP allows in one.
bool IsHeaderName(std::string_view name) {
  constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
  return std::all_of(name.begin(), name.end(), [&](unsigned char c) {
    return std::isalnum(c) || kMarks.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// The value of a Content-Length header: decimal digits only.
struct TLength {
  bool Valid = false;
  bool TooLarge = false;
  size_t Value = 0;
};

TLength ReadLength(std::string_view text) {
  TLength length;
  if (text.empty()) return length;
  for (char c : text) {
    if (c < '0' || c > '9') return length;
    if (length.Value > kMostBodyBytes) {
      length.TooLarge = true; // and no need to read on
      continue;
    }
    length.Value = length.Value * 10 + static_cast<size_t>(c - '0');
  }
  length.Valid = true;
  length.TooLarge = length.TooLarge || length.Value > kMostBodyBytes;
  return length;
}

} // namespace

void TLspFrameReader::Feed(std::string_view bytes) {
  // What is used goes before the buffer grows.
  if (at_ > 0 && at_ * 2 >= buffer_.size()) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  buffer_.append(bytes);
}

bool TLspFrameReader::HoldsPart() const {
  return state_ == TState::Body || state_ == TState::Skip ||
         (state_ == TState::Headers && buffer_.find_first_not_of("\r\n", at_) != std::string::npos);
}

std::optional<TLspFrame> TLspFrameReader::Fault(std::string why, TState next) {
  state_ = next;
  return TLspFrame{{}, std::move(why)};
}

// Passes bytes up to the next Content-Length header (a message follows the
// body before it with no line between); false when the buffer ends first,
// its last bytes kept in case they begin one.
bool TLspFrameReader::SeekHeader() {
  const std::string lower = Lowered(std::string_view(buffer_).substr(at_));
  const size_t found = lower.find(kContentLength);
  if (found != std::string::npos) {
    at_ += found;
    return true;
  }
  at_ = std::max(at_, buffer_.size() - std::min(buffer_.size(), kContentLength.size()));
  return false;
}

// Reads a whole header part, line by line from its start. Bytes that begin
// no header line (a body sent without its header part) are told as soon as
// they show, not when a header part would have ended. Every fault moves on
// by a byte at least, so the seek after it cannot find the same header.
std::optional<TLspFrame> TLspFrameReader::ReadHeaders() {
  // Empty lines between messages are passed over.
  while (at_ < buffer_.size() && (buffer_[at_] == '\r' || buffer_[at_] == '\n'))
    ++at_;
  TLength length;
  bool lengths = false;  // a Content-Length header was met
  bool disagree = false; // two of them gave different lengths
  for (size_t line = at_;;) {
    const size_t feed = buffer_.find('\n', line);
    const bool whole = feed != std::string::npos;
    const std::string_view text =
        Trimmed(std::string_view(buffer_).substr(line, whole ? feed - line : std::string::npos));
    const size_t colon = text.find(':');
    if (!IsHeaderName(text.substr(0, colon)) ||
        (whole && !text.empty() && colon == std::string_view::npos)) {
      at_ = line + 1; // the next message may follow on the same line
      return Fault("bytes that begin no header line", TState::Seek);
    }
    if ((whole ? feed : buffer_.size()) - at_ > kMostHeaderBytes) {
      ++at_; // past the start of this part, which the seek would find again
      return Fault("a header part longer than 8192 bytes", TState::Seek);
    }
    if (!whole) return std::nullopt; // the rest comes later
    line = feed + 1;
    if (text.empty()) {
      at_ = line; // the header part is used
      break;
    }
    if (Lowered(Trimmed(text.substr(0, colon))) != kContentLength) continue;
    const TLength value = ReadLength(Trimmed(text.substr(colon + 1)));
    disagree = disagree || (lengths && (value.Value != length.Value || !value.Valid));
    if (!lengths || !value.Valid) length = value;
    lengths = true;
  }
  if (!lengths) return Fault("a header part without Content-Length", TState::Seek);
  if (!length.Valid || disagree)
    return Fault("a Content-Length that is no length in bytes", TState::Seek);
  length_ = length.Value;
  if (length.TooLarge)
    return Fault(Cat("a message longer than ", std::to_string(kMostBodyBytes), " bytes"),
                 TState::Skip);
  state_ = TState::Body;
  return std::nullopt;
}

std::optional<TLspFrame> TLspFrameReader::Next() {
  for (;;) {
    switch (state_) {
    case TState::Headers:
      if (std::optional<TLspFrame> fault = ReadHeaders()) return fault;
      if (state_ == TState::Headers) return std::nullopt;
      continue;
    case TState::Body: {
      if (buffer_.size() - at_ < length_) return std::nullopt;
      TLspFrame frame;
      frame.Body = buffer_.substr(at_, length_);
      at_ += length_;
      state_ = TState::Headers;
      return frame;
    }
    case TState::Skip: {
      const size_t skipped = std::min(length_, buffer_.size() - at_);
      at_ += skipped;
      length_ -= skipped;
      if (length_ > 0) return std::nullopt;
      state_ = TState::Headers;
      continue;
    }
    case TState::Seek:
      if (!SeekHeader()) return std::nullopt;
      state_ = TState::Headers;
      continue;
    }
  }
}

std::string Framed(std::string_view body) {
  return Cat("Content-Length: ", std::to_string(body.size()), "\r\n\r\n", body);
}

} // namespace vorn::kit::lsp
