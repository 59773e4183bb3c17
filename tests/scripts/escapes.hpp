// Escapes of the case files: how raw bytes are written in them and how bytes
// are shown in failure reports.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace script_tests {

// Decodes \n, \r, \t, \\ and \xHH; nothing when an escape is unknown or cut
// short, so a typo in a case file is reported instead of tested.
std::optional<std::string> DecodeEscapes(std::string_view text);

// Writes bytes with the same escapes, so that carriage returns, zero bytes
// and bytes from 0x7F up stay visible in a report.
std::string EscapeForDisplay(std::string_view bytes);

// vorn writes every line feed as a carriage return and a line feed; case
// files state the line feeds the script wrote.
std::string ExpandLineFeeds(std::string_view text);

} // namespace script_tests
