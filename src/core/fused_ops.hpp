// Fast paths of the fused ops: a word whose right operand is a string
// literal of the running program, applied to the value beneath it.
//
// When that value is a number or a string, its conversion runs no code, so
// the word can work on the stack top in place. A block (whose conversion runs
// code) or an empty stack takes the general path: push the literal, run the
// word.
#pragma once

#include "core/interpreter.hpp"
#include "core/numbers.hpp"
#include "words/words.hpp"

namespace vorn {

// The value beneath the literal, when the fast path applies to it.
inline TVornObject* PlainLeftOperand(TVornInterpreter& in) {
  TVornValueStack& stack = in.Runtime.Stack;
  if (stack.Size() <= in.Base() || stack.Back().Kind == vkBlock) return nullptr;
  return &stack.Back();
}

// "+", "-", "*" with a literal right operand.
template <typename IntOp, typename FloatOp>
inline void ArithmeticWithLiteral(TVornInterpreter& in, const TVornObject& literal,
                                  void (*word)(TVornInterpreter&), IntOp intOp, FloatOp floatOp) {
  TVornObject* left = PlainLeftOperand(in);
  if (!left) {
    in.Push(literal);
    word(in);
  } else if (left->Kind == vkFloat) {
    *left = TVornObject(RoundToSingle(floatOp(PlainAsFloat(*left), PlainAsFloat(literal))));
  } else {
    auto i = static_cast<uint32_t>(PlainAsInt(*left));
    auto j = static_cast<uint32_t>(PlainAsInt(literal));
    *left = TVornObject(static_cast<int32_t>(intOp(i, j)));
  }
}

// "/" with a literal divisor; false when the run ends on a zero divisor.
inline bool DivideByLiteral(TVornInterpreter& in, const TVornObject& literal) {
  TVornObject* left = PlainLeftOperand(in);
  if (!left || left->Kind == vkFloat || PlainAsInt(literal) == 0 || PlainAsInt(literal) == -1) {
    in.Push(literal);
    return WordDivide(in);
  }
  *left = TVornObject(PlainAsInt(*left) / PlainAsInt(literal));
  return true;
}

// The ordering words with a literal right operand.
template <typename Relation>
inline void OrderWithLiteral(TVornInterpreter& in, const TVornObject& literal,
                             void (*word)(TVornInterpreter&), Relation holds) {
  TVornObject* left = PlainLeftOperand(in);
  if (!left) {
    in.Push(literal);
    word(in);
    return;
  }
  bool truth = left->Kind == vkFloat ? holds(PlainAsFloat(*left), PlainAsFloat(literal))
                                     : holds(PlainAsInt(*left), PlainAsInt(literal));
  *left = TVornObject(int32_t(truth));
}

// "==", "!=", "===", "!==" with a literal (a string) right operand.
inline void EqualWithLiteral(TVornInterpreter& in, const TVornObject& literal, bool strict,
                             bool negate, void (*word)(TVornInterpreter&)) {
  TVornObject* left = PlainLeftOperand(in);
  if (!left) {
    in.Push(literal);
    word(in);
    return;
  }
  bool equal = left->Kind != vkFloat && (!strict || left->Kind == vkString) &&
               PlainAsInt(*left) == PlainAsInt(literal);
  *left = TVornObject(int32_t(equal != negate));
}

// "." with a literal right operand.
inline void ConcatLiteral(TVornInterpreter& in, const TVornObject& literal) {
  TVornObject* left = PlainLeftOperand(in);
  if (!left) {
    in.Push(literal);
    WordConcat(in);
    return;
  }
  TVornText head = PlainAsString(*left);
  *left = TVornObject(TVornText::Concat(head, literal.Text.View()));
}

// "=" when the name beneath the value is a string: no conversion runs code,
// so the value is stored and moved down in place of the name.
inline void SetVariable(TVornInterpreter& in) {
  TVornValueStack& stack = in.Runtime.Stack;
  size_t size = stack.Size();
  if (size < in.Base() + 2 || stack.At(size - 2).Kind != vkString) {
    WordSet(in);
    return;
  }
  TVornObject& name = stack.At(size - 2);
  in.Runtime.Variables.Find(name.Text).Value = stack.Back();
  name = std::move(stack.Back());
  stack.DropBack();
}

} // namespace vorn
