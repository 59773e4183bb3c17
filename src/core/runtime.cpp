// Runtime state and the ways a script stops early.
#include "core/runtime.hpp"

#include "core/messages.hpp"
#include "core/run_log.hpp"

namespace vorn {

TVornRuntime::TVornRuntime() = default;

TVornRuntime::TVornRuntime(TVornOutput::Sink sink) : Output(std::move(sink)) {}

// A stop is reported from where memory may have run out: the log, which
// has room for its first records, keeps what it can.
void TVornRuntime::LogStop(TVornMessage message) noexcept {
  if (!Log) return;
  try {
    Log->Add(message, {}, Depth);
  } catch (...) {
  }
}

void TVornRuntime::StopForNesting() {
  if (!StopBecause(TVornStop::Nesting)) return;
  if (MessagesToOutput) WriteMessage(Output, TVornMessage::NestingTooDeep);
  LogStop(TVornMessage::NestingTooDeep);
}

void TVornRuntime::StopForMemory() {
  if (!StopBecause(TVornStop::Memory)) return;
  if (MessagesToOutput) WriteMessage(Output, TVornMessage::OutOfMemory);
  LogStop(TVornMessage::OutOfMemory);
}

void TVornRuntime::ReportError(TVornMessage message, std::string_view detail) {
  if (MessagesToOutput) WriteMessage(Output, message, detail);
  if (Log) Log->Add(message, detail, Depth);
}

void TVornRuntime::ReportSite(std::string_view text, const char* at) {
  if (Log) Log->Site(text, at);
}

} // namespace vorn
