/*
 * Converts between raw bytes and their escaped text form, and adds carriage returns before line
 * feeds. Decoding hands each backslash to a helper that moves the shared index past the escape,
 * and one bad escape discards the whole result.
 */
#include "escapes.hpp"

#include <cstdio>

namespace script_tests {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the escape whose letter is at text[i]; advances i past it.
std::optional<char> DecodeOneEscape(std::string_view text, size_t& i) {
  switch (text[i++]) {
  case 'n': return '\n';
  case 'r': return '\r';
  case 't': return '\t';
  case '\\': return '\\';
  case 'x': {
    // Here i is just past the x, and both digits must exist before they are read: "\x4" at the end
    // of the text is refused.
    if (i + 2 > text.size()) return std::nullopt;
    int high = HexDigitValue(text[i]);
    int low = HexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    i += 2;
    return static_cast<char>(high * 16 + low);
  }
  default: return std::nullopt;
  }
}

} // namespace

std::optional<std::string> DecodeEscapes(std::string_view text) {
  std::string bytes;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i++];
    if (c != '\\') {
      bytes += c;
      continue;
    }
    if (i == text.size()) return std::nullopt;
    std::optional<char> decoded = DecodeOneEscape(text, i);
    if (!decoded) return std::nullopt;
    bytes += *decoded;
  }
  return bytes;
}

std::string EscapeForDisplay(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    // As a signed char, a byte such as 0xE9 would be negative, pass the test below 0x20 and print
    // with extra F digits.
    auto byte = static_cast<unsigned char>(c);
    if (c == '\n')
      shown += "\\n";
    else if (c == '\r')
      shown += "\\r";
    else if (c == '\t')
      shown += "\\t";
    else if (c == '\\')
      shown += "\\\\";
    else if (byte < 0x20 || byte >= 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      shown += hex;
    } else
      shown += c;
  }
  return shown;
}

std::string ExpandLineFeeds(std::string_view text) {
  std::string expanded;
  for (char c : text) {
    // A carriage return already present is kept, so CR LF in the input becomes CR CR LF.
    if (c == '\n') expanded += '\r';
    expanded += c;
  }
  return expanded;
}

} // namespace script_tests
