// The 80-bit extended type in software: exact results rounded at 64 bits.
#include "core/soft_extended.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vorn {

namespace {

// std::bit_cast, which the WebAssembly build's C++ library lacks.
template <class To, class From> To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// Room for a product of two 64-bit significands, or a sum or quotient with
// the bits below its rounding place.
__extension__ typedef unsigned __int128 TWide;

// A binary format: significant bits, the exponent of the lowest bit of its
// smallest subnormal, and its largest exponent of a leading bit.
struct TFormat {
  int Bits;
  int64_t Lowest;
  int64_t Highest;
};
constexpr TFormat kExtended{64, -16382 - 63, 16383};
constexpr TFormat kDouble{53, -1074, 1023};
constexpr TFormat kSingle{24, -149, 127};

// An exact value rounded to a format: Significand * 2^Low, or an infinity.
struct TRounded {
  uint64_t Significand = 0;
  int64_t Low = 0;
  bool Infinite = false;
};

int HighestBit(TWide wide) {
  auto high = static_cast<uint64_t>(wide >> 64);
  if (high) return 127 - std::countl_zero(high);
  return 63 - std::countl_zero(static_cast<uint64_t>(wide));
}

// Rounds wide * 2^scale (wide not 0) to nearest, ties to even. `sticky` says
// that nonzero bits lie below the lowest bit of `wide`; callers then give at
// least two bits more than the format keeps, so they only break ties.
TRounded Round(TWide wide, int64_t scale, bool sticky, TFormat format) {
  int64_t leading = scale + HighestBit(wide);
  int64_t low = std::max(leading - format.Bits + 1, format.Lowest);
  int64_t shift = low - scale;
  TRounded rounded;
  rounded.Low = low;
  if (shift <= 0) {
    rounded.Significand = static_cast<uint64_t>(wide << -shift);
  } else if (shift >= 128) {
    // Below half the smallest step, but at exactly half (2^127 with
    // nothing below) a tie that goes to the even zero.
    TWide half = TWide(1) << 127;
    rounded.Significand = shift == 128 && (wide > half || (wide == half && sticky)) ? 1 : 0;
  } else {
    TWide rest = wide & ((TWide(1) << shift) - 1);
    TWide half = TWide(1) << (shift - 1);
    rounded.Significand = static_cast<uint64_t>(wide >> shift);
    if (rest > half || (rest == half && (sticky || (rounded.Significand & 1)))) {
      ++rounded.Significand;
      // A carry out of the top bit (at 64 bits, past the word itself).
      if (rounded.Significand == 0 || (format.Bits < 64 && rounded.Significand >> format.Bits)) {
        rounded.Significand = uint64_t(1) << (format.Bits - 1);
        ++rounded.Low;
      }
    }
  }
  if (rounded.Significand != 0 && low + HighestBit(rounded.Significand) > format.Highest)
    rounded.Infinite = true;
  return rounded;
}

// The significand of the x87 unit's default NaN, which invalid operations
// give (with the sign set).
constexpr uint64_t kDefaultNanSignificand = 0xC000'0000'0000'0000;
constexpr uint64_t kQuietBit = uint64_t(1) << 62;
constexpr uint64_t kIntegerBit = uint64_t(1) << 63;

} // namespace

// The operations, with access to the representation.
struct TSoftExtendedMath {
  using T = TVornSoftExtended;

  static T Special(T::TClass kind, bool negative, uint64_t significand = 0) {
    T value;
    value.class_ = kind;
    value.negative_ = negative;
    value.significand_ = significand;
    return value;
  }
  static T DefaultNan() { return Special(T::kNan, true, kDefaultNanSignificand); }

  // A finite value from a rounding at 64 bits.
  static T FromRounded(bool negative, const TRounded& rounded) {
    if (rounded.Infinite) return Special(T::kInfinite, negative);
    if (rounded.Significand == 0) return Special(T::kZero, negative);
    int top = HighestBit(rounded.Significand);
    T value = Special(T::kFinite, negative, rounded.Significand << (63 - top));
    value.exponent_ = static_cast<int32_t>(rounded.Low + top);
    return value;
  }
  static T FromExact(bool negative, TWide wide, int64_t scale, bool sticky) {
    return FromRounded(negative, Round(wide, scale, sticky, kExtended));
  }

  // With a NaN operand the x87 unit gives the NaN with the larger
  // significand, on a tie the positive one; the sign is never changed.
  static T PickNan(const T& x, const T& y) {
    if (x.class_ != T::kNan) return y;
    if (y.class_ != T::kNan) return x;
    if (x.significand_ != y.significand_) return x.significand_ > y.significand_ ? x : y;
    return x.negative_ ? y : x;
  }
  static bool AnyNan(const T& x, const T& y) { return x.class_ == T::kNan || y.class_ == T::kNan; }
  static bool MagnitudeLess(const T& x, const T& y) {
    if (x.exponent_ != y.exponent_) return x.exponent_ < y.exponent_;
    return x.significand_ < y.significand_;
  }

  static T Add(const T& x, const T& y, bool subtract) {
    if (AnyNan(x, y)) return PickNan(x, y);
    bool yNegative = y.negative_ != subtract;
    if (x.class_ == T::kInfinite) {
      if (y.class_ == T::kInfinite && x.negative_ != yNegative) return DefaultNan();
      return x;
    }
    if (y.class_ == T::kInfinite) return Special(T::kInfinite, yNegative);
    if (y.class_ == T::kZero) {
      // Two zeros add to a negative zero only when both are negative.
      if (x.class_ == T::kZero) return Special(T::kZero, x.negative_ && yNegative);
      return x;
    }
    T right = y;
    right.negative_ = yNegative;
    if (x.class_ == T::kZero) return right;
    return AddFinite(x, right);
  }

  static T AddFinite(const T& x, const T& y) {
    bool yLarger = MagnitudeLess(x, y);
    const T& big = yLarger ? y : x;
    const T& small = yLarger ? x : y;
    // The larger significand goes to bits 125..62, room for a carry above
    // and for 62 bits of the smaller one's below it.
    TWide wideBig = TWide(big.significand_) << 62;
    int64_t scale = int64_t(big.exponent_) - 63 - 62;
    int64_t distance = int64_t(big.exponent_) - small.exponent_;
    TWide wideSmall = 0;
    bool sticky = true;
    if (distance < 126) {
      TWide full = TWide(small.significand_) << 62;
      sticky = distance > 0 && (full & ((TWide(1) << distance) - 1)) != 0;
      wideSmall = full >> distance;
    }
    if (big.negative_ == small.negative_)
      return FromExact(big.negative_, wideBig + wideSmall, scale, sticky);
    // Bits of the smaller operand below bit 0 take one whole unit away and
    // leave a part of one, which the sticky flag stands for.
    TWide difference = wideBig - wideSmall - (sticky ? 1 : 0);
    if (difference == 0 && !sticky) return Special(T::kZero, false);
    return FromExact(big.negative_, difference, scale, sticky);
  }

  static T Multiply(const T& x, const T& y) {
    if (AnyNan(x, y)) return PickNan(x, y);
    bool negative = x.negative_ != y.negative_;
    bool infinite = x.class_ == T::kInfinite || y.class_ == T::kInfinite;
    bool zero = x.class_ == T::kZero || y.class_ == T::kZero;
    if (infinite) return zero ? DefaultNan() : Special(T::kInfinite, negative);
    if (zero) return Special(T::kZero, negative);
    TWide product = TWide(x.significand_) * y.significand_;
    return FromExact(negative, product, int64_t(x.exponent_) - 63 + y.exponent_ - 63, false);
  }

  static T Divide(const T& x, const T& y) {
    if (AnyNan(x, y)) return PickNan(x, y);
    bool negative = x.negative_ != y.negative_;
    if (x.class_ == T::kInfinite)
      return y.class_ == T::kInfinite ? DefaultNan() : Special(T::kInfinite, negative);
    if (y.class_ == T::kInfinite) return Special(T::kZero, negative);
    if (x.class_ == T::kZero)
      return y.class_ == T::kZero ? DefaultNan() : Special(T::kZero, negative);
    if (y.class_ == T::kZero) return Special(T::kInfinite, negative);
    // x / y = (2^66 x.significand / y.significand) * 2^(xe - ye - 66): a
    // quotient of 65 or 66 bits, and the remainder tells what lies below.
    TWide remainder = TWide(x.significand_) << 64;
    TWide quotient = remainder / y.significand_;
    remainder %= y.significand_;
    for (int bit = 0; bit < 2; ++bit) {
      remainder <<= 1;
      quotient <<= 1;
      if (remainder >= y.significand_) {
        remainder -= y.significand_;
        quotient |= 1;
      }
    }
    int64_t scale = int64_t(x.exponent_) - y.exponent_ - 66;
    return FromExact(negative, quotient, scale, remainder != 0);
  }
};

TVornSoftExtended::TVornSoftExtended(double value) noexcept {
  uint64_t bits = BitCast<uint64_t>(value);
  negative_ = (bits >> 63) != 0;
  auto field = static_cast<int32_t>((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
  if (field == 0x7FF) {
    class_ = fraction == 0 ? kInfinite : kNan;
    // Loading a NaN makes it quiet.
    if (class_ == kNan) significand_ = kIntegerBit | kQuietBit | (fraction << 11);
    return;
  }
  if (field == 0 && fraction == 0) return;
  class_ = kFinite;
  if (field == 0) { // subnormal: fraction * 2^-1074
    int top = 63 - std::countl_zero(fraction);
    significand_ = fraction << (63 - top);
    exponent_ = -1074 + top;
    return;
  }
  significand_ = (fraction | (uint64_t(1) << 52)) << 11;
  exponent_ = field - 1023;
}

TVornSoftExtended::TVornSoftExtended(int32_t value) noexcept {
  if (value == 0) return;
  class_ = kFinite;
  negative_ = value < 0;
  uint64_t magnitude = negative_ ? uint64_t(0) - uint64_t(int64_t(value)) : uint64_t(value);
  int top = 63 - std::countl_zero(magnitude);
  significand_ = magnitude << (63 - top);
  exponent_ = top;
}

TVornSoftExtended operator+(const TVornSoftExtended& x, const TVornSoftExtended& y) {
  return TSoftExtendedMath::Add(x, y, false);
}
TVornSoftExtended operator-(const TVornSoftExtended& x, const TVornSoftExtended& y) {
  return TSoftExtendedMath::Add(x, y, true);
}
TVornSoftExtended operator*(const TVornSoftExtended& x, const TVornSoftExtended& y) {
  return TSoftExtendedMath::Multiply(x, y);
}
TVornSoftExtended operator/(const TVornSoftExtended& x, const TVornSoftExtended& y) {
  return TSoftExtendedMath::Divide(x, y);
}

int TVornSoftExtended::Order(const TVornSoftExtended& x, const TVornSoftExtended& y) noexcept {
  if (x.class_ == kNan || y.class_ == kNan) return 2;
  if (x.class_ == kZero && y.class_ == kZero) return 0;
  if (x.class_ == kZero) return y.negative_ ? 1 : -1;
  if (y.class_ == kZero) return x.negative_ ? -1 : 1;
  if (x.negative_ != y.negative_) return x.negative_ ? -1 : 1;
  int magnitude = 0;
  if (x.class_ != y.class_) {
    magnitude = x.class_ == kInfinite ? 1 : -1;
  } else if (x.class_ == kFinite) {
    magnitude = TSoftExtendedMath::MagnitudeLess(x, y)   ? -1
                : TSoftExtendedMath::MagnitudeLess(y, x) ? 1
                                                         : 0;
  }
  return x.negative_ ? -magnitude : magnitude;
}

float TVornSoftExtended::ToSingle() const noexcept {
  float sign = negative_ ? -1.0f : 1.0f;
  switch (class_) {
  case kZero: return std::copysign(0.0f, sign);
  case kInfinite: return sign * HUGE_VALF;
  case kNan: {
    // The top 23 bits below the integer bit: the quiet bit and the payload.
    auto bits = static_cast<uint32_t>((negative_ ? 0x8000'0000u : 0u) | 0x7F80'0000u |
                                      ((significand_ >> 40) & 0x7F'FFFFu));
    return BitCast<float>(bits);
  }
  case kFinite: break;
  }
  TRounded rounded = Round(significand_, int64_t(exponent_) - 63, false, kSingle);
  if (rounded.Infinite) return sign * HUGE_VALF;
  // Exact: the rounded value is a single.
  return sign * std::ldexp(static_cast<float>(rounded.Significand), int(rounded.Low));
}

double TVornSoftExtended::ToDouble() const noexcept {
  double sign = negative_ ? -1.0 : 1.0;
  switch (class_) {
  case kZero: return std::copysign(0.0, sign);
  case kInfinite: return sign * HUGE_VAL;
  case kNan: {
    uint64_t bits = (negative_ ? uint64_t(1) << 63 : 0) | (uint64_t(0x7FF) << 52) |
                    ((significand_ >> 11) & ((uint64_t(1) << 52) - 1));
    return BitCast<double>(bits);
  }
  case kFinite: break;
  }
  TRounded rounded = Round(significand_, int64_t(exponent_) - 63, false, kDouble);
  if (rounded.Infinite) return sign * HUGE_VAL;
  return sign * std::ldexp(static_cast<double>(rounded.Significand), int(rounded.Low));
}

} // namespace vorn
