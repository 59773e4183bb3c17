// What each word means: one rule function per word of the table.
//
// A rule takes its operands by reference, left operand first, and gives its
// result; it never touches a stack. Operands that are blocks are run by the
// conversions inside the rule, in the order the language gives for the word.
// Every way of running a word (the stack-facing words of the plain reading,
// the compiled engine's forms with literal operands, the compiler working a
// pure word out ahead) calls the rule, so each meaning is written once here.
//
// A caller must keep the operands in place while the rule runs: when an
// operand is a block its conversion runs code, which may grow the stack the
// operands came from (callers move such operands off the stack first). The
// result may be written over an operand: every rule reads its operands fully
// before it writes `out`.
//
// Signatures by the table's columns: two operands, one result:
// `void Rule(runtime, left, right, out)`, or for a word that may end its run
// (Ends) `bool Rule(...)`, false when it ends the run, having written its
// message; one operand, one result: `void Rule(runtime, value, out)`; one
// operand, nothing pushed: `void Rule(runtime, value)`; none:
// `void Rule(runtime)`. A word that may end its run can also answer, next to
// its rule, whether given operands can take it there (MayEnd below); without
// that answer the compiler takes every use of it for one that may.
#pragma once

#include "core/messages.hpp"
#include "core/numbers.hpp"
#include "core/runtime.hpp"
#include "core/value.hpp"
#include "words/word_table.hpp"

#include <cstdint>
#include <string_view>

namespace vorn {

// ---------------------------------------------------------------------------
// The arithmetic itself, written once.

// Integers wrap modulo 2^32.
[[gnu::always_inline]] inline int32_t WrapAdd(int32_t i, int32_t j) {
  return static_cast<int32_t>(static_cast<uint32_t>(i) + static_cast<uint32_t>(j));
}
[[gnu::always_inline]] inline int32_t WrapSubtract(int32_t i, int32_t j) {
  return static_cast<int32_t>(static_cast<uint32_t>(i) - static_cast<uint32_t>(j));
}
[[gnu::always_inline]] inline int32_t WrapMultiply(int32_t i, int32_t j) {
  return static_cast<int32_t>(static_cast<uint32_t>(i) * static_cast<uint32_t>(j));
}
// Truncated toward zero; `divisor` is not 0. The one quotient beyond 32 bits
// (the smallest integer by -1) wraps back to the smallest integer.
[[gnu::always_inline]] inline int32_t WrapQuotient(int32_t dividend, int32_t divisor) {
  return divisor == -1 ? WrapSubtract(0, dividend) : dividend / divisor;
}

// A floating result: computed in extended precision, rounded once to single.
inline TVornObject FloatResult(TVornExtended exact) {
  return TVornObject(RoundToSingle(exact));
}

[[gnu::always_inline]] inline void SetTruth(TVornObject& out, bool holds) {
  out.SetInt(holds ? 1 : 0);
}

// The kind tags alone choose between the integer and the floating path of
// the arithmetic and ordering words: a floating operand takes the floating
// path, whatever the other one is.
[[gnu::always_inline]] inline bool PicksFloat(const TVornObject& operand) {
  return operand.IsFloat();
}
[[gnu::always_inline]] inline bool FloatPath(const TVornObject& left, const TVornObject& right) {
  return PicksFloat(left) || PicksFloat(right);
}

// ---------------------------------------------------------------------------
// Shared shapes of the rules.

// "+", "-", "*": the kind tags choose the path. Two integers need no
// conversion, which makes them the quick case of the same rule.
template <class IntOp, class FloatOp>
[[gnu::always_inline]] inline void Arithmetic(TVornRuntime& runtime, const TVornObject& left,
                                              const TVornObject& right, TVornObject& out,
                                              IntOp intOp, FloatOp floatOp) {
  if (left.Kind == vkInt && right.Kind == vkInt) {
    out.SetInt(intOp(left.IntValue, right.IntValue));
  } else if (FloatPath(left, right)) {
    TVornExtended x = left.AsFloat(runtime);
    TVornExtended y = right.AsFloat(runtime);
    out = FloatResult(floatOp(x, y));
  } else {
    int32_t i = left.AsInt(runtime);
    int32_t j = right.AsInt(runtime);
    out.SetInt(intOp(i, j));
  }
}

// "<", "<=", ">", ">=": floating operands compare exactly as AsFloat gives
// them (a NaN orders with nothing); otherwise as signed integers.
template <class Relation>
[[gnu::always_inline]] inline void Ordering(TVornRuntime& runtime, const TVornObject& left,
                                            const TVornObject& right, TVornObject& out,
                                            Relation holds) {
  if (left.Kind == vkInt && right.Kind == vkInt) {
    SetTruth(out, holds(left.IntValue, right.IntValue));
  } else if (FloatPath(left, right)) {
    TVornExtended x = left.AsFloat(runtime);
    TVornExtended y = right.AsFloat(runtime);
    SetTruth(out, holds(x, y));
  } else {
    int32_t i = left.AsInt(runtime);
    int32_t j = right.AsInt(runtime);
    SetTruth(out, holds(i, j));
  }
}

// Whether "==" (or, when strict, "===") holds. A floating operand is never
// equal, and strict equality asks for the same kind first; neither case
// converts anything.
[[gnu::always_inline]] inline bool Equal(TVornRuntime& runtime, const TVornObject& left,
                                         const TVornObject& right, bool strict) {
  if (strict && left.Kind != right.Kind) return false;
  if (FloatPath(left, right)) return false;
  if (left.Kind == vkInt && right.Kind == vkInt) return left.IntValue == right.IntValue;
  int32_t i = left.AsInt(runtime);
  int32_t j = right.AsInt(runtime);
  return i == j;
}

// ---------------------------------------------------------------------------
// The rules, in the order of the word table.

// Whether a word that may end its run (Ends) can end it with these operands
// (null: an operand not known until the word runs). A word with no answer of
// its own below its rule is taken to end it at every use.
template <TVornWord Word> inline bool MayEnd(const TVornObject*, const TVornObject*) {
  return true;
}

// The variable a value names: the one spelled as the value converts to a
// string. A number is spelled into a buffer, not a text: a lookup needs only
// the bytes, and a new entry copies them.
[[gnu::noinline]] inline TVornVariableEntry& VariableSpelled(TVornRuntime& runtime,
                                                             const TVornObject& name) {
  if (name.Kind != vkBlock) {
    char spelled[kNumberTextSize];
    return runtime.Variables.Find(std::string_view(spelled, size_t(FormatPlain(name, spelled))));
  }
  TVornText key = name.AsString(runtime); // a block name runs here, first
  return runtime.Variables.Find(key);
}

[[gnu::always_inline]] inline TVornVariableEntry& VariableNamed(TVornRuntime& runtime,
                                                                const TVornObject& name) {
  if (name.Kind == vkString) [[likely]]
    return runtime.Variables.Find(name.Text);
  return VariableSpelled(runtime, name);
}

// "$": the variable named by the value's text; a name never used before gets
// an entry holding the default value.
[[gnu::always_inline]] inline void RuleGet(TVornRuntime& runtime, const TVornObject& name,
                                           TVornObject& out) {
  out = VariableNamed(runtime, name).Value;
}

[[gnu::always_inline]] inline void RuleAdd(TVornRuntime& runtime, const TVornObject& left,
                                           const TVornObject& right, TVornObject& out) {
  Arithmetic(runtime, left, right, out, WrapAdd,
             [](TVornExtended x, TVornExtended y) { return x + y; });
}

[[gnu::always_inline]] inline void RuleSubtract(TVornRuntime& runtime, const TVornObject& left,
                                                const TVornObject& right, TVornObject& out) {
  Arithmetic(runtime, left, right, out, WrapSubtract,
             [](TVornExtended x, TVornExtended y) { return x - y; });
}

[[gnu::always_inline]] inline void RuleMultiply(TVornRuntime& runtime, const TVornObject& left,
                                                const TVornObject& right, TVornObject& out) {
  Arithmetic(runtime, left, right, out, WrapMultiply,
             [](TVornExtended x, TVornExtended y) { return x * y; });
}

// "/": on the integer path the divisor is converted first, and a zero
// divisor writes the message and ends the run (false). The floating path
// tests nothing: IEEE 754 gives a signed infinity or a NaN.
[[gnu::always_inline]] inline bool RuleDivide(TVornRuntime& runtime, const TVornObject& left,
                                              const TVornObject& right, TVornObject& out) {
  if (FloatPath(left, right)) {
    TVornExtended x = left.AsFloat(runtime);
    TVornExtended y = right.AsFloat(runtime);
    out = FloatResult(x / y);
    return true;
  }
  int32_t divisor = right.AsInt(runtime);
  if (divisor == 0) {
    runtime.ReportError(TVornMessage::DivideByZero);
    return false;
  }
  int32_t dividend = left.AsInt(runtime);
  out.SetInt(WrapQuotient(dividend, divisor));
  return true;
}

// Whether "/" can end its run with these operands (null: not known before
// it runs). Only the integer path tests its divisor: a floating operand on
// either side, or a divisor known not to convert to 0, takes it elsewhere.
// A block divisor runs code when converted, so its integer is not known.
template <>
inline bool MayEnd<TVornWord::Divide>(const TVornObject* left, const TVornObject* right) {
  if ((left && PicksFloat(*left)) || (right && PicksFloat(*right))) return false;
  return !right || right->Kind == vkBlock || PlainAsInt(*right) == 0;
}

// ".": the right operand's text is made first, then the left one's.
[[gnu::always_inline]] inline void RuleConcat(TVornRuntime& runtime, const TVornObject& left,
                                              const TVornObject& right, TVornObject& out) {
  TVornText tail = right.AsString(runtime);
  TVornText head = left.AsString(runtime);
  out = TVornObject(TVornText::Concat(head, tail.View()));
}

// "=": the name is converted (a block name runs here), then the value is
// stored as it is, and the value is the result.
[[gnu::always_inline]] inline void RuleSet(TVornRuntime& runtime, const TVornObject& name,
                                           const TVornObject& value, TVornObject& out) {
  VariableNamed(runtime, name).Value = value;
  out = value;
}

[[gnu::always_inline]] inline void RuleLess(TVornRuntime& runtime, const TVornObject& left,
                                            const TVornObject& right, TVornObject& out) {
  Ordering(runtime, left, right, out, [](auto x, auto y) { return x < y; });
}

[[gnu::always_inline]] inline void RuleLessEqual(TVornRuntime& runtime, const TVornObject& left,
                                                 const TVornObject& right, TVornObject& out) {
  Ordering(runtime, left, right, out, [](auto x, auto y) { return x <= y; });
}

[[gnu::always_inline]] inline void RuleGreater(TVornRuntime& runtime, const TVornObject& left,
                                               const TVornObject& right, TVornObject& out) {
  Ordering(runtime, left, right, out, [](auto x, auto y) { return x > y; });
}

[[gnu::always_inline]] inline void RuleGreaterEqual(TVornRuntime& runtime, const TVornObject& left,
                                                    const TVornObject& right, TVornObject& out) {
  Ordering(runtime, left, right, out, [](auto x, auto y) { return x >= y; });
}

[[gnu::always_inline]] inline void RuleEqual(TVornRuntime& runtime, const TVornObject& left,
                                             const TVornObject& right, TVornObject& out) {
  SetTruth(out, Equal(runtime, left, right, false));
}

[[gnu::always_inline]] inline void RuleNotEqual(TVornRuntime& runtime, const TVornObject& left,
                                                const TVornObject& right, TVornObject& out) {
  SetTruth(out, !Equal(runtime, left, right, false));
}

[[gnu::always_inline]] inline void RuleStrictEqual(TVornRuntime& runtime, const TVornObject& left,
                                                   const TVornObject& right, TVornObject& out) {
  SetTruth(out, Equal(runtime, left, right, true));
}

[[gnu::always_inline]] inline void RuleStrictNotEqual(TVornRuntime& runtime,
                                                      const TVornObject& left,
                                                      const TVornObject& right, TVornObject& out) {
  SetTruth(out, !Equal(runtime, left, right, true));
}

// "print" and "println": a block runs (and may write) before its text is
// written. Numbers are written without making a text.
inline void WriteText(TVornRuntime& runtime, const TVornObject& value) {
  switch (value.Kind) {
  case vkString: runtime.Output.Write(value.Text.View()); return;
  case vkBlock: {
    TVornText text = value.AsString(runtime);
    runtime.Output.Write(text.View());
    return;
  }
  default: {
    char digits[kNumberTextSize];
    runtime.Output.Write(std::string_view(digits, size_t(FormatPlain(value, digits))));
    return;
  }
  }
}

[[gnu::always_inline]] inline void RulePrint(TVornRuntime& runtime, const TVornObject& value) {
  WriteText(runtime, value);
}

[[gnu::always_inline]] inline void RulePrintLine(TVornRuntime& runtime, const TVornObject& value) {
  WriteText(runtime, value);
  runtime.Output.Write("\n");
}

[[gnu::always_inline]] inline void RuleToInt(TVornRuntime& runtime, const TVornObject& value,
                                             TVornObject& out) {
  out.SetInt(value.AsInt(runtime));
}

// "float": the same single rounding as every floating result.
[[gnu::always_inline]] inline void RuleToFloat(TVornRuntime& runtime, const TVornObject& value,
                                               TVornObject& out) {
  out = FloatResult(value.AsFloat(runtime));
}

[[gnu::always_inline]] inline void RuleToString(TVornRuntime& runtime, const TVornObject& value,
                                                TVornObject& out) {
  out = TVornObject(value.AsString(runtime));
}

[[gnu::always_inline]] inline void RuleHelloWorld(TVornRuntime& runtime) {
  runtime.Output.Write("Hello World!\n");
}

} // namespace vorn
