// The places of a run's errors, as lines for the page.
#include "web/error_sites.hpp"

#include "core/messages.hpp"

#include <new>

namespace vorn {

TPageErrorSites::TPageErrorSites(TVornRunLog& log) {
  log.Observe(&TPageErrorSites::Tell, this);
}

void TPageErrorSites::Tell(void* context, const TVornErrorRecord& record) {
  static_cast<TPageErrorSites*>(context)->Add(record);
}

void TPageErrorSites::Add(const TVornErrorRecord& record) {
  if (told_ == kMostErrors) return;
  ++told_;
  // Told while the script runs, where memory may have run out. The lines
  // stop at an error that cannot be kept, so that each line still belongs
  // to the error message of its number; the run goes on.
  try {
    std::string line;
    if (record.HasSite && record.InScript) line = std::to_string(record.Offset);
    line += '\t';
    line += MessageLine(record.Message, record.Detail);
    line += '\n';
    lines_ += line;
  } catch (const std::bad_alloc&) {
    told_ = kMostErrors;
  }
}

} // namespace vorn
