// "+", "-", "*", "/" and ".".
//
// The kind tags alone choose the path: a floating operand makes the operation
// run on both AsFloat values in 80-bit extended precision, rounded once to
// single precision; otherwise it is 32-bit integer arithmetic that wraps.
#include "core/interpreter.hpp"
#include "core/numbers.hpp"
#include "words/words.hpp"

#include <cstdint>

namespace vorn {

namespace {

int32_t Wrap(uint32_t value) {
  return static_cast<int32_t>(value);
}

template <typename IntOp, typename FloatOp>
void Arithmetic(TVornInterpreter& in, IntOp intOp, FloatOp floatOp) {
  if (TVornObject* left = IntegerPair(in)) {
    int32_t j = in.Runtime.Stack.Back().IntValue;
    left->IntValue = intOp(static_cast<uint32_t>(left->IntValue), static_cast<uint32_t>(j));
    in.Runtime.Stack.DropBack();
    return;
  }
  TVornObject right = in.Pop();
  TVornObject left = in.Pop();
  TVornRuntime& runtime = in.Runtime;
  if (left.IsFloat() || right.IsFloat()) {
    long double x = left.AsFloat(runtime);
    long double y = right.AsFloat(runtime);
    in.Push(TVornObject(RoundToSingle(floatOp(x, y))));
  } else {
    int32_t i = left.AsInt(runtime);
    int32_t j = right.AsInt(runtime);
    in.Push(TVornObject(intOp(static_cast<uint32_t>(i), static_cast<uint32_t>(j))));
  }
}

} // namespace

void WordAdd(TVornInterpreter& in) {
  Arithmetic(
      in, [](uint32_t i, uint32_t j) { return Wrap(i + j); },
      [](long double x, long double y) { return x + y; });
}

void WordSubtract(TVornInterpreter& in) {
  Arithmetic(
      in, [](uint32_t i, uint32_t j) { return Wrap(i - j); },
      [](long double x, long double y) { return x - y; });
}

void WordMultiply(TVornInterpreter& in) {
  Arithmetic(
      in, [](uint32_t i, uint32_t j) { return Wrap(i * j); },
      [](long double x, long double y) { return x * y; });
}

bool WordDivide(TVornInterpreter& in) {
  TVornObject right = in.Pop();
  TVornObject left = in.Pop();
  TVornRuntime& runtime = in.Runtime;
  if (left.IsFloat() || right.IsFloat()) {
    // No divisor test: IEEE 754 gives a signed infinity or a NaN.
    long double x = left.AsFloat(runtime);
    long double y = right.AsFloat(runtime);
    in.Push(TVornObject(RoundToSingle(x / y)));
    return true;
  }
  int32_t divisor = right.AsInt(runtime);
  if (divisor == 0) {
    runtime.Output.Write("MathError: Devide by zero\n");
    return false;
  }
  int32_t dividend = left.AsInt(runtime);
  // The one quotient beyond 32 bits wraps back to the smallest integer.
  int32_t quotient =
      divisor == -1 ? Wrap(0u - static_cast<uint32_t>(dividend)) : dividend / divisor;
  in.Push(TVornObject(quotient));
  return true;
}

void WordConcat(TVornInterpreter& in) {
  TVornObject right = in.Pop();
  TVornObject left = in.Pop();
  TVornText tail = right.AsString(in.Runtime);
  TVornText head = left.AsString(in.Runtime);
  in.Push(TVornObject(TVornText::Concat(head, tail.View())));
}

} // namespace vorn
