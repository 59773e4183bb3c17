// The floating words compute two single-precision operands in single
// precision (words/rules.hpp, FloatArithmetic): it must give, bit for bit,
// the number the extended computation rounded once to single gives. The
// cases are the hard ones for a double rounding: ties and near-ties at 24
// bits, results that are subnormal or overflow, zeros of both signs,
// infinities, NaN, integers at and just above 2^24, and operands that are
// no singles (strings read at full precision, wide floating values), which
// must take the extended path.
#include "core/runtime.hpp"
#include "words/word_rule.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vorn {
namespace {

// The extended computation, rounded once: what every floating result is.
TVornObject Extended(char op, const TVornObject& left, const TVornObject& right) {
  TVornRuntime runtime;
  TVornExtended x = left.AsFloat(runtime), y = right.AsFloat(runtime);
  switch (op) {
  case '+': return FloatResult(x + y);
  case '-': return FloatResult(x - y);
  case '*': return FloatResult(x * y);
  default: return FloatResult(x / y);
  }
}

TVornObject ByRule(char op, const TVornObject& left, const TVornObject& right) {
  TVornRuntime runtime;
  TVornObject out;
  switch (op) {
  case '+': ApplyRule<TVornWord::Add>(runtime, left, right, out); break;
  case '-': ApplyRule<TVornWord::Subtract>(runtime, left, right, out); break;
  case '*': ApplyRule<TVornWord::Multiply>(runtime, left, right, out); break;
  default: ApplyRule<TVornWord::Divide>(runtime, left, right, out); break;
  }
  return out;
}

TVornObject Single(float value) {
  return TVornObject(value);
}
TVornObject Wide(double value) {
  TVornObject object;
  object.Kind = vkFloat;
  object.FloatValue = value;
  return object;
}
float Bits(uint32_t bits) {
  return std::bit_cast<float>(bits);
}

TEST(FloatPath, SingleArithmeticRoundsAsTheExtendedPath) {
  const float kMin = std::numeric_limits<float>::denorm_min();
  const float kMax = std::numeric_limits<float>::max();
  const float kInf = std::numeric_limits<float>::infinity();
  const float kNan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<TVornObject> operands = {
      Single(1.0f),
      Single(Bits(0x3F800001)),
      Single(Bits(0x3F7FFFFF)), // 1 and its neighbours
      Single(0x1p-24f),
      Single(0x1.8p-24f),
      Single(0x1p-25f), // half an ulp of 1, and near
      Single(3.0f),
      Single(0.1f),
      Single(-0.1f),
      Single(1.0f / 3.0f),
      Single(0.0f),
      Single(-0.0f),
      Single(kMin),
      Single(-kMin),
      Single(0x1p-126f),
      Single(Bits(0x007FFFFF)), // the largest subnormal
      Single(kMax),
      Single(-kMax),
      Single(0x1p127f),
      Single(kInf),
      Single(-kInf),
      Single(kNan),
      Single(16777215.0f),
      Single(16777216.0f),
      TVornObject(16777216),
      TVornObject(16777217),
      TVornObject(-16777217),
      TVornObject(7),
      TVornObject(-2147483647 - 1),
      TVornObject(), // the default value is 0.0
      TVornObject(TVornText("0.1")),
      TVornObject(TVornText("0.25")), // strings at full precision
      Wide(0.1),
      Wide(1.0 + 0x1p-30),
      Wide(1e300), // no singles
  };
  for (char op : {'+', '-', '*', '/'}) {
    for (size_t i = 0; i < operands.size(); ++i) {
      for (size_t j = 0; j < operands.size(); ++j) {
        const TVornObject& left = operands[i];
        const TVornObject& right = operands[j];
        if (!left.IsFloat() && !right.IsFloat()) continue; // the integer path
        const TVornObject want = Extended(op, left, right);
        const TVornObject got = ByRule(op, left, right);
        ASSERT_EQ(got.Kind, vkFloat);
        EXPECT_EQ(std::bit_cast<uint64_t>(got.FloatValue), std::bit_cast<uint64_t>(want.FloatValue))
            << "operands " << i << " " << op << " " << j << ": got " << got.FloatValue
            << ", the extended path gives " << want.FloatValue;
      }
    }
  }
}

// Single operands of every magnitude, sign and class (bit patterns drawn at
// random), under every operation.
TEST(FloatPath, RandomSinglesAgree) {
  uint64_t state = 12345;
  auto next = [&state] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (int n = 0; n < 200000; ++n) {
    const float x = Bits(static_cast<uint32_t>(next()) & 0x7FFFFFFF);
    const float y = Bits(static_cast<uint32_t>(next()) & 0xBFFFFFFF);
    if (std::isnan(x) || std::isnan(y)) continue;
    for (char op : {'+', '-', '*', '/'}) {
      const TVornObject want = Extended(op, Single(x), Single(y));
      const TVornObject got = ByRule(op, Single(x), Single(y));
      ASSERT_EQ(std::bit_cast<uint64_t>(got.FloatValue), std::bit_cast<uint64_t>(want.FloatValue))
          << x << " " << op << " " << y;
    }
  }
}

} // namespace
} // namespace vorn
