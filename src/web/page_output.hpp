// The output of one run on its way to the page: in batches, capped, and with
// the runtime's own error messages marked.
//
// A page that got a message for every line could not keep up with a script
// that writes fast, and one that kept every byte would run out of memory
// under an endless loop that prints. So the worker posts batches: lines go
// at once while they come slowly (some tens in a row too, as a terminal
// shows them), and while they come fast, at most one batch every few
// milliseconds or when a batch is full. The lines of the last few
// milliseconds of a flood that stops for a long silent computation wait for
// the next write or the end of the run: nothing else calls the worker back
// while a script runs.
//
// Bytes past kKeptBytes are counted and never sent: the page keeps at most
// that many, to offer them for download, and shows the lines of the first
// kShownBytes.
#pragma once

#include "core/run_log.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

inline constexpr uint64_t kKeptBytes = uint64_t(32) << 20;
inline constexpr uint64_t kShownBytes = uint64_t(16) << 20;

class TPageOutput {
public:
  // `log` is the run's log, attached to its runtime: the error messages it
  // records are marked in the output.
  explicit TPageOutput(TVornRunLog& log);
  TPageOutput(const TPageOutput&) = delete;
  TPageOutput& operator=(const TPageOutput&) = delete;

  // The runtime's output sink. The runtime hands over every line as it ends
  // (it flushes at each line feed), so each message line it writes is the
  // end of one call's bytes. Never fails and never allocates.
  bool Take(std::string_view bytes);
  // After the run, once the runtime's output is flushed: marks the error
  // reported last and sends what is held back.
  void Finish();

  // Error messages the run wrote.
  uint64_t Errors() const { return errors_; }

private:
  void NoteErrors();
  void Keep(std::string_view bytes);
  bool Due(double now);
  void Send();

  TVornRunLog& log_;
  std::string batch_;
  // Error marks for the batch: pairs of byte offsets from the start of the
  // output, each mark's first byte and the byte after its last.
  std::vector<uint32_t> marks_;
  uint64_t written_ = 0; // bytes of output so far, sent or not
  uint64_t lines_ = 0;   // line feeds so far
  uint64_t errors_ = 0;
  uint64_t logged_ = 0;    // errors of the log already looked at
  uint64_t lastStart_ = 0; // where the bytes of the last call began
  double tokens_;          // batches that may go at once
  double refilledAt_;
};

} // namespace vorn
