// Reading numbers from text and writing them as text.
//
// Every rule here is fixed by the language, not by the C library: no locale is
// consulted, integers wrap modulo 2^32, and floating text is read correctly
// rounded and written in a six-digit general format.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace vorn {

// Leading decimal integer of a text, wrapping modulo 2^32; 0 when none.
int32_t ReadInt(std::string_view text) noexcept;
// Leading decimal floating number of a text, correctly rounded to double.
// "INF" and "NAN" count only after a sign; no digits give 0.0.
double ReadFloat(std::string_view text) noexcept;
// Truncation toward zero through a signed 64-bit integer; NaN, the
// infinities and magnitudes of 2^63 or more give 0.
int32_t TruncateToInt(double value) noexcept;
// One rounding to single precision, to nearest with ties to even; magnitudes
// at or beyond the halfway point above the largest single become infinite.
float RoundToSingle(long double value) noexcept;
// The same for a double that is no NaN, inline.
inline float RoundToSingle(double value) noexcept {
  // Halfway between the largest single and 2^128: from here on, rounding to
  // nearest gives infinity (converting such a double is not defined).
  constexpr double kOverflow = 340282356779733661637539395458142568448.0;
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// Room for the longest text either writer makes.
constexpr int kNumberTextSize = 32;
// Decimal text of an integer; returns the length written to `out`.
int WriteInt(int32_t value, char* out) noexcept;
// Six-digit general text of a double ("inf", "nan", no sign on zero).
int WriteFloat(double value, char* out) noexcept;

} // namespace vorn
