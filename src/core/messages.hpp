// The messages the system writes, and the one function that writes them.
//
// Every message goes to the same output stream as the script's own output,
// in order, and nothing is written anywhere else.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

class TVornOutput;

enum class TVornMessage {
  // A string literal whose last byte is a backslash cannot be completed.
  TokenError,
  // An integer division by zero ends the innermost run.
  DivideByZero,
  // Nesting past the bound stops the runtime.
  NestingTooDeep,
  // Memory ran out: the runtime stops.
  OutOfMemory,
  // The script file named on the command line could not be opened.
  CannotOpenFile,
  // A word an embedding host defined ended the innermost run; the detail
  // names the word and says why.
  HostError,
};

// The tokenizer's one error, reported after "TokenError: ".
inline constexpr std::string_view kUnterminatedEscape = "end of string was not found";

// Writes the message's line; `detail` fills the messages that carry one (the
// token error's text, the file's name).
void WriteMessage(TVornOutput& output, TVornMessage message, std::string_view detail = {});

// The same line as text, without its line feed, for hosts that are told
// about errors beside the output.
std::string MessageLine(TVornMessage message, std::string_view detail = {});

} // namespace vorn
