// TVornSoftExtended: the x86-64 80-bit extended type, computed in software.
//
// Floating words compute in extended precision (a 64-bit significand) and
// round once more to single. Where long double is not that type (it is the
// 128-bit one in WebAssembly, and the double on some systems), its results
// differ from the native ones where rounding to 64 bits makes or breaks a tie
// at single precision. This type gives the native results bit for bit: every
// operation rounds its exact result to nearest, ties to even, at 64 bits, with
// the x87 unit's rules for infinities, zeros and NaNs; conversions to single
// and double round once more, as the native conversions do.
#pragma once

#include <cstdint>

namespace vorn {

class TVornSoftExtended {
public:
  // Positive zero.
  constexpr TVornSoftExtended() noexcept = default;
  // Exact, as the native conversions to long double are.
  TVornSoftExtended(double value) noexcept;
  TVornSoftExtended(int32_t value) noexcept;

  friend TVornSoftExtended operator+(const TVornSoftExtended& x, const TVornSoftExtended& y);
  friend TVornSoftExtended operator-(const TVornSoftExtended& x, const TVornSoftExtended& y);
  friend TVornSoftExtended operator*(const TVornSoftExtended& x, const TVornSoftExtended& y);
  friend TVornSoftExtended operator/(const TVornSoftExtended& x, const TVornSoftExtended& y);

  // Ordered comparisons; a NaN orders with nothing, and zeros are equal
  // whatever their signs.
  friend bool operator<(const TVornSoftExtended& x, const TVornSoftExtended& y) {
    return Order(x, y) < 0;
  }
  friend bool operator<=(const TVornSoftExtended& x, const TVornSoftExtended& y) {
    int order = Order(x, y);
    return order < 0 || order == 0;
  }
  friend bool operator>(const TVornSoftExtended& x, const TVornSoftExtended& y) {
    return Order(x, y) == 1;
  }
  friend bool operator>=(const TVornSoftExtended& x, const TVornSoftExtended& y) {
    int order = Order(x, y);
    return order == 1 || order == 0;
  }

  // Rounded to nearest, ties to even, with the target's subnormals and its
  // overflow to infinity; a NaN keeps its sign and the top of its payload.
  float ToSingle() const noexcept;
  double ToDouble() const noexcept;
  explicit operator double() const noexcept { return ToDouble(); }

  bool IsNan() const noexcept { return class_ == kNan; }

private:
  enum TClass : uint8_t { kZero, kFinite, kInfinite, kNan };

  // -1, 0 or 1 as x is less than, equal to or greater than y; 2 when either
  // is a NaN.
  static int Order(const TVornSoftExtended& x, const TVornSoftExtended& y) noexcept;
  friend struct TSoftExtendedMath;

  // A finite value is significand * 2^(exponent - 63), the significand's top
  // bit set. A NaN keeps its significand as the x87 unit does (top bit and
  // quiet bit set, then the payload).
  uint64_t significand_ = 0;
  int32_t exponent_ = 0;
  TClass class_ = kZero;
  bool negative_ = false;
};

// The single rounding of every floating result (the native one takes a
// long double).
inline float RoundToSingle(const TVornSoftExtended& value) noexcept {
  return value.ToSingle();
}

} // namespace vorn
