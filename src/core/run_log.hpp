// TVornRunLog: what a host's run learns about the errors its code met,
// beside the message lines that go to the output.
//
// The runtime reports every error that ends a run (a token error, a division
// by zero, a host word's error) and every stop here while a log is attached,
// with the depth of the run it ended and the byte of code where it happened.
// The log keeps the first errors in full and the last error of the host's own
// run, which is what ended that run.
#pragma once

#include "core/messages.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

struct TVornErrorRecord {
  TVornMessage Message = TVornMessage::TokenError;
  std::string Detail;
  size_t Depth = 0; // the depth of the run the error ended
  bool HasSite = false;
  // The site lies in the host's script (Offset counts its bytes), or else in
  // the code of some other text, whose first bytes Code holds (Offset counts
  // bytes of that text).
  bool InScript = false;
  size_t Offset = 0;
  std::string Code;
};

class TVornRunLog {
public:
  // `script`: the bytes of the text the host runs (empty for a block), which
  // must stay alive while the log is attached; `depth`: the depth of the
  // host's own run.
  TVornRunLog(std::string_view script, size_t depth) : script_(script), depth_(depth) {
    Errors.reserve(kKept);
  }

  void Add(TVornMessage message, std::string_view detail, size_t depth);
  void Site(std::string_view text, const char* at);
  // Sets the depth of the error reported last, before its site is given:
  // the engine knows it exactly only at the op that ended the run.
  void SetDepth(size_t depth) {
    if (open_ && !open_->HasSite) open_->Depth = depth;
  }
  // Files the error reported last; call once the run is over.
  void Close();

  // Tells `observer` of every error as soon as its site is known, while the
  // code that met it still runs, and of a stop as it happens; an error that
  // is given no site, when the next error comes or the log is closed. For a
  // host that writes errors as they happen (vornkit run).
  using TObserver = void (*)(void* context, const TVornErrorRecord& record);
  void Observe(TObserver observer, void* context) {
    observer_ = observer;
    context_ = context;
  }

  // Errors kept in full, in order; Count says how many there were.
  static constexpr size_t kKept = 64;
  std::vector<TVornErrorRecord> Errors;
  size_t Count = 0;
  // The last error of the host's own run: the one that ended it.
  std::optional<TVornErrorRecord> Ending;
  // The stop that ended every run (nesting too deep, out of memory), at
  // whatever depth it happened.
  std::optional<TVornErrorRecord> Stop;

private:
  // Code of other texts is kept up to this many bytes.
  static constexpr size_t kCodeBytes = 4096;

  std::string_view script_;
  size_t depth_;
  std::optional<TVornErrorRecord> open_; // reported last, its site still to come
  TObserver observer_ = nullptr;
  void* context_ = nullptr;
  bool told_ = false; // the observer heard of open_
};

} // namespace vorn
