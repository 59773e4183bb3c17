// Fast paths of the fused ops of compiled programs.
//
// A fused op stands for a short sequence of ops whose operands are string
// literals of the program or a variable named by one: "x $", "7 +",
// "x $ 7 <", "x x $ 7 + =". When the value a word would convert is a number
// or a string, converting it runs no code, so the result can be computed
// directly. A block (whose conversion runs code) or an empty stack takes the
// general path: the ops the fused op stands for, one by one.
#pragma once

#include "core/interpreter.hpp"
#include "core/numbers.hpp"
#include "words/words.hpp"

namespace vorn {

// `left WORD literal` for a `left` that is no block and a string literal;
// false when only the general path gives the answer (the integer divisors 0
// and -1: a message, and the one quotient that wraps).
inline bool ApplyLiteral(OpCode word, const TVornObject& left, const TVornObject& literal,
                         TVornObject& result) {
  bool floating = left.Kind == vkFloat;
  auto arithmetic = [&](auto intOp, auto floatOp) {
    if (floating)
      result = TVornObject(RoundToSingle(floatOp(PlainAsFloat(left), PlainAsFloat(literal))));
    else
      result = TVornObject(static_cast<int32_t>(intOp(static_cast<uint32_t>(PlainAsInt(left)),
                                                      static_cast<uint32_t>(PlainAsInt(literal)))));
    return true;
  };
  auto order = [&](auto holds) {
    bool truth = floating ? holds(PlainAsFloat(left), PlainAsFloat(literal))
                          : holds(PlainAsInt(left), PlainAsInt(literal));
    result = TVornObject(int32_t(truth));
    return true;
  };
  auto equal = [&](bool strict, bool negate) {
    bool same =
        !floating && (!strict || left.Kind == vkString) && PlainAsInt(left) == PlainAsInt(literal);
    result = TVornObject(int32_t(same != negate));
    return true;
  };
  switch (word) {
  case OpCode::AddLiteral: return arithmetic(std::plus<>(), std::plus<>());
  case OpCode::SubtractLiteral: return arithmetic(std::minus<>(), std::minus<>());
  case OpCode::MultiplyLiteral: return arithmetic(std::multiplies<>(), std::multiplies<>());
  case OpCode::DivideLiteral: {
    int32_t divisor = PlainAsInt(literal);
    if (floating) return arithmetic(std::divides<>(), std::divides<>());
    if (divisor == 0 || divisor == -1) return false;
    result = TVornObject(PlainAsInt(left) / divisor);
    return true;
  }
  case OpCode::ConcatLiteral:
    result = TVornObject(TVornText::Concat(PlainAsString(left), literal.Text.View()));
    return true;
  case OpCode::LessLiteral: return order(std::less<>());
  case OpCode::LessEqualLiteral: return order(std::less_equal<>());
  case OpCode::GreaterLiteral: return order(std::greater<>());
  case OpCode::GreaterEqualLiteral: return order(std::greater_equal<>());
  case OpCode::EqualLiteral: return equal(false, false);
  case OpCode::NotEqualLiteral: return equal(false, true);
  case OpCode::StrictEqualLiteral: return equal(true, false);
  case OpCode::StrictNotEqualLiteral: return equal(true, true);
  default: return false;
  }
}

// A word on two integers: `i` and `j`, the right operand (for a literal word,
// the literal's integer reading). Inline, as the common case of every fused
// op. False when integer arithmetic alone does not give the answer: the
// divisors 0 and -1 (a message, and the one quotient that wraps), and "==="
// and "!==" with a literal, which is a string and so of another kind.
[[gnu::always_inline]] inline bool ApplyIntegers(OpCode word, int32_t i, int32_t j,
                                                 TVornObject& result) {
  auto wrap = [](uint32_t value) { return TVornObject(static_cast<int32_t>(value)); };
  auto truth = [](bool holds) { return TVornObject(int32_t(holds)); };
  auto u = static_cast<uint32_t>(i), v = static_cast<uint32_t>(j);
  switch (word) {
  case OpCode::Add:
  case OpCode::AddLiteral: result = wrap(u + v); return true;
  case OpCode::Subtract:
  case OpCode::SubtractLiteral: result = wrap(u - v); return true;
  case OpCode::Multiply:
  case OpCode::MultiplyLiteral: result = wrap(u * v); return true;
  case OpCode::Divide:
  case OpCode::DivideLiteral:
    if (j == 0 || j == -1) return false;
    result = TVornObject(i / j);
    return true;
  case OpCode::Less:
  case OpCode::LessLiteral: result = truth(i < j); return true;
  case OpCode::LessEqual:
  case OpCode::LessEqualLiteral: result = truth(i <= j); return true;
  case OpCode::Greater:
  case OpCode::GreaterLiteral: result = truth(i > j); return true;
  case OpCode::GreaterEqual:
  case OpCode::GreaterEqualLiteral: result = truth(i >= j); return true;
  case OpCode::Equal:
  case OpCode::StrictEqual:
  case OpCode::EqualLiteral: result = truth(i == j); return true;
  case OpCode::NotEqual:
  case OpCode::StrictNotEqual:
  case OpCode::NotEqualLiteral: result = truth(i != j); return true;
  default: return false;
  }
}

// The value of a VariablePair op when both variables hold integers.
inline bool EvaluatePair(TVornVariables& variables, const TVornOp& op, TVornObject& result) {
  const TVornObject& left = variables.Find(op.Value.Text).Value;
  const TVornObject& right = variables.Find(op.Extra.Text).Value;
  return left.Kind == vkInt && right.Kind == vkInt &&
         ApplyIntegers(op.Word, left.IntValue, right.IntValue, result);
}

// `value WORD literal` by the quickest path that applies.
[[gnu::always_inline]] inline bool ApplyOp(const TVornOp& op, OpCode word, const TVornObject& value,
                                           const TVornObject& literal, TVornObject& result) {
  if (value.Kind == vkInt && ApplyIntegers(word, value.IntValue, op.LiteralInt, result))
    return true;
  return ApplyLiteral(word, value, literal, result);
}

// The word that a fused op stands for, run by its general path (the
// literal words by their plain ones); false when the run ends.
inline bool RunWord(TVornInterpreter& in, OpCode word) {
  switch (word) {
  case OpCode::Add:
  case OpCode::AddLiteral: WordAdd(in); return true;
  case OpCode::Subtract:
  case OpCode::SubtractLiteral: WordSubtract(in); return true;
  case OpCode::Multiply:
  case OpCode::MultiplyLiteral: WordMultiply(in); return true;
  case OpCode::Divide:
  case OpCode::DivideLiteral: return WordDivide(in);
  case OpCode::Concat:
  case OpCode::ConcatLiteral: WordConcat(in); return true;
  case OpCode::Less:
  case OpCode::LessLiteral: WordLess(in); return true;
  case OpCode::LessEqual:
  case OpCode::LessEqualLiteral: WordLessEqual(in); return true;
  case OpCode::Greater:
  case OpCode::GreaterLiteral: WordGreater(in); return true;
  case OpCode::GreaterEqual:
  case OpCode::GreaterEqualLiteral: WordGreaterEqual(in); return true;
  case OpCode::Equal:
  case OpCode::EqualLiteral: WordEqual(in); return true;
  case OpCode::NotEqual:
  case OpCode::NotEqualLiteral: WordNotEqual(in); return true;
  case OpCode::StrictEqual:
  case OpCode::StrictEqualLiteral: WordStrictEqual(in); return true;
  case OpCode::StrictNotEqual:
  case OpCode::StrictNotEqualLiteral: WordStrictNotEqual(in); return true;
  default: return true;
  }
}

// "x $ y $ WORD": pushes the result; false when the run ends.
inline bool VariablePair(TVornInterpreter& in, const TVornOp& op) {
  TVornObject result;
  if (EvaluatePair(in.Runtime.Variables, op, result)) {
    in.Push(std::move(result));
    return true;
  }
  in.Push(in.Runtime.Variables.Find(op.Value.Text).Value);
  in.Push(in.Runtime.Variables.Find(op.Extra.Text).Value);
  return RunWord(in, op.Word);
}

// "literal WORD" applied to the stack top; false when the run ends.
inline bool WordWithLiteral(TVornInterpreter& in, const TVornOp& op) {
  OpCode word = op.Code;
  const TVornObject& literal = op.Value;
  TVornValueStack& stack = in.Runtime.Stack;
  if (stack.Size() > in.Base() && stack.Back().Kind != vkBlock) {
    TVornObject result;
    if (ApplyOp(op, word, stack.Back(), literal, result)) {
      stack.Back() = std::move(result);
      return true;
    }
  }
  in.Push(literal);
  return RunWord(in, word);
}

// "name $ literal WORD": pushes the result; false when the run ends.
inline bool VariableWithLiteral(TVornInterpreter& in, const TVornOp& op) {
  const TVornObject& value = in.Runtime.Variables.Find(op.Value.Text).Value;
  TVornObject result;
  if (value.Kind != vkBlock && ApplyOp(op, op.Word, value, op.Extra, result)) {
    in.Push(std::move(result));
    return true;
  }
  in.Push(value);
  in.Push(op.Extra);
  return RunWord(in, op.Word);
}

// "name name $ literal WORD =": stores and pushes the result.
inline void UpdateVariable(TVornInterpreter& in, const TVornOp& op) {
  TVornObject& stored = in.Runtime.Variables.Find(op.Value.Text).Value;
  TVornObject result;
  if (stored.Kind != vkBlock && ApplyOp(op, op.Word, stored, op.Extra, result)) {
    stored = result;
    in.Push(std::move(result));
    return;
  }
  in.Push(op.Value);
  in.Push(stored);
  in.Push(op.Extra);
  RunWord(in, op.Word); // never one that can end the run
  WordSet(in);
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

// "= ;": as "=" followed by ";", without moving the value down first.
inline void SetClear(TVornInterpreter& in) {
  TVornValueStack& stack = in.Runtime.Stack;
  size_t size = stack.Size();
  if (size >= in.Base() + 2 && stack.At(size - 2).Kind == vkString)
    in.Runtime.Variables.Find(stack.At(size - 2).Text).Value = std::move(stack.Back());
  else
    WordSet(in);
  in.Clear();
}

} // namespace vorn
