// TVornObject: the one value type of the language.
//
// A value is a kind tag and one payload: a 32-bit integer, a floating number
// holding single precision in a double, or a text (string or block source).
// Values are copied freely; copying shares the immutable text.
#pragma once

#include "core/extended.hpp"
#include "core/numbers.hpp"
#include "core/text.hpp"

#include <cstdint>

namespace vorn {

class TVornRuntime;

enum ValueKind : int32_t { vkNull = 0, vkInt = 1, vkFloat = 2, vkString = 3, vkBlock = 4 };

// The text that the default value converts to.
inline constexpr std::string_view kNullText = "nullpo";

struct TVornObject {
  int32_t Kind = vkNull;
  int32_t IntValue = 0;
  double FloatValue = 0.0;
  TVornText Text;

  // The default value: nothing.
  TVornObject() noexcept = default;
  // A value of `kind` read from `text`: 1 reads an integer, 2 a double at
  // full precision, 3 and 4 keep the text, any other kind keeps nothing.
  TVornObject(int32_t kind, TVornText text);
  explicit TVornObject(int32_t value) noexcept : Kind(vkInt), IntValue(value) {}
  explicit TVornObject(float value) noexcept : Kind(vkFloat), FloatValue(value) {}
  explicit TVornObject(TVornText text) noexcept : Kind(vkString), Text(std::move(text)) {}

  TVornObject(const TVornObject&) = default;
  TVornObject(TVornObject&&) noexcept = default;
  TVornObject& operator=(const TVornObject&) = default;
  // Inline: storing a result into a variable is a step of most loops.
  [[gnu::always_inline]] TVornObject& operator=(TVornObject&& other) noexcept {
    Kind = other.Kind;
    IntValue = other.IntValue;
    FloatValue = other.FloatValue;
    Text = std::move(other.Text);
    return *this;
  }

  // Makes this value the integer `value`, as assigning TVornObject(value)
  // would, without a temporary: the words' results are written in place.
  [[gnu::always_inline]] void SetInt(int32_t value) noexcept {
    if (Text.Holds()) [[unlikely]]
      Text = TVornText();
    Kind = vkInt;
    IntValue = value;
    FloatValue = 0.0;
  }
  // The same for the floating value `value`.
  [[gnu::always_inline]] void SetFloat(float value) noexcept {
    if (Text.Holds()) [[unlikely]]
      Text = TVornText();
    Kind = vkFloat;
    IntValue = 0;
    FloatValue = value;
  }

  // The conversions never fail. A block is run (through `runtime`) and its
  // result converted in turn, as often as the results are blocks.
  // Numbers and strings convert inline: the words convert them in every
  // step of a loop.
  int32_t AsInt(TVornRuntime& runtime) const;
  TVornExtended AsFloat(TVornRuntime& runtime) const;
  TVornText AsString(TVornRuntime& runtime) const;
  // The value as program text; a block gives its own text and is not run.
  TVornText AsSource() const;
  // AsSource of a value that is no longer needed: its text is moved out.
  TVornText TakeSource();

  bool IsFloat() const noexcept { return Kind == vkFloat; }
};

// Readings of a string's text, cached with the text.
int32_t StringAsInt(const TVornText& text) noexcept;
double StringAsFloat(const TVornText& text) noexcept;

// The conversions of a value of the default value's kind that holds a host
// object (see core/host_object): a value of that kind with a text.
int32_t HostObjectAsInt(const TVornObject& value) noexcept;
double HostObjectAsFloat(const TVornObject& value) noexcept;

// Conversions of values that are not blocks; `value.Kind` must not be vkBlock.
// Inline: the words convert numbers and literals in every step of a loop.
// An integer, by far the most common, is tested for before the switch: a
// branch that is nearly always taken costs less than the switch's jump.
inline int32_t PlainAsInt(const TVornObject& value) noexcept {
  if (value.Kind == vkInt) [[likely]]
    return value.IntValue;
  switch (value.Kind) {
  case vkFloat: return TruncateToInt(value.FloatValue);
  case vkString: return StringAsInt(value.Text);
  // (The default value's kind, last: a host object is one with a text.)
  default: return value.Kind == vkNull && value.Text.Rep() ? HostObjectAsInt(value) : 0;
  }
}
inline TVornExtended PlainAsFloat(const TVornObject& value) noexcept {
  switch (value.Kind) {
  case vkInt: return TVornExtended(value.IntValue);
  case vkFloat: return TVornExtended(value.FloatValue);
  case vkString: return TVornExtended(StringAsFloat(value.Text));
  default:
    return TVornExtended(value.Kind == vkNull && value.Text.Rep() ? HostObjectAsFloat(value) : 0.0);
  }
}
TVornText PlainAsString(const TVornObject& value);

// The conversions of a block, which run it.
int32_t BlockAsInt(TVornRuntime& runtime, const TVornObject& block);
TVornExtended BlockAsFloat(TVornRuntime& runtime, const TVornObject& block);

inline int32_t TVornObject::AsInt(TVornRuntime& runtime) const {
  return Kind != vkBlock ? PlainAsInt(*this) : BlockAsInt(runtime, *this);
}
inline TVornExtended TVornObject::AsFloat(TVornRuntime& runtime) const {
  return Kind != vkBlock ? PlainAsFloat(*this) : BlockAsFloat(runtime, *this);
}
inline TVornText TVornObject::AsSource() const {
  return Kind == vkString || Kind == vkBlock ? Text : PlainAsString(*this);
}
inline TVornText TVornObject::TakeSource() {
  return Kind == vkString || Kind == vkBlock ? std::move(Text) : PlainAsString(*this);
}

// Whether a string's text is exactly how the integer it reads as is written
// ("12", "-3", not "012", "+1", "1.0" or "2147483648"): such a text converts
// to that integer, to that integer as a floating number, and back to itself,
// so any word that uses the value only as a number may read it as the
// integer.
bool SpellsInt(std::string_view text, int32_t& value) noexcept;

// Runs a block's text for a conversion, as a nested run of `runtime`, and
// returns its result. Declared here because converting a block runs it; the
// layer that runs code defines it, and this is the one call from the values
// up to it.
TVornObject RunBlockText(TVornRuntime& runtime, const TVornText& text);

// Writes the text of a number or the default value into `out` (at least
// kNumberTextSize bytes) without making a text; returns the length. Only for
// kinds other than strings and blocks.
int FormatPlain(const TVornObject& value, char* out) noexcept;

} // namespace vorn
