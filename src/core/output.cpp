// Buffered, line-feed translating output.
#include "core/output.hpp"

#include "platform/platform.hpp"

#include <cstring>

namespace vorn {

TVornOutput::TVornOutput() : TVornOutput(Sink(&TVornOutput::WriteToStandardOutput)) {
  flushEachLine_ = StandardOutputIsTerminal();
}

TVornOutput::TVornOutput(Sink sink) : sink_(std::move(sink)) {
  buffer_.reserve(kBufferSize);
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
  while (!bytes.empty()) {
    const void* found = std::memchr(bytes.data(), '\n', bytes.size());
    size_t plain = found ? size_t(static_cast<const char*>(found) - bytes.data()) : bytes.size();
    buffer_.append(bytes.data(), plain);
    if (found) {
      buffer_.append("\r\n", 2);
      ++plain;
    }
    bytes.remove_prefix(plain);
    if (buffer_.size() >= kBufferSize || (found && flushEachLine_)) Drain();
    if (failed_) return;
  }
}

void TVornOutput::Drain() {
  if (!failed_ && !buffer_.empty() && !sink_(buffer_)) failed_ = true;
  buffer_.clear();
}

void TVornOutput::Flush() {
  Drain();
}

} // namespace vorn
