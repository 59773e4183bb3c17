// Buffered, line-feed translating output.
#include "core/output.hpp"

#include "platform/platform.hpp"

#include <cstring>

namespace vorn {

TVornOutput::TVornOutput() : TVornOutput(Sink(&TVornOutput::WriteToStandardOutput)) {
  flushEachLine_ = StandardOutputIsTerminal();
}

TVornOutput::TVornOutput(Sink sink) : sink_(std::move(sink)) {}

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
  // The buffer takes its room at the first write, not at start: a script
  // that writes nothing allocates none of it.
  if (buffer_.capacity() < kBufferSize) [[unlikely]]
    buffer_.reserve(kBufferSize);
  while (!bytes.empty()) {
    const void* found = std::memchr(bytes.data(), '\n', bytes.size());
    size_t plain = found ? size_t(static_cast<const char*>(found) - bytes.data()) : bytes.size();
    buffer_.append(bytes.data(), plain);
    if (found) {
      if (plainLineFeeds_)
        buffer_.push_back('\n');
      else
        buffer_.append("\r\n", 2);
      ++plain;
    }
    bytes.remove_prefix(plain);
    if (buffer_.size() >= kBufferSize || (found && flushEachLine_)) Drain();
    if (failed_) return;
  }
}

void TVornOutput::Drain() {
  if (failed_ || buffer_.empty()) {
    buffer_.clear();
    return;
  }
  // The sink may write to this stream again (a host that runs code from its
  // output callback): what it writes goes to a fresh buffer, never into the
  // bytes it is being handed. The two buffers trade places, keeping their
  // room.
  std::string sending = std::move(buffer_);
  buffer_ = std::move(spare_);
  buffer_.clear();
  if (!sink_(sending)) failed_ = true;
  sending.clear();
  spare_ = std::move(sending);
}

void TVornOutput::Flush() {
  Drain();
}

} // namespace vorn
