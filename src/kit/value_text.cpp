// Showing values.
#include "kit/value_text.hpp"
#include "kit/cat.hpp"

#include "core/numbers.hpp"

#include <algorithm>
#include <cstdio>

namespace vorn::kit {

namespace {

constexpr std::string_view kCut = "...";

// Bytes from 128 up pass unchanged, while byte 7 becomes \x07. The byte must be unsigned, or a
// signed char would put the high ones below 32.
void AppendEscaped(std::string& out, unsigned char byte) {
  switch (byte) {
  case '"': out += "\\\""; return;
  case '\\': out += "\\\\"; return;
  case '\n': out += "\\n"; return;
  case '\r': out += "\\r"; return;
  default: break;
  }
  if (byte < 32 || byte == 127) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    out += hex;
    return;
  }
  out.push_back(static_cast<char>(byte));
}

} // namespace

// The length is tested before each byte and counts the opening quote: at a limit of 24, 23 plain
// bytes are shown and a 24th gives way to the dots. An escape is never split, so it may pass the
// limit by up to three bytes.
std::string ShowString(std::string_view bytes, size_t most) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (out.size() >= most) {
      out += kCut;
      break;
    }
    AppendEscaped(out, static_cast<unsigned char>(bytes[i]));
  }
  out.push_back('"');
  return out;
}

std::string ShowBlock(std::string_view source, size_t most) {
  std::string body;
  bool blank = false;
  for (char byte : source) {
    if (static_cast<unsigned char>(byte) <= 32) {
      // Whitespace is only noted, then written before the next other byte, so leading and trailing
      // runs vanish.
      blank = !body.empty();
      continue;
    }
    if (body.size() >= most) {
      body += blank ? " " : "";
      body += kCut;
      blank = false;
      break;
    }
    if (blank) body.push_back(' ');
    blank = false;
    body.push_back(byte);
  }
  return body.empty() ? "{ }" : "{ " + body + " }";
}

std::string ShowValue(const TVornObject& value, size_t most) {
  char number[kNumberTextSize];
  switch (value.Kind) {
  case vkInt: return std::string(number, static_cast<size_t>(WriteInt(value.IntValue, number)));
  case vkFloat: {
    std::string text(number, static_cast<size_t>(WriteFloat(value.FloatValue, number)));
    // A whole number such as 3 becomes 3.0; a point, an exponent or a letter leaves the text
    // alone.
    if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
    return text;
  }
  case vkString: return ShowString(value.Text.View(), most);
  case vkBlock: return ShowBlock(value.Text.View(), most);
  default: return std::string(kNullText);
  }
}

std::string ShowStack(const std::vector<TVornObject>& stack, size_t top, size_t most) {
  std::string out = Cat("<", std::to_string(stack.size()), ">");
  // Ten values with eight wanted start at index 2; the test keeps the unsigned subtraction from
  // wrapping on a shorter stack.
  size_t first = stack.size() > top ? stack.size() - top : 0;
  if (first > 0) out += " ...";
  for (size_t i = first; i < stack.size(); ++i) {
    out.push_back(' ');
    out += ShowValue(stack[i], most);
  }
  return out;
}

} // namespace vorn::kit
