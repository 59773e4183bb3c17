// Number reading and writing without locale or C library formatting state.
#include "core/numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace vorn {

namespace {

bool IsSpace(unsigned char byte) {
  return byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
}
bool IsDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

size_t SkipSpace(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(static_cast<unsigned char>(text[i])))
    ++i;
  return i;
}

// Beyond any digit count a text can have, and any exponent that matters.
constexpr int64_t kExponentCap = 1'000'000'000'000'000;

// The decimal exponent of a number's leading significant digit (plus one),
// used only to tell an overflow from an underflow. Digit counts are exact;
// the written exponent saturates far beyond the double range.
[[maybe_unused]] int64_t LeadingExponent(std::string_view number) {
  int64_t exponent = 0;
  bool seenPoint = false, seenSignificant = false;
  size_t i = 0;
  for (; i < number.size() && (IsDigit(number[i]) || number[i] == '.'); ++i) {
    if (number[i] == '.') {
      seenPoint = true;
    } else if (number[i] != '0' || seenSignificant) {
      if (!seenSignificant && seenPoint) ++exponent; // the digit itself
      seenSignificant = true;
      if (!seenPoint) ++exponent;
    } else if (seenPoint) {
      --exponent;
    }
  }
  if (i < number.size()) { // exponent part
    ++i;
    bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
    int64_t value = 0;
    for (; i < number.size(); ++i)
      if (value < kExponentCap) value = value * 10 + (number[i] - '0');
    exponent += negative ? -value : value;
  }
  return exponent;
}

// The C++ library's floating conversions where it has them. Without them
// (the WebAssembly build's library) the C library's take their place: both
// round correctly, and the text handed over is only digits, a point and an
// exponent, which no locale reads differently.
#if defined(__cpp_lib_to_chars)
double ParseFloat(std::string_view number) {
  double value = 0.0;
  auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range)
    return LeadingExponent(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return result.ec == std::errc() ? value : 0.0;
}

int FormatGeneral(double value, char* out) {
  auto result = std::to_chars(out, out + kNumberTextSize, value, std::chars_format::general, 6);
  return static_cast<int>(result.ptr - out);
}
#else
double ParseFloat(std::string_view number) {
  // Past the range strtod gives an infinity or zero, as wanted.
  std::string terminated(number);
  return std::strtod(terminated.c_str(), nullptr);
}

int FormatGeneral(double value, char* out) {
  return std::snprintf(out, kNumberTextSize, "%.6g", value);
}
#endif

} // namespace

int32_t ReadInt(std::string_view text) noexcept {
  size_t i = SkipSpace(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i)
    value = value * 10u + uint32_t(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

double ReadFloat(std::string_view text) noexcept {
  size_t i = SkipSpace(text);
  bool negative = false, signedText = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    signedText = true;
    negative = text[i++] == '-';
  }
  double sign = negative ? -1.0 : 1.0;
  std::string_view rest = text.substr(i);
  if (signedText && rest.substr(0, 3) == "INF")
    return std::copysign(std::numeric_limits<double>::infinity(), sign);
  if (signedText && rest.substr(0, 3) == "NAN")
    return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);

  // Find the extent of: digits, at most one ".", digits, then an exponent
  // that counts only when it has a digit.
  size_t end = 0, digits = 0;
  while (end < rest.size() && IsDigit(rest[end]))
    ++end, ++digits;
  if (end < rest.size() && rest[end] == '.') {
    ++end;
    while (end < rest.size() && IsDigit(rest[end]))
      ++end, ++digits;
  }
  if (digits == 0) return 0.0;
  if (end < rest.size() && (rest[end] == 'e' || rest[end] == 'E')) {
    size_t e = end + 1;
    if (e < rest.size() && (rest[e] == '+' || rest[e] == '-')) ++e;
    if (e < rest.size() && IsDigit(rest[e])) {
      while (e < rest.size() && IsDigit(rest[e]))
        ++e;
      end = e;
    }
  }
  double value = ParseFloat(rest.substr(0, end));
  return negative ? -value : value;
}

int32_t TruncateToInt(double value) noexcept {
  // NaN fails the comparison and lands here too.
  if (!(std::fabs(value) < 9223372036854775808.0)) return 0;
  auto wide = static_cast<int64_t>(value);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

float RoundToSingle(long double value) noexcept {
  // Halfway between the largest single and 2^128: from here on, rounding to
  // nearest gives infinity. Below it the conversion rounds once, exactly.
  constexpr long double kOverflow = 340282356779733661637539395458142568448.0L;
  if (std::isnan(value)) return static_cast<float>(value);
  if (std::fabs(value) >= kOverflow)
    return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(value));
  return static_cast<float>(value);
}

int WriteInt(int32_t value, char* out) noexcept {
  auto result = std::to_chars(out, out + kNumberTextSize, value);
  return static_cast<int>(result.ptr - out);
}

int WriteFloat(double value, char* out) noexcept {
  if (value == 0.0) {
    out[0] = '0';
    return 1;
  }
  if (std::isnan(value)) {
    // The sign of a NaN is kept; its payload is not shown.
    int n = 0;
    if (std::signbit(value)) out[n++] = '-';
    out[n++] = 'n', out[n++] = 'a', out[n++] = 'n';
    return n;
  }
  return FormatGeneral(value, out);
}

} // namespace vorn
