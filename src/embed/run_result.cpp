// Structured results of runs.
#include "embed/run_result.hpp"

#include "core/messages.hpp"

#include <algorithm>

namespace vorn {

const char* EndingName(Ending ending) noexcept {
  switch (ending) {
  case Ending::Finished: return "Finished";
  case Ending::TokenError: return "TokenError";
  case Ending::DivideByZero: return "DivideByZero";
  case Ending::HostError: return "HostError";
  case Ending::NestingTooDeep: return "NestingTooDeep";
  case Ending::OutOfMemory: return "OutOfMemory";
  case Ending::Interrupted: return "Interrupted";
  case Ending::BudgetSpent: return "BudgetSpent";
  case Ending::NotDefined: return "NotDefined";
  }
  // Reached only by a value outside the enumeration, such as one cast from an integer.
  return "Unknown";
}

namespace embed {

namespace {

Ending EndingOf(TVornMessage message) {
  switch (message) {
  case TVornMessage::TokenError: return Ending::TokenError;
  case TVornMessage::DivideByZero: return Ending::DivideByZero;
  case TVornMessage::NestingTooDeep: return Ending::NestingTooDeep;
  case TVornMessage::OutOfMemory: return Ending::OutOfMemory;
  case TVornMessage::HostError: return Ending::HostError;
  // This message names no ending of its own, so it falls through to Finished.
  case TVornMessage::CannotOpenFile: break;
  }
  return Ending::Finished;
}

Ending EndingOf(TVornStop stop) {
  switch (stop) {
  case TVornStop::Nesting: return Ending::NestingTooDeep;
  case TVornStop::Memory: return Ending::OutOfMemory;
  case TVornStop::Interrupt: return Ending::Interrupted;
  case TVornStop::Budget: return Ending::BudgetSpent;
  case TVornStop::None: break;
  }
  return Ending::Finished;
}

// Line and column (1-based, in bytes) of `offset` in `text`; 0 and 0 when
// the offset lies beyond what is known of the text.
void PlaceIn(std::string_view text, Location& where) {
  // An offset equal to the size is still placed: it is the end of the text, where an error may lie
  // after the last byte.
  if (where.Offset > text.size()) return;
  std::string_view before = text.substr(0, where.Offset);
  where.Line = 1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
  size_t lineStart = before.rfind('\n');
  where.Column = where.Offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
}

Location LocationOf(const TVornRunPlace& place, std::string_view script, std::string_view name) {
  Location where;
  where.Known = true;
  where.Offset = place.Offset;
  // The host has the script already, so a place in it carries just the name; a place in other code
  // carries that code too, as the host may never have seen it.
  if (place.InScript) {
    where.Text = std::string(name);
    PlaceIn(script, where);
  } else {
    where.Text = place.Name.empty() ? "block" : place.Name;
    where.Code = place.Code;
    PlaceIn(where.Code, where);
  }
  return where;
}

} // namespace

Error ErrorOf(const TVornErrorRecord& record, std::string_view script, std::string_view name) {
  Error error;
  error.Kind = EndingOf(record.Message);
  error.Message = MessageLine(record.Message, record.Detail);
  // Without a site, Where stays as made and Chain stays empty, so a host should check Known before
  // using the place.
  if (!record.HasSite) return error;
  error.Where =
      LocationOf({record.InScript, record.Offset, record.Code, record.Name}, script, name);
  error.Chain.reserve(record.Chain.size());
  for (const TVornRunPlace& place : record.Chain)
    error.Chain.push_back(LocationOf(place, script, name));
  return error;
}

void FillRunResult(RunResult& result, const TVornRunLog& log, TVornStop stop,
                   std::string_view script, std::string_view name) {
  result.Errors.clear();
  for (const TVornErrorRecord& record : log.Errors)
    result.Errors.push_back(ErrorOf(record, script, name));
  result.ErrorCount = log.Count;
  result.Reason = Error();
  // The stop is looked at first, so it decides the ending even when the log also recorded an
  // ending error.
  if (stop != TVornStop::None) {
    result.Ended = EndingOf(stop);
    // A stop with a message (nesting, memory) was logged when it happened,
    // unless the runtime had stopped before this run began.
    if (log.Stop) result.Reason = ErrorOf(*log.Stop, script, name);
    // Set after the record is copied, so Reason.Kind and Ended agree whatever message was logged.
    // With no record, as after an interrupt, the kind is all that Reason tells.
    result.Reason.Kind = result.Ended;
  } else if (log.Ending) {
    result.Reason = ErrorOf(*log.Ending, script, name);
    result.Ended = result.Reason.Kind;
  } else {
    // Finished does not mean free of errors: Errors and ErrorCount, filled above, may still hold
    // some that did not end the run.
    result.Ended = Ending::Finished;
  }
}

} // namespace embed

} // namespace vorn
