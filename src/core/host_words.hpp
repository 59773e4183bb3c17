// Words an embedding host defines: C++ functions that scripts call by name.
//
// A host word has a fixed effect on the stack, declared when it is defined,
// as every built-in word has: the compiler relies on knowing what the stack
// holds at each point. The word sees only its own operands and fills only
// its own results, so it can never reach values of the run that are not its
// own.
#pragma once

#include "core/value.hpp"
#include "core/value_stack.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorn {

// The most operands a host word may take, and the most results it may give.
inline constexpr size_t kMaxHostOperands = 8;
inline constexpr size_t kMaxHostResults = 8;

struct TVornHostWord;

// One call of a host word. Its operands stay where they are on the runtime's
// stack while it runs (from First up, the right operand on top), and the
// results it pushes go above them; when it returns, the results take the
// operands' place. Nothing is copied or allocated for a call, and a word can
// reach no value of the run beneath its own operands.
//
// Code the word runs (a block operand it converts, a nested run) starts
// above all of that and leaves the stack as it found it; only indexes into
// the stack, never addresses, are kept across it.
class TVornHostCall {
public:
  TVornHostCall(TVornRuntime& runtime, TVornValueStack& stack, const TVornHostWord& word,
                size_t first)
      : Runtime(runtime), Word(word), stack_(stack), first_(first) {}
  TVornHostCall(const TVornHostCall&) = delete;
  TVornHostCall& operator=(const TVornHostCall&) = delete;

  // The operand popped next, where it lies (valid until code runs), or
  // nullptr past the word's operands.
  TVornObject* PeekOperand();
  // The operand popped next; the default value past the word's operands.
  TVornObject PopOperand();
  // The integer conversion of the operand popped next.
  int32_t PopInt();
  // Pushes the next result; std::logic_error past the word's result count.
  void PushResult(TVornObject value);
  // Ends the innermost run once the word returns, with this error.
  void Fail(std::string message) {
    Failed = true;
    Error = std::move(message);
  }
  size_t Pushed() const { return pushed_; }

  TVornRuntime& Runtime;
  const TVornHostWord& Word;
  bool Failed = false;
  std::string Error;

private:
  TVornValueStack& stack_;
  size_t first_;
  uint32_t popped_ = 0;
  uint32_t pushed_ = 0;
};

struct TVornHostWord {
  std::string Name;
  uint8_t Pops = 0;
  uint8_t Pushes = 0;
  // May throw: std::bad_alloc stops the runtime as running out of memory
  // does; any other exception is the word's error.
  std::function<void(TVornRuntime& runtime, TVornHostCall& call)> Function;
};

class TVornHostWords {
public:
  // The index of the word spelled `name`, or -1.
  int32_t Find(std::string_view name) const {
    auto found = index_.find(name);
    return found == index_.end() ? -1 : found->second;
  }
  const TVornHostWord& At(size_t index) const { return words_[index]; }
  bool Empty() const { return words_.empty(); }
  // Defines a word, or redefines one of the same name (code compiled before
  // keeps calling the word at its index, which then runs the new function).
  // Compiled code relies on the word's effect on the stack, so a
  // redefinition must keep its operand and result counts: false, and
  // nothing defined, when it would change them.
  bool Define(TVornHostWord word);

private:
  // Looked up by the bytes of a word without making a string of them.
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept {
      return std::hash<std::string_view>()(name);
    }
  };
  std::vector<TVornHostWord> words_;
  std::unordered_map<std::string, int32_t, THash, std::equal_to<>> index_;
};

inline TVornObject* TVornHostCall::PeekOperand() {
  if (popped_ >= Word.Pops) return nullptr;
  return &stack_.At(first_ + Word.Pops - 1 - popped_);
}

inline TVornObject TVornHostCall::PopOperand() {
  TVornObject* operand = PeekOperand();
  if (!operand) return TVornObject();
  ++popped_;
  return std::move(*operand);
}

inline int32_t TVornHostCall::PopInt() {
  TVornObject* operand = PeekOperand();
  if (operand && operand->Kind == vkInt) [[likely]] {
    ++popped_;
    return operand->IntValue;
  }
  // Taken off first: converting a block runs code, which may move the stack.
  return PopOperand().AsInt(Runtime);
}

// Whether `name` can name a host word: one word of the language's text that
// is none of its keywords.
bool IsHostWordName(std::string_view name);

// Runs host word `index` on the operands on top of `stack` (the runtime's
// stack), which its results replace; false when the word ended the innermost
// run (its message is written and reported, and its operands are gone).
bool CallHostWord(TVornRuntime& runtime, TVornValueStack& stack, size_t index);

} // namespace vorn
