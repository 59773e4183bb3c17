// The rule of the word a newcomer adds (see word_line.hpp), written as any
// rule is: the kind tags choose the path, the integer path is a division's
// (DividedInts: the divisor first, 0 ends the run with the division's
// message), and the floating path tests nothing.
#pragma once

#include <cmath>

namespace vorn {

[[gnu::always_inline]] inline bool RuleRemainder(TVornRuntime& runtime, const TVornObject& left,
                                                 const TVornObject& right, TVornObject& out) {
  if (FloatPath(left, right)) {
    TVornExtended x = left.AsFloat(runtime);
    TVornExtended y = right.AsFloat(runtime);
    out.SetFloat(RoundToSingle(std::fmod(x, y)));
    return true;
  }
  return DividedInts(runtime, left, right, out, [](int32_t dividend, int32_t divisor) {
    return divisor == -1 ? 0 : dividend % divisor;
  });
}

} // namespace vorn
