// The eight comparison words. Each pops the right operand, then the left, and
// pushes the integer 1 or 0.
//
// A floating operand makes the ordering words compare the exact AsFloat
// values (a NaN orders with nothing, so they push 0) and makes the equality
// words answer "unequal" without converting anything.
#include "core/interpreter.hpp"
#include "words/words.hpp"

namespace vorn {

namespace {

void PushTruth(TVornInterpreter& in, bool truth) {
  in.Push(TVornObject(int32_t(truth ? 1 : 0)));
}

template <typename Relation> void Ordering(TVornInterpreter& in, Relation holds) {
  TVornObject right = in.Pop();
  TVornObject left = in.Pop();
  TVornRuntime& runtime = in.Runtime;
  if (left.IsFloat() || right.IsFloat()) {
    long double x = left.AsFloat(runtime);
    long double y = right.AsFloat(runtime);
    PushTruth(in, holds(x, y));
  } else {
    int32_t i = left.AsInt(runtime);
    int32_t j = right.AsInt(runtime);
    PushTruth(in, holds(i, j));
  }
}

// Whether the operands are equal under "==" (strict: also under "===").
bool Equal(TVornInterpreter& in, bool strict) {
  TVornObject right = in.Pop();
  TVornObject left = in.Pop();
  if (strict && left.Kind != right.Kind) return false;
  if (left.IsFloat() || right.IsFloat()) return false;
  int32_t i = left.AsInt(in.Runtime);
  int32_t j = right.AsInt(in.Runtime);
  return i == j;
}

} // namespace

void WordLess(TVornInterpreter& in) {
  Ordering(in, [](auto x, auto y) { return x < y; });
}
void WordLessEqual(TVornInterpreter& in) {
  Ordering(in, [](auto x, auto y) { return x <= y; });
}
void WordGreater(TVornInterpreter& in) {
  Ordering(in, [](auto x, auto y) { return x > y; });
}
void WordGreaterEqual(TVornInterpreter& in) {
  Ordering(in, [](auto x, auto y) { return x >= y; });
}

void WordEqual(TVornInterpreter& in) {
  PushTruth(in, Equal(in, false));
}
void WordNotEqual(TVornInterpreter& in) {
  PushTruth(in, !Equal(in, false));
}
void WordStrictEqual(TVornInterpreter& in) {
  PushTruth(in, Equal(in, true));
}
void WordStrictNotEqual(TVornInterpreter& in) {
  PushTruth(in, !Equal(in, true));
}

} // namespace vorn
