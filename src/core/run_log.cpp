// Recording errors for a host's run.
#include "core/run_log.hpp"

#include <functional>
#include <utility>

namespace vorn {

void TVornRunLog::Add(TVornMessage message, std::string_view detail, size_t depth) {
  Close();
  open_.emplace();
  open_->Message = message;
  open_->Detail = std::string(detail);
  open_->Depth = depth;
  told_ = false;
  // A stop is given no site: the observer hears of it at once, while the
  // runs it ends are still there to be seen.
  if (observer_ &&
      (message == TVornMessage::NestingTooDeep || message == TVornMessage::OutOfMemory)) {
    told_ = true;
    observer_(context_, *open_);
  }
}

void TVornRunLog::Site(std::string_view text, const char* at) {
  if (!open_ || open_->HasSite) return;
  TVornErrorRecord& record = *open_;
  record.HasSite = true;
  // Pointers into different texts are compared through std::less, which
  // orders all pointers.
  std::less<const char*> before;
  if (!script_.empty() && !before(at, script_.data()) &&
      before(at, script_.data() + script_.size())) {
    record.InScript = true;
    record.Offset = static_cast<size_t>(at - script_.data());
  } else {
    record.Offset = static_cast<size_t>(at - text.data());
    record.Code = std::string(text.substr(0, kCodeBytes));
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
  if (Errors.size() < kKept) Errors.push_back(*open_);
  bool stops =
      open_->Message == TVornMessage::NestingTooDeep || open_->Message == TVornMessage::OutOfMemory;
  if (stops)
    Stop = std::move(*open_);
  else if (open_->Depth <= depth_)
    Ending = std::move(*open_);
  open_.reset();
}

} // namespace vorn
