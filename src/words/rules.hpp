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

// Floating arithmetic without the extended unit.
//
// "+", "-", "*" and "/" on the floating path compute in extended precision
// (a 64-bit significand) and round the result once to single precision: two
// roundings of the exact result, first to 64 bits, then to 24. When both
// operands are single-precision numbers, that is the same number as the
// exact result rounded once to 24 bits, which is what single-precision
// arithmetic itself gives (IEEE 754 rounds every operation once, to nearest,
// ties to even): the intermediate precision (64) is at least twice the
// target's plus two (2 x 24 + 2 = 50), so rounding to it can neither make
// nor break a tie at 24 bits; and the extended exponent range holds every
// sum, difference, product and quotient of singles without overflow or
// underflow, so the first rounding is a rounding to 64 bits indeed, and a
// result too small or too large for single precision rounds to a subnormal,
// a zero or an infinity exactly as the single operation rounds it. An
// integer of magnitude at most 2^24 and the default value are
// single-precision numbers too. Only a NaN result differs: which operand's
// NaN, and which sign, an operation gives is the unit's own choice, so a NaN
// result is computed again in extended precision. Other operands take the
// extended path: strings (read at full double precision), larger integers,
// floating values that hold more than a single, and blocks.

// The single-precision number an operand is, when it is one. A string is
// its floating reading, kept with its text once made. (A double beyond the
// single range rounds to an infinity, which differs from it, and a NaN from
// itself: neither is taken for a single.)
[[gnu::always_inline]] inline bool ExactSingle(const TVornObject& value, float& single) {
  double wide;
  switch (value.Kind) {
  case vkFloat: wide = value.FloatValue; break;
  case vkInt:
    single = static_cast<float>(value.IntValue);
    return static_cast<uint32_t>(value.IntValue) + (uint32_t{1} << 24) <= (uint32_t{1} << 25);
  case vkString: {
    TextRep* rep = value.Text.Rep();
    if (!rep || !(rep->Flags & TextRep::HasFloat)) return false;
    wide = rep->CachedFloat;
    break;
  }
  case vkNull:
    if (value.Text.Rep()) return false; // a host's object converts through its type
    single = 0.0f;
    return true;
  default: return false;
  }
  single = static_cast<float>(wide);
  return static_cast<double>(single) == wide;
}

// The floating path of "+", "-", "*" and "/" when an operand is no single,
// or the result is a NaN: in extended precision. (The paths out of line give
// their results rather than write them: the result's place is then known to
// hold no text, and nothing need be released from it.)
template <class ExtendedOp>
[[gnu::noinline]] float ExtendedArithmetic(TVornRuntime& runtime, const TVornObject& left,
                                           const TVornObject& right, ExtendedOp extendedOp) {
  TVornExtended x = left.AsFloat(runtime);
  TVornExtended y = right.AsFloat(runtime);
  return RoundToSingle(extendedOp(x, y));
}

// The floating path: single-precision arithmetic where it gives the same
// number (see above), else extended.
template <class SingleOp, class ExtendedOp>
[[gnu::noinline]] void FloatArithmetic(TVornRuntime& runtime, const TVornObject& left,
                                       const TVornObject& right, TVornObject& out,
                                       SingleOp singleOp, ExtendedOp extendedOp) {
  float x, y;
  if (ExactSingle(left, x) && ExactSingle(right, y)) [[likely]] {
    const float result = singleOp(x, y);
    if (result == result) [[likely]] {
      out.SetFloat(result);
      return;
    }
  }
  out.SetFloat(ExtendedArithmetic(runtime, left, right, extendedOp));
}

// The integer path of "+", "-", "*" for operands that need converting.
// A string read as an integer once keeps the reading with its text (a value
// stored by "=" stays the literal's text), and is read here without a call.
[[gnu::always_inline]] inline int32_t KeptOrConvertedInt(TVornRuntime& runtime,
                                                         const TVornObject& value) {
  if (value.Kind == vkString)
    if (const TextRep* rep = value.Text.Rep(); rep && (rep->Flags & TextRep::HasInt))
      return rep->CachedInt;
  return value.AsInt(runtime);
}
template <class IntOp>
[[gnu::noinline]] int32_t ConvertedIntArithmetic(TVornRuntime& runtime, const TVornObject& left,
                                                 const TVornObject& right, IntOp intOp) {
  int32_t i = KeptOrConvertedInt(runtime, left);
  int32_t j = KeptOrConvertedInt(runtime, right);
  return intOp(i, j);
}

// ---------------------------------------------------------------------------
// Shared shapes of the rules.

// "+", "-", "*": the kind tags choose the path. Two integers need no
// conversion, which makes them the quick case of the same rule.
template <class IntOp, class SingleOp, class ExtendedOp>
[[gnu::always_inline]] inline void
Arithmetic(TVornRuntime& runtime, const TVornObject& left, const TVornObject& right,
           TVornObject& out, IntOp intOp, SingleOp singleOp, ExtendedOp extendedOp) {
  if (left.Kind == vkInt && right.Kind == vkInt) {
    out.SetInt(intOp(left.IntValue, right.IntValue));
  } else if (FloatPath(left, right)) {
    FloatArithmetic(runtime, left, right, out, singleOp, extendedOp);
  } else {
    out.SetInt(ConvertedIntArithmetic(runtime, left, right, intOp));
  }
}

// The number a floating comparison compares: AsFloat of the value, which is
// always a number a double holds exactly, so doubles compare as the
// extended numbers would. Strings (read once and kept with their text) and
// blocks (run by the conversion) are read out of line.
[[gnu::noinline]] inline double ConvertedDouble(TVornRuntime& runtime, const TVornObject& value) {
  return static_cast<double>(value.AsFloat(runtime));
}
[[gnu::always_inline]] inline double AsDouble(TVornRuntime& runtime, const TVornObject& value) {
  switch (value.Kind) {
  case vkFloat: return value.FloatValue;
  case vkInt: return value.IntValue;
  case vkNull: return value.Text.Rep() ? ConvertedDouble(runtime, value) : 0.0;
  default: return ConvertedDouble(runtime, value);
  }
}

// "<", "<=", ">", ">=" for operands that need converting to integers.
template <class Relation>
[[gnu::noinline]] bool ConvertedOrdering(TVornRuntime& runtime, const TVornObject& left,
                                         const TVornObject& right, Relation holds) {
  int32_t i = KeptOrConvertedInt(runtime, left);
  int32_t j = KeptOrConvertedInt(runtime, right);
  return holds(i, j);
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
    double x = AsDouble(runtime, left);
    double y = AsDouble(runtime, right);
    SetTruth(out, holds(x, y));
  } else {
    SetTruth(out, ConvertedOrdering(runtime, left, right, holds));
  }
}

// Whether "==" (or, when strict, "===") holds. A floating operand is never
// equal, and strict equality asks for the same kind first; neither case
// converts anything.
[[gnu::noinline]] inline bool ConvertedEqual(TVornRuntime& runtime, const TVornObject& left,
                                             const TVornObject& right) {
  int32_t i = left.AsInt(runtime);
  int32_t j = right.AsInt(runtime);
  return i == j;
}
[[gnu::always_inline]] inline bool Equal(TVornRuntime& runtime, const TVornObject& left,
                                         const TVornObject& right, bool strict) {
  if (strict && left.Kind != right.Kind) return false;
  if (FloatPath(left, right)) return false;
  if (left.Kind == vkInt && right.Kind == vkInt) return left.IntValue == right.IntValue;
  return ConvertedEqual(runtime, left, right);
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
  // An integer names the variable its decimal text spells, which the table
  // finds from the number itself.
  if (name.Kind == vkInt) return runtime.Variables.FindNumber(name.IntValue);
  // (A host's object names the variable its type spells it as.)
  if (name.Kind != vkBlock && !name.Text.Rep()) {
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
  Arithmetic(
      runtime, left, right, out, WrapAdd, [](float x, float y) { return x + y; },
      [](TVornExtended x, TVornExtended y) { return x + y; });
}

[[gnu::always_inline]] inline void RuleSubtract(TVornRuntime& runtime, const TVornObject& left,
                                                const TVornObject& right, TVornObject& out) {
  Arithmetic(
      runtime, left, right, out, WrapSubtract, [](float x, float y) { return x - y; },
      [](TVornExtended x, TVornExtended y) { return x - y; });
}

[[gnu::always_inline]] inline void RuleMultiply(TVornRuntime& runtime, const TVornObject& left,
                                                const TVornObject& right, TVornObject& out) {
  Arithmetic(
      runtime, left, right, out, WrapMultiply, [](float x, float y) { return x * y; },
      [](TVornExtended x, TVornExtended y) { return x * y; });
}

// The integer path of a word that divides: the divisor is converted first,
// and a zero divisor writes the division's message and ends the run (false).
template <class IntOp>
[[gnu::always_inline]] inline bool DividedInts(TVornRuntime& runtime, const TVornObject& left,
                                               const TVornObject& right, TVornObject& out,
                                               IntOp intOp) {
  int32_t divisor = right.AsInt(runtime);
  if (divisor == 0) {
    runtime.ReportError(TVornMessage::DivideByZero);
    return false;
  }
  int32_t dividend = left.AsInt(runtime);
  out.SetInt(intOp(dividend, divisor));
  return true;
}

// "/": the integer path as DividedInts says. The floating path tests
// nothing: IEEE 754 gives a signed infinity or a NaN.
[[gnu::always_inline]] inline bool RuleDivide(TVornRuntime& runtime, const TVornObject& left,
                                              const TVornObject& right, TVornObject& out) {
  if (FloatPath(left, right)) {
    FloatArithmetic(
        runtime, left, right, out, [](float x, float y) { return x / y; },
        [](TVornExtended x, TVornExtended y) { return x / y; });
    return true;
  }
  return DividedInts(runtime, left, right, out, WrapQuotient);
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
// (Out of line: making two texts and a third costs far more than a call.)
// The bytes a value converts to where that takes neither a run nor a host's
// type: a string's own, or a number's spelling, written into `digits`.
inline bool PlainBytes(const TVornObject& value, char* digits, std::string_view& bytes) {
  if (value.Kind == vkString) {
    bytes = value.Text.View();
    return true;
  }
  if (value.Kind == vkBlock || (value.Kind == vkNull && value.Text.Rep())) return false;
  bytes = std::string_view(digits, size_t(FormatPlain(value, digits)));
  return true;
}

[[gnu::noinline]] inline void RuleConcat(TVornRuntime& runtime, const TVornObject& left,
                                         const TVornObject& right, TVornObject& out) {
  // A computed name ("q" r $ .) joins a short head and a number: neither
  // becomes a text of its own on the way. A head that is a counted text may
  // grow in place (Concat), which is what builds long texts in linear time.
  char headDigits[kNumberTextSize], tailDigits[kNumberTextSize];
  std::string_view head, tail;
  if (PlainBytes(right, tailDigits, tail) && PlainBytes(left, headDigits, head)) {
    const bool fits = head.size() + tail.size() - 1 < TVornText::kShortBytes;
    out = TVornObject(!fits && left.Kind == vkString ? TVornText::Concat(left.Text, tail)
                                                     : TVornText::Joined(head, tail));
    return;
  }
  TVornText tailText = right.AsString(runtime);
  TVornText headText = left.AsString(runtime);
  out = TVornObject(TVornText::Concat(headText, tailText.View()));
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
[[gnu::noinline]] inline void WriteConverted(TVornRuntime& runtime, const TVornObject& value) {
  // A block runs; a host's object converts through its type.
  if (value.Kind == vkBlock || value.Text.Rep()) {
    TVornText text = value.AsString(runtime);
    runtime.Output.Write(text.View());
    return;
  }
  char digits[kNumberTextSize];
  runtime.Output.Write(std::string_view(digits, size_t(FormatPlain(value, digits))));
}
[[gnu::always_inline]] inline void WriteText(TVornRuntime& runtime, const TVornObject& value) {
  switch (value.Kind) {
  case vkString: runtime.Output.Write(value.Text.View()); return;
  default: WriteConverted(runtime, value); return;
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

// "float": the same single rounding as every floating result. A number's
// AsFloat is a double (or an integer a double holds), so rounding it to
// single at once rounds as the extended number would; a NaN is left to the
// extended path, whose rules for its sign and payload every build keeps.
[[gnu::noinline]] inline float ConvertedToFloat(TVornRuntime& runtime, const TVornObject& value) {
  return RoundToSingle(value.AsFloat(runtime));
}
[[gnu::always_inline]] inline void RuleToFloat(TVornRuntime& runtime, const TVornObject& value,
                                               TVornObject& out) {
  if (value.Kind == vkInt) {
    out.SetFloat(static_cast<float>(value.IntValue));
  } else if (value.Kind == vkFloat && value.FloatValue == value.FloatValue) {
    out.SetFloat(RoundToSingle(value.FloatValue));
  } else {
    out.SetFloat(ConvertedToFloat(runtime, value));
  }
}

[[gnu::noinline]] inline void RuleToString(TVornRuntime& runtime, const TVornObject& value,
                                           TVornObject& out) {
  out = TVornObject(value.AsString(runtime));
}

[[gnu::always_inline]] inline void RuleHelloWorld(TVornRuntime& runtime) {
  runtime.Output.Write("Hello World!\n");
}

} // namespace vorn

// The rule of the word a build of the tests adds (see word_table.hpp).
#ifdef VORN_GROWTH_WORD
#include "growth/word_rule.hpp"
#endif
