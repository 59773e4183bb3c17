// vorn embedding API: what a typed host word's function and the library
// share for one call. vorn.hpp includes it; an embedder never needs it alone.
//
// A typed word (Runtime::DefineWord with a plain function) gets its operands
// already converted, as plain data, and leaves its result the same way: the
// code the header makes for each such word reads and writes this frame
// directly, without a call into the library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn::detail {

// What a typed word takes as an operand, or gives as its result.
enum class WordSlot : uint8_t { None, Int, Float, Text };

// Bytes that stay valid while the word's function runs.
struct WordText {
  const char* Data;
  size_t Size;
};

union WordValue {
  int32_t Int;
  double Float;
  WordText Text;
};

inline constexpr size_t kMaxWordOperands = 8;

struct WordFrame {
  // The operands, left first.
  WordValue Operands[kMaxWordOperands];
  // An Int or Float result is written here; a Text result is handed to
  // SetText before the function returns, which copies it.
  WordValue Result;
  void (*SetText)(WordFrame& frame, const char* data, size_t size);
  // The library's own.
  void* Library;
};

// The word's function (an object of the host's), called with its frame.
using WordInvoke = void (*)(void* function, WordFrame& frame);
// The same function for a word of at most two integer operands whose result
// is nothing or an integer: the operands and the result pass in registers,
// with no frame between. An operand the word does not take is given as 0;
// a word with no result returns 0.
using WordIntsInvoke = int32_t (*)(void* function, int32_t left, int32_t right);

struct WordSignature {
  uint8_t Operands;
  WordSlot Kinds[kMaxWordOperands];
  WordSlot Result;
  // Null unless the word is of the shape WordIntsInvoke calls.
  WordIntsInvoke Ints;
};

} // namespace vorn::detail
