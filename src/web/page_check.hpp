// vornkit's checker for the playground's editor: the diagnostics of a text,
// laid out as a table of numbers and a text of messages, which the page's
// checking worker reads straight from the module's memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The fields of one diagnostic in TPageCheck::Rows, in this order. Offsets
// count bytes of the text as given; lines and columns are the checker's
// (1-based, columns in bytes); the check is its index in kit::kAllChecks.
enum TPageCheckField : uint32_t {
  kBeginOffset,
  kEndOffset,
  kLine,
  kColumn,
  kEndLine,
  kEndColumn,
  kIsWarning,
  kCheckIndex,
  kMessageStart, // in TPageCheck::Messages
  kMessageLength,
  kPageCheckFields
};

struct TPageCheck {
  std::vector<uint32_t> Rows; // kPageCheckFields numbers a diagnostic
  std::string Messages;       // every diagnostic's message, one after the other
};

// The checker's diagnostics of `text`, in the order of their places.
TPageCheck CheckForPage(std::string_view text);

// The names of the checks ("open-string", ...), one per line, in the order
// of their indices.
std::string CheckNames();

} // namespace vorn
