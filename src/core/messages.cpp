// Message texts, byte for byte as scripts and their users see them.
#include "core/messages.hpp"

#include "core/output.hpp"

namespace vorn {

void WriteMessage(TVornOutput& output, TVornMessage message, std::string_view detail) {
  switch (message) {
  case TVornMessage::TokenError:
    output.Write("TokenError: ");
    output.Write(detail);
    output.Write("\n");
    return;
  case TVornMessage::DivideByZero: output.Write("MathError: Devide by zero\n"); return;
  case TVornMessage::NestingTooDeep: output.Write("StackError: nesting too deep\n"); return;
  case TVornMessage::OutOfMemory: output.Write("MemoryError: out of memory\n"); return;
  case TVornMessage::CannotOpenFile:
    output.Write("Error: Can't open file '");
    output.Write(detail);
    output.Write("'.\n");
    return;
  }
}

} // namespace vorn
