// Conversions of values between kinds.
#include "core/value.hpp"

#include "core/host_object.hpp"
#include "core/numbers.hpp"

#include <cstring>

namespace vorn {

int32_t StringAsInt(const TVornText& text) noexcept {
  TextRep* rep = text.Rep();
  if (!rep) return ReadInt(text.View()); // empty or short: nothing to keep
  if (!(rep->Flags & TextRep::HasInt)) {
    rep->CachedInt = ReadInt(text.View());
    rep->Flags |= TextRep::HasInt;
  }
  return rep->CachedInt;
}

double StringAsFloat(const TVornText& text) noexcept {
  TextRep* rep = text.Rep();
  if (!rep) return ReadFloat(text.View()); // empty or short: nothing to keep
  if (!(rep->Flags & TextRep::HasFloat)) {
    rep->CachedFloat = ReadFloat(text.View());
    rep->Flags |= TextRep::HasFloat;
  }
  return rep->CachedFloat;
}

namespace {

// Runs block values until the result is something else. A loop rather than
// recursion, so a chain of blocks returning blocks does not deepen nesting.
TVornObject RunBlocks(TVornRuntime& runtime, const TVornObject& block) {
  // The caller's block is only read; each later block is moved out of `result`, so `code` holds
  // its text while it runs.
  TVornObject result = RunBlockText(runtime, block.Text);
  while (result.Kind == vkBlock) {
    TVornText code = std::move(result.Text);
    result = RunBlockText(runtime, code);
  }
  return result;
}

} // namespace

TVornObject::TVornObject(int32_t kind, TVornText text) : Kind(kind) {
  switch (kind) {
  case vkInt: IntValue = ReadInt(text.View()); break;
  case vkFloat: FloatValue = ReadFloat(text.View()); break;
  case vkString:
  case vkBlock: Text = std::move(text); break;
  default: break;
  }
}

// No terminator follows the default value's text, so callers must go by the returned length. A
// string or block passed here would also come out as that text.
int FormatPlain(const TVornObject& value, char* out) noexcept {
  switch (value.Kind) {
  case vkInt: return WriteInt(value.IntValue, out);
  case vkFloat: return WriteFloat(value.FloatValue, out);
  default: std::memcpy(out, kNullText.data(), kNullText.size()); return int(kNullText.size());
  }
}

TVornText PlainAsString(const TVornObject& value) {
  if (value.Kind == vkString || value.Kind == vkBlock) return value.Text;
  if (value.Kind == vkNull && value.Text.Rep()) return HostObjectAsString(value);
  char digits[kNumberTextSize];
  return TVornText::Made(std::string_view(digits, size_t(FormatPlain(value, digits))));
}

bool SpellsInt(std::string_view text, int32_t& value) noexcept {
  // An optional minus sign, then digits without a leading zero (but "0"
  // itself), within the 32-bit range: exactly the texts WriteInt writes.
  size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  size_t digits = text.size() - i;
  // The empty check comes first, so "" and "-" never reach text[i]. "-0" fails through i == 1, and
  // at most ten digits keep `magnitude` far inside 64 bits.
  if (digits == 0 || digits > 10 || (text[i] == '0' && (digits > 1 || i == 1))) return false;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
  }
  int64_t signedValue = text[0] == '-' ? -magnitude : magnitude;
  // "-2147483648" passes because 2147483648 is negated in 64 bits first; without the sign it
  // fails, leaving `value` untouched.
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
  value = static_cast<int32_t>(signedValue);
  return true;
}

// RunBlocks never returns a block, which is what PlainAsInt requires.
int32_t BlockAsInt(TVornRuntime& runtime, const TVornObject& block) {
  return PlainAsInt(RunBlocks(runtime, block));
}

TVornExtended BlockAsFloat(TVornRuntime& runtime, const TVornObject& block) {
  return PlainAsFloat(RunBlocks(runtime, block));
}

TVornText TVornObject::AsString(TVornRuntime& runtime) const {
  if (Kind != vkBlock) return PlainAsString(*this);
  return PlainAsString(RunBlocks(runtime, *this));
}

} // namespace vorn
