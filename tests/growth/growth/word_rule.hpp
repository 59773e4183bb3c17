// The rule of the word a newcomer adds (see word_line.hpp), written as any
// rule is: the kind tags choose the path, the integer path converts its
// divisor first and ends the run on 0 with the division's message, and the
// floating path tests nothing.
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
  int32_t divisor = right.AsInt(runtime);
  if (divisor == 0) {
    runtime.ReportError(TVornMessage::DivideByZero);
    return false;
  }
  int32_t dividend = left.AsInt(runtime);
  out.SetInt(divisor == -1 ? 0 : dividend % divisor);
  return true;
}

} // namespace vorn
