// The table of words: every keyword of the language, one line each.
//
// Everything that lists the words is made from this table: the word ids, the
// keyword lookup, the keyword list that tools read, the stack-facing words,
// the compiled engine's ops and dispatch, and every fact the compiler uses
// about a word. Adding a word is one line here and one rule function
// (words/rules.hpp) named Rule<Id>; the build checks that the two agree.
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
//   Pure      Yes when, given operands that are no blocks and with which it
//             cannot end the run (see Ends), the rule has no effect besides
//             its result, so the compiler may work it out ahead (a word that
//             writes, reads or stores never is)
//   Ends      Yes when the word may end the run it is in (its rule then
//             returns false, having written the message): the compiler keeps
//             an exit for it, and asks MayEnd (words/rules.hpp) whether given
//             operands can take it
//   Variable  Reads: the word pushes the value of the variable its operand
//             names; Writes: it stores its right operand in the variable its
//             left operand names; No: it reaches no variable itself
//   Converts  All: the rule converts every operand (a block operand runs);
//             Left: only the left one, the right one is taken as it is
//   Result    what it pushes: Made, a new integer, floating number or string
//             (never a block); Right, its right operand as it is; Read, a
//             value read from the variable table; Run, a run's result; None
//   Summary   what the word does, in a line, for tools that describe it
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// A build of the tests adds a word to the table (tests/growth), to show
// that a word is one line here and one rule.
#ifdef VORN_GROWTH_WORD
#include "growth/word_line.hpp"
#else
#define VORN_GROWTH_WORDS(X)
#endif

// X(Id, Spelling, Pops, Pushes, Role, Literal, Pure, Ends, Variable, Converts, Result, Summary)
#define VORN_WORDS(X)                                                                              \
  X(Clear, ";", 0, 0, Own, No, No, No, No, All, None, "empties the stack")                         \
  X(Get, "$", 1, 1, Value, Yes, No, No, Reads, All, Read,                                          \
    "pushes the value of the named variable")                                                      \
  X(Add, "+", 2, 1, Value, Number, Yes, No, No, All, Made, "adds two numbers")                     \
  X(Subtract, "-", 2, 1, Value, Number, Yes, No, No, All, Made,                                    \
    "subtracts the top from the one below")                                                        \
  X(Multiply, "*", 2, 1, Value, Number, Yes, No, No, All, Made, "multiplies two numbers")          \
  X(Divide, "/", 2, 1, Value, Number, Yes, Yes, No, All, Made,                                     \
    "divides the one below by the top; an integer division by zero ends the run")                  \
  X(Concat, ".", 2, 1, Value, Yes, Yes, No, No, All, Made, "joins two values' texts")              \
  X(Run, "!", 1, 1, Control, Yes, No, No, No, All, Run,                                            \
    "runs a value as code and pushes its result")                                                  \
  X(Set, "=", 2, 1, Value, Yes, No, No, Writes, Left, Right,                                       \
    "stores the top in the variable named below it, and pushes it")                                \
  X(Less, "<", 2, 1, Value, Number, Yes, No, No, All, Made, "1 if less than, else 0")              \
  X(LessEqual, "<=", 2, 1, Value, Number, Yes, No, No, All, Made,                                  \
    "1 if less than or equal, else 0")                                                             \
  X(Greater, ">", 2, 1, Value, Number, Yes, No, No, All, Made, "1 if greater than, else 0")        \
  X(GreaterEqual, ">=", 2, 1, Value, Number, Yes, No, No, All, Made,                               \
    "1 if greater than or equal, else 0")                                                          \
  X(Equal, "==", 2, 1, Value, Number, Yes, No, No, All, Made,                                      \
    "1 if the integers are equal (never for a floating operand), else 0")                          \
  X(NotEqual, "!=", 2, 1, Value, Number, Yes, No, No, All, Made, "the opposite of ==")             \
  X(StrictEqual, "===", 2, 1, Value, Yes, Yes, No, No, All, Made,                                  \
    "1 if the kinds are the same and the integers equal (never for floating ones), else 0")        \
  X(StrictNotEqual, "!==", 2, 1, Value, Yes, Yes, No, No, All, Made, "the opposite of ===")        \
  X(If, "if", 2, 0, Control, Yes, No, No, No, All, None, "runs the body below when the top holds") \
  X(While, "while", 2, 0, Control, Yes, No, No, No, All, None,                                     \
    "runs the body below as long as the condition's run on top holds")                             \
  X(Choose, "?", 3, 1, Control, Yes, No, No, No, All, Run,                                         \
    "runs the first or the second value below the condition, and pushes its result")               \
  X(Print, "print", 1, 0, Value, Yes, No, No, No, All, None, "writes the value's text")            \
  X(PrintLine, "println", 1, 0, Value, Yes, No, No, No, All, None,                                 \
    "writes the value's text and a line feed")                                                     \
  X(ToInt, "int", 1, 1, Value, Yes, Yes, No, No, All, Made, "the value as an integer")             \
  X(ToFloat, "float", 1, 1, Value, Yes, Yes, No, No, All, Made, "the value as a floating number")  \
  X(ToString, "string", 1, 1, Value, Yes, Yes, No, No, All, Made, "the value as a string")         \
  X(Return, "return", 0, 0, Own, No, No, No, No, All, None, "ends the run")                        \
  X(End, "", 0, 0, Own, No, No, No, No, All, None, "the end of the text: ends the run")            \
  X(HelloWorld, "HelloWorld", 0, 0, Value, No, No, No, No, All, None, "writes a greeting")         \
  VORN_GROWTH_WORDS(X)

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

enum class TVornVariableUse : uint8_t { No, Reads, Writes };

enum class TVornConverts : uint8_t { All, Left };

enum class TVornResult : uint8_t { None, Made, Right, Read, Run };

struct TVornWordInfo {
  std::string_view Spelling;
  uint8_t Pops;
  uint8_t Pushes;
  TVornRole Role;
  TVornLiteralForm Literal;
  bool Pure;
  bool Ends;
  TVornVariableUse Variable;
  TVornConverts Converts;
  TVornResult Result;
  std::string_view Summary;
};

namespace word_table {
inline constexpr bool Yes = true;
inline constexpr bool No = false;
} // namespace word_table

inline constexpr std::array<TVornWordInfo, kWordCount> kWords = {{
#define VORN_WORD_INFO(Id, Spelling, Pops, Pushes, Role, Literal, Pure, Ends, Variable, Converts,  \
                       Result, Summary)                                                            \
  {Spelling,                                                                                       \
   Pops,                                                                                           \
   Pushes,                                                                                         \
   TVornRole::Role,                                                                                \
   TVornLiteralForm::Literal,                                                                      \
   word_table::Pure,                                                                               \
   word_table::Ends,                                                                               \
   TVornVariableUse::Variable,                                                                     \
   TVornConverts::Converts,                                                                        \
   TVornResult::Result,                                                                            \
   Summary},
    VORN_WORDS(VORN_WORD_INFO)
#undef VORN_WORD_INFO
}};

inline constexpr const TVornWordInfo& InfoOf(TVornWord word) {
  return kWords[static_cast<size_t>(word)];
}

namespace word_table {

// The columns of a line must fit together; the build fails where they don't.
constexpr bool CheckLine(const TVornWordInfo& w) {
  if (w.Pops > 3 || w.Pushes > 1) throw "a word takes at most three values and pushes one";
  if ((w.Result == TVornResult::None) != (w.Pushes == 0)) throw "Result says what is pushed";
  if (w.Role == TVornRole::Value && w.Pops == 3) throw "value words take at most two operands";
  if (w.Role == TVornRole::Own && (w.Pops != 0 || w.Pushes != 0))
    throw "a run's own actions take nothing and push nothing";
  if (w.Ends && w.Role != TVornRole::Value) throw "only value words end runs through a rule";
  if (w.Ends && w.Pushes == 0) throw "a word that may end its run pushes its result";
  if (w.Pure && (w.Role != TVornRole::Value || w.Variable != TVornVariableUse::No ||
                 w.Result != TVornResult::Made))
    throw "a pure word makes its result from its operands alone";
  if (w.Converts == TVornConverts::Left && w.Pops != 2) throw "Left names one of two operands";
  if (w.Result == TVornResult::Right && (w.Pops != 2 || w.Converts != TVornConverts::Left))
    throw "a word that pushes its right operand as it is does not convert it";
  if (w.Variable == TVornVariableUse::Reads &&
      (w.Pops != 1 || w.Result != TVornResult::Read || w.Literal == TVornLiteralForm::No))
    throw "a read takes the name and pushes the value";
  if (w.Variable == TVornVariableUse::Writes &&
      (w.Pops != 2 || w.Result != TVornResult::Right || w.Literal == TVornLiteralForm::No))
    throw "a store takes the name and the value, and pushes the value";
  return true;
}

constexpr bool CheckTable() {
  for (const TVornWordInfo& w : kWords)
    CheckLine(w);
  return true;
}
static_assert(CheckTable());

// The one word of a variable use (the compiler folds reads and stores of
// literal names into the ops around them).
constexpr TVornWord OnlyWordThat(TVornVariableUse use) {
  size_t found = kWordCount;
  for (size_t i = 0; i < kWordCount; ++i) {
    if (kWords[i].Variable != use) continue;
    if (found != kWordCount) throw "one word of each variable use";
    found = i;
  }
  if (found == kWordCount) throw "no word of this variable use";
  return static_cast<TVornWord>(found);
}

} // namespace word_table

// "$" and "=": the words that read and write a variable by name.
inline constexpr TVornWord kReadWord = word_table::OnlyWordThat(TVornVariableUse::Reads);
inline constexpr TVornWord kWriteWord = word_table::OnlyWordThat(TVornVariableUse::Writes);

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
