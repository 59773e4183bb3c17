// The software extended type against the native 80-bit long double: the same
// results bit for bit, after the rounding to single and to double, for every
// operation, on special values and on operands whose exact results lie next
// to ties, where rounding at 64 bits and at any other width differ.
#include "core/numbers.hpp"
#include "core/soft_extended.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#if LDBL_MANT_DIG == 64

namespace vorn {
namespace {

enum TOperation { kAdd, kSubtract, kMultiply, kDivide };

long double Native(TOperation operation, long double x, long double y) {
  switch (operation) {
  case kAdd: return x + y;
  case kSubtract: return x - y;
  case kMultiply: return x * y;
  case kDivide: return x / y;
  }
  return 0;
}

TVornSoftExtended Soft(TOperation operation, TVornSoftExtended x, TVornSoftExtended y) {
  switch (operation) {
  case kAdd: return x + y;
  case kSubtract: return x - y;
  case kMultiply: return x * y;
  case kDivide: return x / y;
  }
  return {};
}

// Counts the pairs that differ and reports the first few.
class TComparison {
public:
  void Check(double a, double b) {
    // volatile: computed at run time by the x87 unit, never folded.
    volatile long double x = a, y = b;
    TVornSoftExtended softX(a), softY(b);
    for (TOperation operation : {kAdd, kSubtract, kMultiply, kDivide}) {
      long double native = Native(operation, x, y);
      TVornSoftExtended soft = Soft(operation, softX, softY);
      Expect(operation, a, b, std::bit_cast<uint32_t>(RoundToSingle(native)),
             std::bit_cast<uint32_t>(soft.ToSingle()), "single");
      Expect(operation, a, b, std::bit_cast<uint64_t>(static_cast<double>(native)),
             std::bit_cast<uint64_t>(soft.ToDouble()), "double");
    }
    bool orders = (x < y) == (softX < softY) && (x <= y) == (softX <= softY) &&
                  (x > y) == (softX > softY) && (x >= y) == (softX >= softY);
    if (!orders && ++failures_ <= 10) ADD_FAILURE() << "order of " << a << " and " << b;
  }
  ~TComparison() { EXPECT_EQ(failures_, 0); }

private:
  void Expect(TOperation operation, double a, double b, uint64_t native, uint64_t soft,
              const char* target) {
    if (native == soft || ++failures_ > 10) return;
    ADD_FAILURE() << "operation " << operation << " on " << std::hexfloat << a << ", " << b
                  << " to " << target << ": native " << std::hex << native << ", soft " << soft;
  }
  int failures_ = 0;
};

double Bits(uint64_t bits) {
  return std::bit_cast<double>(bits);
}

TEST(SoftExtended, SpecialOperandsAsTheNativeType) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> specials = {
      0.0,
      -0.0,
      1.0,
      -1.0,
      inf,
      -inf,
      Bits(0x7FF8'0000'0000'0000), // NaNs of both signs and with payloads
      Bits(0xFFF8'0000'0000'0000),
      Bits(0x7FF8'0000'0000'0005),
      Bits(0xFFF0'0000'0000'0001),
      std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::max(),
      std::numeric_limits<float>::max(),
      std::numeric_limits<float>::denorm_min(),
      0.7e-45,               // half the smallest single, and just off it
      3.4028235677973366e38, // just past the halfway point to overflow
      2147483647.0,
      -2147483648.0};
  TComparison comparison;
  for (double a : specials)
    for (double b : specials)
      comparison.Check(a, b);
}

// Exact results next to ties at single precision: an operand on a tie (or
// made from one) and a second operand that moves the result off it by less
// than a 64-bit unit, or by a little more; in the normal and the subnormal
// range of singles, and across the whole range of doubles.
TEST(SoftExtended, OperandsNearTiesAsTheNativeType) {
  std::mt19937_64 random(42);
  auto tie = [&random](int exponent) {
    auto significand = static_cast<double>((random() & 0xFF'FFFF) | 0x80'0000);
    return std::ldexp(significand + 0.5, exponent - 23);
  };
  auto fraction = [&random] { return static_cast<double>(random() >> 11) + 1; };
  TComparison comparison;
  for (int i = 0; i < 200000; ++i) {
    int exponent = static_cast<int>(random() % 300) - 150;
    double t = tie(exponent), a = 0, b = 0;
    switch (i % 6) {
    case 0: // any two doubles
      a = Bits(random());
      b = Bits(random());
      break;
    case 1: // a tie and a small term
      a = t;
      b = std::ldexp(fraction(), exponent - 24 - 52 - static_cast<int>(random() % 60) - 20);
      if (random() & 1) b = -b;
      break;
    case 2: // a product on or next to a tie
      a = std::ldexp(fraction(), -52 + static_cast<int>(random() % 20) - 10);
      b = t / a;
      if (random() & 1) b = std::nextafter(b, (random() & 1) ? HUGE_VAL : -HUGE_VAL);
      break;
    case 3: // quotients next to a tie
      b = std::ldexp(fraction(), -52 + static_cast<int>(random() % 20) - 10);
      a = t * b;
      break;
    case 4: // 32-bit integers with doubles
      a = static_cast<int32_t>(random());
      b = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 120) - 100);
      break;
    default: // the whole exponent range, subnormal doubles included
      a = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 2200) - 1100);
      b = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 2200) - 1100);
      if (random() & 1) a = -a;
      break;
    }
    comparison.Check(a, b);
    comparison.Check(b, a);
  }
}

TEST(SoftExtended, IntegersConvertExactly) {
  for (int32_t value : {0, 1, -1, 16777217, -16777217, INT32_MAX, INT32_MIN}) {
    TVornSoftExtended soft(value);
    EXPECT_EQ(soft.ToDouble(), static_cast<double>(value)) << value;
    EXPECT_EQ(std::bit_cast<uint32_t>(soft.ToSingle()),
              std::bit_cast<uint32_t>(RoundToSingle(static_cast<long double>(value))))
        << value;
  }
}

} // namespace
} // namespace vorn

#endif
