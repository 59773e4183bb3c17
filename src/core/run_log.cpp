// Recording errors for a host's run.
#include "core/run_log.hpp"

#include "core/tokenizer.hpp"

#include <functional>
#include <new>
#include <utility>

namespace vorn {

namespace {

// Whether `at` lies within `text`. Pointers into different texts are
// compared through std::less, which orders all pointers.
bool Within(std::string_view text, const char* at) {
  std::less<const char*> before;
  return !text.empty() && !before(at, text.data()) && before(at, text.data() + text.size());
}

bool Stops(TVornMessage message) {
  return message == TVornMessage::NestingTooDeep || message == TVornMessage::OutOfMemory;
}

// Texts up to this long are read for the blocks around a site in them (a
// read from the text's start); in longer ones the chain leaves them out.
constexpr size_t kBlocksReadBytes = 1 << 20;

// The block literals of `text` whose contents hold the byte at `at`, as
// the tokenizer reads them: their open braces, innermost first.
void BlocksAround(std::string_view text, const char* at, std::vector<const char*>& braces) {
  if (text.size() > kBlocksReadBytes) return;
  std::vector<const char*> outerFirst;
  std::string_view level = text;
  for (bool deeper = true; deeper;) {
    deeper = false;
    TVornScanner scanner(level);
    TVornScannedToken token;
    for (;;) {
      TokenKind kind = scanner.Next(token);
      if (kind == tkError || (kind == tkWord && token.Length == 0)) break;
      if (kind != tkBlock) continue;
      std::string_view contents = level.substr(token.Begin, token.Length);
      // A site at a closing brace belongs to the block it ends.
      std::string_view reach(contents.data(), contents.size() + 1);
      if (!Within(reach, at)) continue;
      outerFirst.push_back(contents.data() - 1);
      level = contents;
      deeper = true;
      break;
    }
  }
  braces.insert(braces.end(), outerFirst.rbegin(), outerFirst.rend());
}

} // namespace

std::vector<TVornRunLog*> TVornRunLog::Hearing() {
  std::vector<TVornRunLog*> logs;
  for (TVornRunLog* log = this; log && logs.size() < kNamedScripts; log = log->outer_)
    logs.push_back(log);
  if (logs.back() != root_) logs.push_back(root_);
  return logs;
}

void TVornRunLog::Add(TVornMessage message, std::string_view detail, size_t depth) {
  if (!outer_) return Open(message, detail, depth);
  for (TVornRunLog* log : Hearing())
    log->Open(message, detail, depth);
}

void TVornRunLog::SetDepth(size_t depth) {
  for (TVornRunLog* log = this; log; log = log == root_ ? nullptr : log->outer_)
    if (log->open_ && !log->open_->HasSite) log->open_->Depth = depth;
}

void TVornRunLog::Open(TVornMessage message, std::string_view detail, size_t depth) {
  Close();
  open_.emplace();
  open_->Message = message;
  open_->Detail = std::string(detail);
  open_->Depth = depth;
  told_ = false;
  // A stop is given no site: the observer hears of it at once, while the
  // runs it ends are still there to be seen.
  if (observer_ && Stops(message)) {
    told_ = true;
    observer_(context_, *open_);
  }
}

bool TVornRunLog::Holds(const char* at) const {
  return Within(script_, at);
}

TVornRunPlace TVornRunLog::Resolve(const TSpot& spot, const std::vector<TVornRunLog*>& logs,
                                   size_t self) const {
  TVornRunPlace place;
  if (Holds(spot.At)) {
    place.InScript = true;
    place.Offset = static_cast<size_t>(spot.At - script_.data());
    return place;
  }
  // In the script of a run nested in this one that a host word asked for?
  for (size_t inner = 0; inner < self; ++inner) {
    const TVornRunLog& nested = *logs[inner];
    if (!nested.Holds(spot.At)) continue;
    place.Offset = static_cast<size_t>(spot.At - nested.script_.data());
    place.Code = std::string(nested.script_.substr(0, kCodeBytes));
    place.Name = std::string(nested.name_);
    return place;
  }
  place.Offset = static_cast<size_t>(spot.At - spot.Text.data());
  place.Code = std::string(spot.Text.substr(0, kCodeBytes));
  return place;
}

// The runs around a site, innermost first: the blocks around it in its own
// text (runs compiled in place into the code that met the error), then each
// run entered with a frame, and the scripts of runs that host words asked
// for, where they come. A frame's code that is no slice of a script known
// here is placed at its own start.
std::vector<TVornRunLog::TSpot>
TVornRunLog::RunsAround(const TSpot& site, const std::vector<TVornRunLog*>& logs) const {
  std::vector<TSpot> chain;
  std::vector<const char*> braces;
  BlocksAround(site.Text, site.At, braces);
  for (const char* brace : braces)
    chain.push_back({site.Text, brace});
  // The texts a frame's code may have been cut from: the scripts of the
  // host's runs.
  auto scriptHolding = [&](const char* at) -> std::string_view {
    for (const TVornRunLog* log : logs)
      if (log->Holds(at)) return log->script_;
    return {};
  };
  // A run a host word asked for: its script, if it ran one (a call of code
  // has none: its code's runs are the frames).
  auto addScript = [&](const TVornRunLog& nested) {
    if (!nested.script_.empty()) chain.push_back({nested.script_, nested.script_.data(), &nested});
  };
  const TVornFrameStack& frames = runtime_->Frames;
  size_t log = 0;
  for (size_t i = frames.size(); i-- > 0 && chain.size() < kChainLength;) {
    for (; log + 1 < logs.size() && i < logs[log]->frameBase_; ++log)
      addScript(*logs[log]);
    const TVornFrame& frame = frames[i];
    // A loop's own frames hold its texts; the pass in progress has a frame
    // of its own above them.
    if (frame.Kind == TVornFrame::Loop || frame.Kind == TVornFrame::LoopBody) continue;
    std::string_view code = frame.Code.View();
    std::string_view script = code.empty() ? std::string_view() : scriptHolding(code.data());
    // A block cut from a script is placed at its open brace.
    if (script.empty())
      chain.push_back({code, code.data()});
    else
      chain.push_back({script, code.data() - 1});
  }
  for (; log + 1 < logs.size(); ++log)
    addScript(*logs[log]);
  if (chain.size() > kChainLength) chain.resize(kChainLength);
  return chain;
}

void TVornRunLog::Site(std::string_view text, const char* at) {
  if (!open_ || open_->HasSite) return;
  const std::vector<TVornRunLog*> logs = Hearing();
  const TSpot site{text, at};
  std::vector<TSpot> chain;
  // Traced for the errors kept in full, and for every error an observer
  // hears of.
  bool traced = Errors.size() < kKept || root_->Errors.size() < kKept || root_->observer_;
  if (runtime_ && traced) chain = RunsAround(site, logs);
  for (size_t self = 0; self < logs.size(); ++self)
    logs[self]->PlaceOpen(site, chain, logs, self);
}

void TVornRunLog::PlaceOpen(const TSpot& site, const std::vector<TSpot>& chain,
                            const std::vector<TVornRunLog*>& logs, size_t self) {
  if (!open_ || open_->HasSite) return;
  TVornErrorRecord& record = *open_;
  record.HasSite = true;
  TVornRunPlace place = Resolve(site, logs, self);
  record.InScript = place.InScript;
  record.Offset = place.Offset;
  record.Code = std::move(place.Code);
  record.Name = std::move(place.Name);
  // The runs within this log's run: up to its own script, where the chain
  // goes on outside it.
  record.Chain.clear();
  for (const TSpot& spot : chain) {
    if (spot.Script == this) break;
    record.Chain.push_back(Resolve(spot, logs, self));
  }
  if (observer_) {
    told_ = true;
    observer_(context_, record);
  }
}

void TVornRunLog::Close() {
  if (!open_) return;
  if (observer_ && !told_) observer_(context_, *open_);
  ++Count;
  bool ends = open_->Depth <= depth_;
  // A stop for memory is filed where little may be left: the record is
  // kept as what ended the run even when no copy of it can be made.
  try {
    if (Errors.capacity() == 0) Errors.reserve(kKept);
    if (Errors.size() < kKept) Errors.push_back(*open_);
  } catch (const std::bad_alloc&) {
  }
  if (Stops(open_->Message))
    Stop = std::move(*open_);
  else if (ends)
    Ending = std::move(*open_);
  open_.reset();
}

} // namespace vorn
