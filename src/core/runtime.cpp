// Runtime state and the ways a script stops early.
#include "core/runtime.hpp"

#include "core/messages.hpp"

namespace vorn {

TVornRuntime::TVornRuntime() = default;

TVornRuntime::TVornRuntime(TVornOutput::Sink sink) : Output(std::move(sink)) {}

void TVornRuntime::StopForNesting() {
  if (stopping_) return;
  stopping_ = true;
  WriteMessage(Output, TVornMessage::NestingTooDeep);
}

void TVornRuntime::StopForMemory() {
  if (stopping_) return;
  stopping_ = true;
  WriteMessage(Output, TVornMessage::OutOfMemory);
}

} // namespace vorn
