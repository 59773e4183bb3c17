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
  if (TVornObject* left = IntegerPair(in)) {
    left->IntValue = holds(left->IntValue, in.Runtime.Stack.Back().IntValue) ? 1 : 0;
    in.Runtime.Stack.DropBack();
    return;
  }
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

// "==" and friends: two integers are equal under every one of them exactly
// when their values are.
void Equality(TVornInterpreter& in, bool strict, bool negate) {
  if (TVornObject* left = IntegerPair(in)) {
    left->IntValue = (left->IntValue == in.Runtime.Stack.Back().IntValue) != negate ? 1 : 0;
    in.Runtime.Stack.DropBack();
    return;
  }
  PushTruth(in, Equal(in, strict) != negate);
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
  Equality(in, false, false);
}
void WordNotEqual(TVornInterpreter& in) {
  Equality(in, false, true);
}
void WordStrictEqual(TVornInterpreter& in) {
  Equality(in, true, false);
}
void WordStrictNotEqual(TVornInterpreter& in) {
  Equality(in, true, true);
}

} // namespace vorn
