// Message texts, byte for byte as scripts and their users see them.
#include "core/messages.hpp"

#include "core/output.hpp"

#include <string>

namespace vorn {

namespace {

// Every message line, handed piece by piece to `write`.
template <class Write> void Compose(Write&& write, TVornMessage message, std::string_view detail) {
  // Each enumerator has its own returning case; one added without a case would write nothing. Only
  // TokenError, CannotOpenFile and HostError use the detail, and the rest ignore it.
  switch (message) {
  case TVornMessage::TokenError:
    write("TokenError: ");
    write(detail);
    write("\n");
    return;
  case TVornMessage::DivideByZero: write("MathError: Devide by zero\n"); return;
  case TVornMessage::NestingTooDeep: write("StackError: nesting too deep\n"); return;
  case TVornMessage::OutOfMemory: write("MemoryError: out of memory\n"); return;
  case TVornMessage::CannotOpenFile:
    write("Error: Can't open file '");
    write(detail);
    write("'.\n");
    return;
  case TVornMessage::HostError:
    write("HostError: ");
    write(detail);
    write("\n");
    return;
  }
}

} // namespace

// Pieces go to the output one at a time, so reporting OutOfMemory builds no string here.
void WriteMessage(TVornOutput& output, TVornMessage message, std::string_view detail) {
  Compose([&output](std::string_view piece) { output.Write(piece); }, message, detail);
}

std::string MessageLine(TVornMessage message, std::string_view detail) {
  std::string line;
  Compose([&line](std::string_view piece) { line.append(piece); }, message, detail);
  // Drops just the one line feed that ends the message: HostError with detail "a\n" still gives
  // "HostError: a\n".
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

} // namespace vorn
