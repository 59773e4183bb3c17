// The base protocol's framing: each message is a header part of
// "Name: value" lines, an empty line, and a body of exactly Content-Length
// bytes of JSON.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::kit::lsp {

// The largest body read. A longer one is skipped, so that a client's
// mistake cannot make the server hold gigabytes.
inline constexpr size_t kMostBodyBytes = size_t{64} << 20;

// One message read off the stream, or why the bytes there make none.
struct TLspFrame {
  std::string Body;
  std::string Error; // not empty: a fault in the framing, and Body is empty
};

// Splits a stream into messages. Bytes come in pieces as they are read; a
// header part without a usable Content-Length is reported and the reader
// seeks the next line that starts a Content-Length header, so that one
// faulty message costs no more than itself.
class TLspFrameReader {
public:
  void Feed(std::string_view bytes);
  // The next message or fault, or nothing until more bytes come.
  std::optional<TLspFrame> Next();
  // Whether bytes of an unfinished message are held (at the end of the
  // stream, a message cut short).
  bool HoldsPart() const;

private:
  enum class TState { Headers, Body, Skip, Seek };

  std::optional<TLspFrame> ReadHeaders();
  std::optional<TLspFrame> Fault(std::string why, TState next);
  bool SeekHeader();

  std::string buffer_;
  size_t at_ = 0; // bytes of buffer_ already used
  TState state_ = TState::Headers;
  size_t length_ = 0; // of the body to read or skip
};

// A message with its header part, ready to write.
std::string Framed(std::string_view body);

} // namespace vorn::kit::lsp
