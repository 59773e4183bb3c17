// TVornRunLog: what a host's run learns about the errors its code met,
// beside the message lines that go to the output.
//
// The runtime reports every error that ends a run (a token error, a division
// by zero, a host word's error) and every stop here while a log is attached,
// with the depth of the run it ended and the byte of code where it happened.
// The log keeps the first errors in full and the last error of the host's own
// run, which is what ended that run. A log attached while another is (a run
// a host word asks for) tells the logs around it (the nearest kNamedScripts
// and the host's own run's) of everything it hears, so every run learns of
// the errors of the runs nested in it.
#pragma once

#include "core/messages.hpp"
#include "core/runtime.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// A place in code, as a log names it: in the host's script (Offset counts
// its bytes), in the script of a run nested in it that a host word asked for
// (Name is its name, Code its first bytes), or in the code of some other
// text (Name empty, Code its first bytes); Offset counts bytes of that text.
struct TVornRunPlace {
  bool InScript = false;
  size_t Offset = 0;
  std::string Code;
  std::string Name;
};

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
  // When the site lies in the script of a run a host word asked for: its
  // name (else empty).
  std::string Name;
  // The runs around the site that led to it, innermost first, each placed
  // where its code was written (see TVornRunLog::TraceRuns); at most
  // kChainLength.
  std::vector<TVornRunPlace> Chain;
};

class TVornRunLog {
public:
  // `script`: the bytes of the text the host runs (empty for a block), which
  // must stay alive while the log is attached; `depth`: the depth of the
  // host's own run.
  TVornRunLog(std::string_view script, size_t depth) : script_(script), depth_(depth) {}
  // (It knows itself as its own outermost log.)
  TVornRunLog(const TVornRunLog&) = delete;
  TVornRunLog& operator=(const TVornRunLog&) = delete;

  // Makes this the log of a run nested in the run whose log is `outer` (or
  // none), named `name` in places (see TVornRunPlace), and tells `outer` of
  // every error from now on.
  void Nest(TVornRunLog* outer, std::string_view name) {
    outer_ = outer;
    root_ = outer ? outer->root_ : this;
    name_ = name;
  }
  // Gives every error the chain of runs around it that led to it, from the
  // frames of `runtime`'s runs in progress.
  void TraceRuns(const TVornRuntime& runtime) {
    runtime_ = &runtime;
    frameBase_ = runtime.Frames.size();
  }

  void Add(TVornMessage message, std::string_view detail, size_t depth);
  void Site(std::string_view text, const char* at);
  // Sets the depth of the error reported last, before its site is given:
  // the engine knows it exactly only at the op that ended the run.
  void SetDepth(size_t depth);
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
  // The most runs a chain names, innermost first.
  static constexpr size_t kChainLength = 16;
  // The most logs of runs around an error's run that hear of it, besides
  // the host's own run's (which always does): the runs host words ask for
  // nested deeper than this within a run it asked for are not in its
  // Errors.
  static constexpr size_t kNamedScripts = 64;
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

  // A byte of code: the text it lies in, and where; for the start of the
  // script of a nested run, that run's log.
  struct TSpot {
    std::string_view Text;
    const char* At;
    const TVornRunLog* Script = nullptr;
  };
  // The logs that hear of an error reported here, innermost first: this
  // one, those of the nearest runs around, and the host's own run's last.
  std::vector<TVornRunLog*> Hearing();
  void Open(TVornMessage message, std::string_view detail, size_t depth);
  void PlaceOpen(const TSpot& site, const std::vector<TSpot>& chain,
                 const std::vector<TVornRunLog*>& logs, size_t self);
  TVornRunPlace Resolve(const TSpot& spot, const std::vector<TVornRunLog*>& logs,
                        size_t self) const;
  std::vector<TSpot> RunsAround(const TSpot& site, const std::vector<TVornRunLog*>& logs) const;
  bool Holds(const char* at) const;

  std::string_view script_;
  size_t depth_;
  // The log of the run around this one, and of the host's own run, the
  // outermost (this one, for a log nested in none).
  TVornRunLog* outer_ = nullptr;
  TVornRunLog* root_ = this;
  std::string_view name_;
  const TVornRuntime* runtime_ = nullptr;
  size_t frameBase_ = 0;
  std::optional<TVornErrorRecord> open_; // reported last, its site still to come
  TObserver observer_ = nullptr;
  void* context_ = nullptr;
  bool told_ = false; // the observer heard of open_
};

} // namespace vorn
