// Batching, capping and marking the output of a run in the playground.
#include "web/page_output.hpp"

#include "core/messages.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <new>

namespace vorn {

namespace {

// Bytes of one batch at most: a script that writes fast sends large
// batches, and each costs the page about a millisecond.
constexpr size_t kBatchBytes = 256 * 1024;
// Marks of one batch at most (a script that writes nothing but errors).
constexpr size_t kBatchMarks = 4096;
// Batches that may go one right after the other (the lines of a short
// table written at once show before a long computation that follows), and
// the time in which one more may go: at most two a frame while the output
// floods. A batch costs the page a few microseconds when it is small.
constexpr double kBurstBatches = 32;
constexpr double kBatchMilliseconds = 8;

// The worker's Module.onBatch posts a batch to the page: the bytes (as the
// script wrote them, line feeds as CR LF), its error marks, and the totals of
// the run so far.
EM_JS(void, PostBatch,
      (const char* bytes, size_t length, const uint32_t* marks, size_t markCount, double written,
       double lines, double errors),
      {
        Module.onBatch(HEAPU8.slice(bytes, bytes + length),
                       HEAPU32.slice(marks >> 2, (marks >> 2) + markCount), written, lines, errors);
      });

// Milliseconds of the wall clock. It is read at every line a script writes,
// and a browser's performance.now() costs a worker about four times as much
// as Date.now() (260 ns against 70: as much as writing the line). A clock
// set back is taken for time gone by (see Due).
EM_JS(double, WallClock, (), { return Date.now(); });

} // namespace

TPageOutput::TPageOutput(TVornRunLog& log)
    : log_(log), tokens_(kBurstBatches), refilledAt_(WallClock()) {
  batch_.reserve(kBatchBytes);
  marks_.reserve(2 * kBatchMarks);
}

bool TPageOutput::Take(std::string_view bytes) {
  NoteErrors();
  lastStart_ = written_;
  Keep(bytes);
  written_ += bytes.size();
  lines_ += static_cast<uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  if (Due(WallClock())) Send();
  return true;
}

void TPageOutput::Finish() {
  NoteErrors();
  Send();
}

// The runtime writes an error's message and then reports the error to the
// log, before it writes anything else: so an error the log learnt of since
// the last call ended that call's bytes. Closing the log's record now keeps
// the record whole (its place in the code is given right after the report).
void TPageOutput::NoteErrors() {
  try {
    log_.Close();
  } catch (const std::bad_alloc&) {
    // The record could not be kept; it still counts below.
  }
  if (log_.Count == logged_) return;
  errors_ += log_.Count - logged_;
  logged_ = log_.Count;
  if (log_.Errors.empty()) return;
  const TVornErrorRecord& record = log_.Errors.back();
  uint64_t length = 0;
  try {
    length = MessageLine(record.Message, record.Detail).size() + 2; // and CR LF
  } catch (const std::bad_alloc&) {
  }
  log_.Errors.clear();
  if (length == 0 || written_ > kShownBytes) return;
  if (marks_.size() >= 2 * kBatchMarks) Send();
  marks_.push_back(
      static_cast<uint32_t>(std::max(lastStart_, written_ - std::min(length, written_))));
  marks_.push_back(static_cast<uint32_t>(written_));
}

void TPageOutput::Keep(std::string_view bytes) {
  if (written_ >= kKeptBytes) return;
  bytes =
      bytes.substr(0, static_cast<size_t>(std::min<uint64_t>(bytes.size(), kKeptBytes - written_)));
  while (!bytes.empty()) {
    if (batch_.size() == kBatchBytes) Send();
    size_t part = std::min(bytes.size(), kBatchBytes - batch_.size());
    batch_.append(bytes.data(), part);
    bytes.remove_prefix(part);
  }
}

bool TPageOutput::Due(double now) {
  double gone = now >= refilledAt_ ? now - refilledAt_ : kBatchMilliseconds;
  tokens_ = std::min(kBurstBatches, tokens_ + gone / kBatchMilliseconds);
  refilledAt_ = now;
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

void TPageOutput::Send() {
  PostBatch(batch_.data(), batch_.size(), marks_.data(), marks_.size(), double(written_),
            double(lines_), double(errors_));
  batch_.clear();
  marks_.clear();
}

} // namespace vorn
