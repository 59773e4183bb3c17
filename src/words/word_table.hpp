// The table of words: every keyword of the language, one line each.
//
// Everything that lists the words is made from this table: the word ids, the
// keyword lookup, the keyword list that tools read, the stack-facing words,
// and the compiled engine's ops and dispatch. Adding a word is one line here
// and one rule function (words/rules.hpp) named Rule<Id>.
//
// Columns:
//   Id        the word's name in the code
//   Spelling  the keyword, matched exactly (same length, same bytes)
//   Pops      how many values the word takes off the stack
//   Pushes    how many it puts back (0 or 1)
//   Role      Value: a rule computes what it pushes from what it pops;
//             Control: it runs code ("!", "if", "?", "while");
//             Own: the run's own action (";", "return", the empty word)
//   Literal   Yes when its operands may come straight from literals of the
//             text: the engine then has a form of the word that reads the
//             literal without the stack. Number when moreover the word uses
//             its operands only through their numbers (their integer and
//             floating conversions), so that a literal spelling an integer
//             exactly as the integer is written may be read once, as that
//             integer
//   Pure      Yes when, given operands that are no blocks, the rule has no
//             effect besides its result, so the compiler may work it out
//             ahead (a word that writes, reads or stores never is)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// X(Id, Spelling, Pops, Pushes, Role, Literal, Pure)
#define VORN_WORDS(X)                                                                              \
  X(Clear, ";", 0, 0, Own, No, No)                                                                 \
  X(Get, "$", 1, 1, Value, Yes, No)                                                                \
  X(Add, "+", 2, 1, Value, Number, Yes)                                                            \
  X(Subtract, "-", 2, 1, Value, Number, Yes)                                                       \
  X(Multiply, "*", 2, 1, Value, Number, Yes)                                                       \
  X(Divide, "/", 2, 1, Value, Number, Yes)                                                         \
  X(Concat, ".", 2, 1, Value, Yes, Yes)                                                            \
  X(Run, "!", 1, 1, Control, Yes, No)                                                              \
  X(Set, "=", 2, 1, Value, Yes, No)                                                                \
  X(Less, "<", 2, 1, Value, Number, Yes)                                                           \
  X(LessEqual, "<=", 2, 1, Value, Number, Yes)                                                     \
  X(Greater, ">", 2, 1, Value, Number, Yes)                                                        \
  X(GreaterEqual, ">=", 2, 1, Value, Number, Yes)                                                  \
  X(Equal, "==", 2, 1, Value, Number, Yes)                                                         \
  X(NotEqual, "!=", 2, 1, Value, Number, Yes)                                                      \
  X(StrictEqual, "===", 2, 1, Value, Yes, Yes)                                                     \
  X(StrictNotEqual, "!==", 2, 1, Value, Yes, Yes)                                                  \
  X(If, "if", 2, 0, Control, Yes, No)                                                              \
  X(While, "while", 2, 0, Control, Yes, No)                                                        \
  X(Choose, "?", 3, 1, Control, Yes, No)                                                           \
  X(Print, "print", 1, 0, Value, Yes, No)                                                          \
  X(PrintLine, "println", 1, 0, Value, Yes, No)                                                    \
  X(ToInt, "int", 1, 1, Value, Yes, Yes)                                                           \
  X(ToFloat, "float", 1, 1, Value, Yes, Yes)                                                       \
  X(ToString, "string", 1, 1, Value, Yes, Yes)                                                     \
  X(Return, "return", 0, 0, Own, No, No)                                                           \
  X(End, "", 0, 0, Own, No, No)                                                                    \
  X(HelloWorld, "HelloWorld", 0, 0, Value, No, No)

// Expands its argument for words of one role only, so that code generated
// from the table can name a rule only where one exists.
#define VORN_IF_Value(...) __VA_ARGS__
#define VORN_IF_Control(...)
#define VORN_IF_Own(...)

namespace vorn {

enum class TVornWord : uint8_t {
#define VORN_WORD_ID(Id, ...) Id,
  VORN_WORDS(VORN_WORD_ID)
#undef VORN_WORD_ID
  // Not a keyword: the word is pushed as a string value.
  None,
};

inline constexpr size_t kWordCount = static_cast<size_t>(TVornWord::None);

enum class TVornRole : uint8_t { Value, Control, Own };

enum class TVornLiteralForm : uint8_t { No, Yes, Number };

struct TVornWordInfo {
  std::string_view Spelling;
  uint8_t Pops;
  uint8_t Pushes;
  TVornRole Role;
  TVornLiteralForm Literal;
  bool Pure;
};

namespace word_table {
inline constexpr bool Yes = true;
inline constexpr bool No = false;
} // namespace word_table

inline constexpr std::array<TVornWordInfo, kWordCount> kWords = {{
#define VORN_WORD_INFO(Id, Spelling, Pops, Pushes, Role, Literal, Pure)                            \
  {Spelling, Pops, Pushes, TVornRole::Role, TVornLiteralForm::Literal, word_table::Pure},
    VORN_WORDS(VORN_WORD_INFO)
#undef VORN_WORD_INFO
}};

inline constexpr const TVornWordInfo& InfoOf(TVornWord word) {
  return kWords[static_cast<size_t>(word)];
}

namespace word_table {

// The keyword lookup: a word's length and its first and last bytes pick one
// slot. The slot keeps its keyword's length and end bytes, so that most words
// that are no keyword are turned away without reading the spelling, and a
// keyword of one or two bytes is confirmed without it. The table is built at
// compile time and the build fails if two keywords would share a slot.
struct TSlot {
  uint8_t Length = 0; // 0 for an empty slot: the empty word is tested first
  unsigned char First = 0;
  unsigned char Last = 0;
  TVornWord Word = TVornWord::None;
};

constexpr size_t kSlots = 256;

// Two additions and a mask, cheap for every word; BuildSlots proves that it
// gives every keyword a slot of its own.
constexpr size_t SlotOf(size_t length, unsigned char first, unsigned char last) {
  return (first + last + length * 8) % kSlots;
}

constexpr std::array<TSlot, kSlots> BuildSlots() {
  std::array<TSlot, kSlots> slots{};
  for (size_t i = 0; i < kWordCount; ++i) {
    std::string_view spelling = kWords[i].Spelling;
    if (spelling.empty()) continue; // the empty word is tested first
    if (spelling.size() > UINT8_MAX) throw "keyword too long for its slot";
    const auto first = static_cast<unsigned char>(spelling.front());
    const auto last = static_cast<unsigned char>(spelling.back());
    TSlot& slot = slots[SlotOf(spelling.size(), first, last)];
    if (slot.Length != 0) throw "keyword slots collide";
    slot = {static_cast<uint8_t>(spelling.size()), first, last, static_cast<TVornWord>(i)};
  }
  return slots;
}

inline constexpr std::array<TSlot, kSlots> kSlotTable = BuildSlots();

} // namespace word_table

// The keyword a word spells, or None. Inline: a script asks it for every word.
inline TVornWord KeywordOf(std::string_view word) noexcept {
  if (word.empty()) return TVornWord::End;
  const auto first = static_cast<unsigned char>(word.front());
  const auto last = static_cast<unsigned char>(word.back());
  const word_table::TSlot& slot =
      word_table::kSlotTable[word_table::SlotOf(word.size(), first, last)];
  if (slot.Length != word.size() || slot.First != first || slot.Last != last)
    return TVornWord::None;
  // Only the bytes between the ends are left to compare, in place: keywords
  // are a few bytes, shorter than a call.
  if (word.size() > 2) {
    std::string_view spelling = InfoOf(slot.Word).Spelling;
    for (size_t i = 1; i + 1 < word.size(); ++i)
      if (spelling[i] != word[i]) return TVornWord::None;
  }
  return slot.Word;
}

} // namespace vorn

namespace vorn {

// The keywords in table order, for tools that list them (editor syntax files
// are checked against this list).
inline constexpr std::array<std::string_view, kWordCount> Keywords() {
  std::array<std::string_view, kWordCount> words{};
  for (size_t i = 0; i < kWordCount; ++i)
    words[i] = kWords[i].Spelling;
  return words;
}

} // namespace vorn
