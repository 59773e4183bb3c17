// Reading numbers from text and writing them back, without any locale: the
// integer and floating readings, truncation, rounding to single precision and
// the two number texts.
#include "core/numbers.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {
namespace {

// Both constants also appear negated in the tables below. Negating a NaN flips its sign bit, which
// no comparison can see but std::signbit can.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares bit for bit, so that the sign of a zero and of a NaN count, and a
// NaN equals a NaN.
void ExpectSameDouble(double got, double want) {
  // A NaN is unequal to everything, itself included, so it needs its own branch. Only its sign is
  // compared there: the remaining bits of a NaN may differ without failing the test.
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << got;
    EXPECT_EQ(std::signbit(got), std::signbit(want)) << "sign of the NaN";
  } else {
    // With == a result of -0.0 would pass for 0.0. Comparing the bits tells them apart, and for
    // other numbers it accepts no neighbouring value either.
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
        << "got " << got << ", want " << want;
  }
}

// The single-precision counterpart is looser on NaN, whose sign it ignores, but just as strict on
// zeros: the rounding cases that expect -0.0f rely on that.
void ExpectSameFloat(float got, float want) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << got;
  } else {
    EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want))
        << "got " << got << ", want " << want;
  }
}

struct IntReadCase {
  std::string Text;
  int32_t Want;
};

TEST(ReadInt, LeadingDecimalNumberWrappingModulo2To32) {
  // Wrapping keeps the low 32 bits as a signed number: 99999999999 is 23 * 4294967296 +
  // 1215752191, so 1215752191 is wanted, and -2147483649 + 4294967296 gives 2147483647. The
  // smallest value is written -2147483647 - 1 because 2147483648 does not fit a 32-bit int. The
  // control and high bytes stand in literals of their own, since a hexadecimal escape would take
  // the following 9 as one more digit.
  const std::vector<IntReadCase> cases = {
      {"42", 42},
      {"  42abc", 42},
      {"\t\n\v\f\r 9", 9},
      {"\x01"
       "9",
       0}, // control bytes other than 9..13 are no whitespace
      {"\xa0"
       "9",
       0}, // nor is any byte from 0x80 up
      {"+7", 7},
      {"-7", -7},
      {"-", 0},
      {"+", 0},
      {"+-5", 0},
      {"- 5", 0},
      {"", 0},
      {"abc", 0},
      {"3.9", 3},
      {"1e5", 1},
      {"0x1A", 0},
      {"012", 12},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", 2147483647},
      {"4294967297", 1},
      {"99999999999", 1215752191},
      {"000000000000000000000000042", 42},
  };
  for (const IntReadCase& c : cases) {
    // EXPECT_EQ lets the loop go on after a failure, so the trace is what tells which text failed.
    SCOPED_TRACE("text '" + c.Text + "'");
    EXPECT_EQ(ReadInt(c.Text), c.Want);
  }
}

struct FloatReadCase {
  std::string Name;
  std::string Text;
  double Want;
};

// Googletest finds this overload by the argument's type and prints the name instead of the fields;
// some texts here are about 150000 characters long.
void PrintTo(const FloatReadCase& c, std::ostream* out) {
  *out << c.Name;
}

class ReadFloatTest : public ::testing::TestWithParam<FloatReadCase> {};

TEST_P(ReadFloatTest, ReadsLeadingNumber) {
  const FloatReadCase& c = GetParam();
  double got = ReadFloat(c.Text);
  // This is true for a wanted -0.0 as well, and false for a wanted NaN, which therefore reaches
  // the stricter comparison below.
  if (c.Want == 0.0) {
    // The sign of a zero that no digit asked for is nobody's business.
    EXPECT_EQ(got, 0.0) << got;
  } else {
    ExpectSameDouble(got, c.Want);
  }
}

// A number text with a long run of zeros in it.
std::string WithZeros(std::string_view before, size_t zeros, std::string_view after) {
  // WithZeros("0.", 400, "1") puts 400 zeros between the point and the 1, which is 1e-401 and too
  // small for even a subnormal double.
  std::string text(before);
  text.append(zeros, '0');
  text.append(after);
  return text;
}

// The halfway case is 2^53 + 1, midway between the doubles 2^53 and 2^53 + 2; the even one is
// 2^53, while any nonzero digit further on tips it upward. In the long cases the exponents add up:
// a 1 with 149999 zeros and e-149000 is 1e999, hence infinity; 1e-150000 times 1e149000 is
// 1e-1000, hence zero; and with e-149990 exactly 1e9 remains.
std::vector<FloatReadCase> FloatReadCases() {
  return {
      {"Integer", "42", 42.0},
      {"Exponent", "1e3", 1000.0},
      {"UpperExponentWithSign", "  +1.5E+3abc", 1500.0},
      {"NegativeExponent", "25e-1", 2.5},
      {"PointFirst", ".5", 0.5},
      {"PointLast", "5.", 5.0},
      {"SignedPointFirst", "-.5", -0.5},
      {"LonePoint", ".", 0.0},
      {"ExponentMarkerWithoutDigits", "123e", 123.0},
      {"ExponentSignWithoutDigits", "123e+x", 123.0},
      {"ExponentWithoutMantissa", "e5", 0.0},
      {"SecondPointEndsNumber", "1.5.7", 1.5},
      {"TrailingText", "2.5kg", 2.5},
      {"Whitespace", "\t\n 7", 7.0},
      {"HighByteIsNoWhitespace", "\xa0 7", 0.0},
      {"Letters", "abc", 0.0},
      {"Empty", "", 0.0},
      {"LoneSign", "-", 0.0},
      {"SpaceAfterSign", "- 1", 0.0},
      {"Hexadecimal", "0x10", 0.0},
      {"LowerInf", "inf", 0.0},
      {"LowerNan", "nan", 0.0},
      {"SignedLowerInf", "+inf", 0.0},
      {"UnsignedInf", "INF", 0.0},
      {"UnsignedNan", "NAN", 0.0},
      {"PlusInf", "+INF", kInf},
      {"MinusInf", "-INF", -kInf},
      {"InfReadsThreeLetters", "+INFINITY", kInf},
      {"PlusNan", "+NAN", kNaN},
      {"MinusNan", "-NAN", -kNaN},
      // Correct rounding, including cases that need every digit.
      {"OneTenth", "0.1", 0.1},
      {"SingleNeighbourIsNotUsed", "0.100000001490116119384765625", 0.100000001490116119384765625},
      {"HalfwayRoundsToEven", "9007199254740993", 9007199254740992.0},
      {"JustAboveHalfway", "9007199254740993.0000000000001", 9007199254740994.0},
      {"SmallestNormal", "2.2250738585072011e-308", 2.2250738585072011e-308},
      {"Subnormal", "1e-310", 1e-310},
      {"SmallestSubnormal", "4.9e-324", 4.9406564584124654e-324},
      {"Largest", "1.7976931348623157e308", 1.7976931348623157e308},
      {"RoundsDownToLargest", "1.7976931348623158e308", 1.7976931348623157e308},
      // Beyond the range: infinity with the sign, or zero.
      {"BeyondLargest", "1.7976931348623159e308", kInf},
      {"Overflow", "1e400", kInf},
      {"NegativeOverflow", "-1e400", -kInf},
      {"Underflow", "1e-400", 0.0},
      {"NegativeUnderflow", "-1e-400", 0.0},
      {"HugeExponent", "1e99999999999999999999", kInf},
      {"HugeNegativeExponent", "1e-99999999999999999999", 0.0},
      {"ZeroWithHugeExponent", "0e999999", 0.0},
      {"ManyDigitsOverflow", WithZeros("1", 400, ""), kInf},
      {"ManyZerosUnderflow", WithZeros("0.", 400, "1"), 0.0},
      // Long digit runs and exponents that nearly cancel: the magnitude, not
      // either part alone, decides between infinity and zero.
      {"LongMantissaSmallExponentOverflows", WithZeros("1", 149999, "e-149000"), kInf},
      {"LongFractionLargeExponentUnderflows", WithZeros("0.", 149999, "1e149000"), 0.0},
      {"LongMantissaCancelled", WithZeros("1", 149999, "e-149990"), 1e9},
  };
}

// The case name becomes part of the test name, so each must be unique and consist of letters,
// digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Numbers, ReadFloatTest, ::testing::ValuesIn(FloatReadCases()),
                         [](const auto& info) { return info.param.Name; });

// The table takes its wanted sign from kNaN and -kNaN; here the sign is stated outright, so the
// check does not depend on which sign quiet_NaN() has.
TEST(ReadFloat, NegativeNanKeepsItsSign) {
  EXPECT_TRUE(std::signbit(ReadFloat("-NAN")));
  EXPECT_FALSE(std::signbit(ReadFloat("+NAN")));
}

struct TruncateCase {
  double Value;
  int32_t Want;
};

// The fraction is cut first, then the low 32 bits of the 64-bit integer are kept: 3000000000 -
// 4294967296 gives -1294967296. NaN, infinities and values outside the signed 64-bit range give 0.
TEST(TruncateToInt, TowardZeroThroughSixtyFourBits) {
  // This is 2^63, the first double past the signed 64-bit range. The double just below it is 2^63
  // - 1024, whose low 32 bits read as -1024.
  const double two63 = 9223372036854775808.0;
  const std::vector<TruncateCase> cases = {
      {3.9, 3},
      {-3.9, -3},
      {-0.5, 0},
      {0.0, 0},
      {-0.0, 0},
      {2147483647.9, 2147483647},
      {2147483648.0, -2147483647 - 1},
      {-2147483649.0, 2147483647},
      {3000000000.0, -1294967296},
      {4294967296.0, 0},
      {4294967297.5, 1},
      {1e20, 0},
      {kNaN, 0},
      {-kNaN, 0},
      {kInf, 0},
      {-kInf, 0},
      {two63, 0},
      {-two63, 0},
      {std::nextafter(two63, 0.0), -1024},
      {-std::nextafter(two63, 0.0), 1024},
      {1e300, 0},
  };
  for (const TruncateCase& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.Value));
    EXPECT_EQ(TruncateToInt(c.Value), c.Want);
  }
}

struct RoundCase {
  std::string Name;
  // The case just above a tie, 1 + 2^-24 + 2^-60, needs 61 significant bits. Where long double is
  // no wider than double, it would collapse onto the tie.
  long double Value;
  float Want;
};

TEST(RoundToSingle, OnceToNearestTiesToEven) {
  const long double one = 1.0L;
  // The largest float is 2^128 - 2^104, so this value lies halfway between it and 2^128. The tie
  // goes to the even side, which is 2^128 and so infinity; anything smaller still rounds to the
  // largest float.
  const long double overflow = std::ldexp(1.0L, 128) - std::ldexp(1.0L, 103);
  const float fltMax = std::numeric_limits<float>::max();
  const float fltInf = std::numeric_limits<float>::infinity();
  // Floats just above 1 are 2^-23 apart, so 1 + 2^-24 is a tie that falls to 1, and 1 + 3 * 2^-24
  // is one that rises to 1 + 2^-22. From 2^24 on the spacing is 2: 16777217 goes down to 16777216
  // and 16777219 up to 16777220.
  const std::vector<RoundCase> cases = {
      {"exact", 2.5L, 2.5f},
      {"one tenth", 0.1L, 0.1f},
      {"negative one tenth", -0.1L, -0.1f},
      {"tie goes down to even", one + std::ldexp(1.0L, -24), 1.0f},
      {"tie goes up to even", one + 3 * std::ldexp(1.0L, -24), 1.0f + std::ldexp(1.0f, -22)},
      // Rounding through double first would land on the tie and go down.
      {"just above a tie", one + std::ldexp(1.0L, -24) + std::ldexp(1.0L, -60),
       1.0f + std::ldexp(1.0f, -23)},
      {"16777217", 16777217.0L, 16777216.0f},
      {"16777219", 16777219.0L, 16777220.0f},
      {"123456789", 123456789.0L, 123456792.0f},
      {"largest single", fltMax, fltMax},
      {"just below the overflow threshold", std::nextafter(overflow, 0.0L), fltMax},
      {"at the overflow threshold", overflow, fltInf},
      {"negative at the overflow threshold", -overflow, -fltInf},
      {"negative just below the threshold", -std::nextafter(overflow, 0.0L), -fltMax},
      {"far beyond", 1e39L, fltInf},
      {"infinity", std::numeric_limits<long double>::infinity(), fltInf},
      {"negative infinity", -std::numeric_limits<long double>::infinity(), -fltInf},
      {"smallest subnormal", std::ldexp(1.0L, -149), std::ldexp(1.0f, -149)},
      {"half the smallest subnormal", std::ldexp(1.0L, -150), 0.0f},
      {"negative half the smallest subnormal", -std::ldexp(1.0L, -150), -0.0f},
      {"above half the smallest subnormal", 1.5L * std::ldexp(1.0L, -150), std::ldexp(1.0f, -149)},
      {"subnormal tie to even", 3 * std::ldexp(1.0L, -150), std::ldexp(1.0f, -148)},
      {"far below", 1e-50L, 0.0f},
      {"negative zero", -0.0L, -0.0f},
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectSameFloat(RoundToSingle(c.Value), c.Want);
  }
  EXPECT_TRUE(std::isnan(RoundToSingle(std::numeric_limits<long double>::quiet_NaN())));
}

std::string FloatText(double value) {
  char out[kNumberTextSize];
  // The returned length alone bounds the string, so the text needs no terminator and a wrong
  // length shows up as a wrong text.
  return std::string(out, size_t(WriteFloat(value, out)));
}

std::string IntText(int32_t value) {
  char out[kNumberTextSize];
  return std::string(out, size_t(WriteInt(value, out)));
}

struct FloatTextCase {
  // Cases written as float literals are widened to double without being rounded again: 0.1f
  // arrives as 0.10000000149..., and six digits bring it back to 0.1.
  double Value;
  std::string Want;
};

TEST(WriteFloat, SixDigitGeneralText) {
  // The power of ten after rounding picks the form: plain from -4 to 5, exponent otherwise. So
  // 999999.5, a tie at six digits, rounds to 1000000 and prints as 1e+06, and 0.000099999996
  // becomes 0.0001. Negative zero loses its sign, while a negative NaN keeps it.
  const std::vector<FloatTextCase> cases = {
      {2.5, "2.5"},
      {3.0, "3"},
      {0.1f, "0.1"},
      {2.0f / 3.0f, "0.666667"},
      {-0.5, "-0.5"},
      {100000.0, "100000"},
      {1000000.0, "1e+06"},
      {1234567.0, "1.23457e+06"},
      {123456792.0, "1.23457e+08"},
      {0.0001f, "0.0001"},
      {0.00001f, "1e-05"},
      {1e20f, "1e+20"},
      {0.0, "0"},
      {-0.0, "0"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {kNaN, "nan"},
      {-kNaN, "-nan"},
      // Rounding to six digits can carry into the next power of ten, which
      // then decides the form.
      {999999.4, "999999"},
      {999999.5, "1e+06"},
      {0.000099999996, "0.0001"},
      {0.0000999994, "9.99994e-05"},
      // Exact ties go to the even digit.
      {123456.5, "123456"},
      {123457.5, "123458"},
      {100000.5, "100000"},
      {0.000123456, "0.000123456"},
      {-1234.5, "-1234.5"},
      {1e-100, "1e-100"},
      {1e300, "1e+300"},
      {std::numeric_limits<float>::max(), "3.40282e+38"},
      {std::ldexp(1.0f, -149), "1.4013e-45"},
  };
  for (const FloatTextCase& c : cases) {
    SCOPED_TRACE("want " + c.Want);
    EXPECT_EQ(FloatText(c.Value), c.Want);
  }
}

TEST(WriteInt, ShortestDecimalText) {
  // The smallest int32_t has no positive counterpart in its type, so a writer that simply negates
  // negative values would overflow on the last case.
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {0, "0"},
      {42, "42"},
      {-5, "-5"},
      {2147483647, "2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const auto& [value, want] : cases) {
    EXPECT_EQ(IntText(value), want);
  }
}

} // namespace
} // namespace vorn
