// Buffered, line-feed translating output.
#include "core/output.hpp"

#include "platform/platform.hpp"

#include <cstring>
#include <new>

namespace vorn {

TVornOutput::TVornOutput() : TVornOutput(Sink(&TVornOutput::WriteToStandardOutput)) {
  flushEachLine_ = StandardOutputIsTerminal();
}

TVornOutput::TVornOutput(Sink sink) : sink_(std::move(sink)) {
  // The buffer is taken now, before any script runs: output comes to it when
  // memory may have run out, the message that says so last of all.
  TakeRoom();
}

TVornOutput::~TVornOutput() {
  Flush();
}

bool TVornOutput::WriteToStandardOutput(std::string_view bytes) {
  return platform::WriteToStandardOutput(bytes);
}

bool TVornOutput::StandardOutputIsTerminal() {
  return platform::StandardOutputIsTerminal();
}

void TVornOutput::Write(std::string_view bytes) {
  if (failed_) return;
  if (buffer_.capacity() < kBufferSize) [[unlikely]]
    TakeRoom();
  while (!bytes.empty()) {
    const void* found = std::memchr(bytes.data(), '\n', bytes.size());
    size_t plain = found ? size_t(static_cast<const char*>(found) - bytes.data()) : bytes.size();
    Put(bytes.substr(0, plain));
    if (found) {
      // A line's end goes to the sink in one piece.
      std::string_view end = plainLineFeeds_ ? "\n" : "\r\n";
      if (buffer_.capacity() - buffer_.size() < end.size()) Drain();
      Put(end);
      ++plain;
      if (flushEachLine_) Drain();
    }
    bytes.remove_prefix(plain);
    if (failed_) return;
  }
}

void TVornOutput::TakeRoom() noexcept {
  try {
    buffer_.reserve(kBufferSize);
  } catch (const std::bad_alloc&) {
    // Memory ran out before the buffer could be had: the room the string
    // has within itself serves, and the bytes go out in smaller pieces.
  }
}

// Copies `bytes` into the buffer, handing it over whenever it is full: the
// buffer never grows, so writing allocates nothing, however long the text.
void TVornOutput::Put(std::string_view bytes) {
  while (!bytes.empty() && !failed_) {
    size_t room = buffer_.capacity() - buffer_.size();
    size_t taken = bytes.size() < room ? bytes.size() : room;
    buffer_.append(bytes.data(), taken);
    bytes.remove_prefix(taken);
    if (buffer_.size() == buffer_.capacity()) Drain();
  }
}

void TVornOutput::Drain() {
  if (failed_ || buffer_.empty()) {
    buffer_.clear();
    return;
  }
  // The sink may write to this stream again (a host that runs code from its
  // output callback): what it writes goes to the other buffer, never into
  // the bytes it is being handed. When it wrote nothing, the buffer handed
  // over is the one filled next, so the room taken at the start is all the
  // stream ever needs.
  std::string sending = std::move(buffer_);
  buffer_ = std::move(spare_);
  buffer_.clear();
  if (!sink_(sending)) failed_ = true;
  sending.clear();
  if (buffer_.empty()) buffer_.swap(sending);
  spare_ = std::move(sending);
}

void TVornOutput::Flush() {
  Drain();
}

} // namespace vorn
