// Places of errors, and the runs around them.
#include "kit/error_places.hpp"

#include "kit/blocks_around.hpp"
#include "kit/value_text.hpp"

#include "core/messages.hpp"

#include <algorithm>
#include <functional>

namespace vorn::kit {

TKitErrorPlaces::TKitErrorPlaces(TVornRuntime& runtime, std::string_view script, std::string name,
                                 TWrite write)
    : runtime_(runtime), script_(script), name_(std::move(name)), write_(std::move(write)),
      lines_(script), log_(script, runtime.Depth), outer_(runtime.Log) {
  log_.Observe(&TKitErrorPlaces::Tell, this);
  runtime_.Log = &log_;
}

TKitErrorPlaces::~TKitErrorPlaces() {
  runtime_.Log = outer_;
}

void TKitErrorPlaces::Finish() {
  log_.Close();
}

void TKitErrorPlaces::Tell(void* context, const TVornErrorRecord& record) {
  static_cast<TKitErrorPlaces*>(context)->Write(record);
}

std::string TKitErrorPlaces::Place(size_t offset) const {
  TKitPlace place = lines_.PlaceOf(offset);
  return name_ + ":" + std::to_string(place.Line) + ":" + std::to_string(place.Column);
}

const std::vector<size_t>& TKitErrorPlaces::BlocksAroundCached(size_t offset, size_t from,
                                                               size_t to) {
  auto found = blocks_.find(offset);
  if (found != blocks_.end()) return found->second;
  return blocks_.emplace(offset, BlocksAround(script_, offset, from, to)).first->second;
}

// The runs around the error, innermost first: the blocks of the script
// around its place, up to the text of the innermost run entered with a
// frame (runs compiled in place and runs of conversions are those blocks),
// then the run of every frame. The depth of the run the error ended says
// how many there are; those that cannot be named are counted.
std::vector<std::string> TKitErrorPlaces::RunsAround(const TVornErrorRecord& record) {
  std::less<const char*> before;
  auto inScript = [&](std::string_view code) {
    return !script_.empty() && !before(code.data(), script_.data()) &&
           !before(script_.data() + script_.size(), code.data() + code.size());
  };
  // Only the innermost runs are named: a stop for nesting too deep has a
  // million frames beneath it.
  std::vector<std::string_view> frames;
  for (size_t i = runtime_.Frames.size(); i-- > 0 && frames.size() < kShownRuns;) {
    const TVornFrame& frame = runtime_.Frames[i];
    if (frame.Kind == TVornFrame::Loop || frame.Kind == TVornFrame::LoopBody) continue;
    frames.push_back(frame.Code.View());
  }
  std::vector<std::string> runs;
  if (record.InScript) {
    size_t from = 0;
    size_t to = script_.size();
    if (!frames.empty() && inScript(frames.front())) {
      const auto begin = static_cast<size_t>(frames.front().data() - script_.data());
      if (record.Offset >= begin && record.Offset < begin + frames.front().size()) {
        from = begin;
        to = begin + frames.front().size();
      }
    }
    for (size_t brace : BlocksAroundCached(record.Offset, from, to))
      runs.push_back(Place(brace) + ": note: inside the run of the block that starts here");
  }
  for (std::string_view code : frames) {
    if (inScript(code) && code.data() > script_.data()) {
      const auto opening = static_cast<size_t>(code.data() - script_.data()) - 1;
      runs.push_back(Place(opening) + ": note: inside the run of the " +
                     (script_[opening] == '{' ? "block" : "string") + " that starts here");
    } else {
      runs.push_back(name_ + ": note: inside the run of code made while the script ran: " +
                     ShowString(code, 40));
    }
  }
  runs.resize(std::min({runs.size(), record.Depth, kShownRuns}));
  return runs;
}

void TKitErrorPlaces::Write(const TVornErrorRecord& record) {
  std::string lines;
  const std::string message = MessageLine(record.Message, record.Detail);
  if (record.HasSite && record.InScript) {
    lines = Place(record.Offset) + ": " + message + "\n";
  } else {
    lines = name_ + ": " + message + "\n";
    if (record.HasSite) {
      TKitLines code(record.Code);
      TKitPlace place = code.PlaceOf(record.Offset);
      lines += name_ + ": note: at " + std::to_string(place.Line) + ":" +
               std::to_string(place.Column) +
               " of code made while the script ran: " + ShowString(record.Code, 40) + "\n";
    }
  }
  // A stop has no site, but the runs it ends are still there.
  const bool stop =
      record.Message == TVornMessage::NestingTooDeep || record.Message == TVornMessage::OutOfMemory;
  if (record.HasSite || stop) {
    std::vector<std::string> runs = RunsAround(record);
    const size_t shown = runs.size();
    for (const std::string& run : runs)
      lines += run + "\n";
    if (record.Depth > shown)
      lines += name_ + ": note: ... and " + std::to_string(record.Depth - shown) +
               (record.Depth - shown == 1 ? " more nested run\n" : " more nested runs\n");
  }
  write_(lines);
}

} // namespace vorn::kit
