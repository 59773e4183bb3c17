// The one buffered output stream of a runtime.
//
// Everything a script writes, messages included, goes through here in the
// order it is produced. Every line feed goes out as carriage return plus line
// feed. Failed writes are not reported: the script goes on and the rest of
// its output is dropped.
//
// Bytes are held back until the buffer fills or Flush, so that a script that
// writes to a pipe or a file costs few system calls. At a terminal someone
// watches the lines as they come: there every line feed flushes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vorn {

class TVornOutput {
public:
  // Receives translated bytes when the buffer fills and at Flush. Returns
  // false when the bytes could not be written; nothing is sent after that.
  using Sink = std::function<bool(std::string_view bytes)>;

  // Writes to standard output (file descriptor 1), flushing at every line
  // feed when that is a terminal. Whether it is one is asked once, here.
  TVornOutput();
  explicit TVornOutput(Sink sink);
  TVornOutput(const TVornOutput&) = delete;
  TVornOutput& operator=(const TVornOutput&) = delete;
  ~TVornOutput();

  void Write(std::string_view bytes);
  void Flush();
  // Whether Flush has bytes to hand over.
  bool Pending() const { return !failed_ && !buffer_.empty(); }
  // Sends line feeds as they are instead of as CR LF (for embedding hosts
  // that want plain text); the vorn command always translates.
  void SetPlainLineFeeds(bool plain) { plainLineFeeds_ = plain; }
  // Hands the bytes over at every line feed, as at a terminal (for a host
  // that shows the lines while the script runs).
  void SetFlushEachLine(bool each) { flushEachLine_ = each; }
  // After a failed write: sends output again from now on (for a host whose
  // sink failed once and wants later runs heard).
  void Resume() { failed_ = false; }

  static bool WriteToStandardOutput(std::string_view bytes);
  static bool StandardOutputIsTerminal();

private:
  // Just under 64 KiB with malloc's own bytes: freeing a block of 64 KiB or
  // more makes malloc sweep its lists of small blocks first.
  static constexpr size_t kBufferSize = (1 << 16) - 64;
  [[gnu::noinline]] void TakeRoom() noexcept;
  void Put(std::string_view bytes);
  void Drain();

  Sink sink_;
  std::string buffer_;
  // The other buffer, empty: buffer_ while bytes are handed to the sink.
  std::string spare_;
  bool failed_ = false;
  bool flushEachLine_ = false;
  bool plainLineFeeds_ = false;
};

} // namespace vorn
