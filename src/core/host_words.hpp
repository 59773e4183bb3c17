// Words an embedding host defines: C++ functions that scripts call by name.
//
// A host word has a fixed effect on the stack, declared when it is defined,
// as every built-in word has: the compiler relies on knowing what the stack
// holds at each point. The word sees only its own operands and fills only
// its own results, so it can never reach values of the run that are not its
// own.
#pragma once

#include "core/value.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorn {

struct TVornHostWord;

// The most operands a host word may take, and the most results it may give.
inline constexpr size_t kMaxHostOperands = 8;
inline constexpr size_t kMaxHostResults = 8;

// One call of a host word, with room for its values beside the run's stack.
// Its operands are moved or copied in (the right one last) before it runs,
// and its results are taken out once it returns. The values are the call's
// own: no code the word runs (a block operand it converts, a nested run)
// can move or change them, and the word can reach no other value of the
// run. Only the values put in are ever made; nothing is allocated.
class TVornHostCall {
public:
  TVornHostCall(TVornRuntime& runtime, const TVornHostWord& word) : Runtime(runtime), Word(word) {}
  TVornHostCall(const TVornHostCall&) = delete;
  TVornHostCall& operator=(const TVornHostCall&) = delete;
  ~TVornHostCall() {
    DropResults();
    for (TVornObject *operand = Operands(), *end = operand + operands_; operand != end; ++operand)
      operand->~TVornObject();
  }

  // For the caller, before the call: room for the operands, made there in
  // place, left to right; then how many were made.
  TVornObject* OperandRoom() { return Operands(); }
  void OperandsMade(size_t count) { operands_ = static_cast<uint32_t>(count); }

  // For the word: the operand popped next, where it lies, or nullptr past
  // the word's operands.
  TVornObject* PeekOperand() {
    if (popped_ >= operands_) return nullptr;
    return &Operands()[operands_ - 1 - popped_];
  }
  // The operand popped next; the default value past the word's operands.
  TVornObject PopOperand();
  // The integer conversion of the operand popped next.
  int32_t PopInt();
  // Pushes the next result; std::logic_error past the word's result count.
  void PushResult(TVornObject value);
  void PushInt(int32_t value);
  // Ends the innermost run once the word returns, with this error.
  void Fail(std::string message) { Error = std::move(message); }

  // For the caller, after the call: result `index` (as many as the word
  // gives; those it did not push are default values).
  TVornObject& Result(size_t index) { return Results()[index]; }
  // The results, to be moved out bit for bit: the call no longer has them.
  TVornObject* TakeResults() {
    pushed_ = 0;
    return Results();
  }
  void FillResults();
  void DropResults() {
    for (TVornObject *result = Results(), *end = result + pushed_; result != end; ++result)
      result->~TVornObject();
    pushed_ = 0;
  }

  TVornRuntime& Runtime;
  const TVornHostWord& Word;
  // Set when the word fails.
  std::optional<std::string> Error;

private:
  TVornObject* Operands() { return std::launder(reinterpret_cast<TVornObject*>(operandRoom_)); }
  TVornObject* Results() { return std::launder(reinterpret_cast<TVornObject*>(resultRoom_)); }
  [[noreturn]] static void TooManyResults();

  uint32_t operands_ = 0;
  uint32_t popped_ = 0;
  uint32_t pushed_ = 0;
  alignas(TVornObject) unsigned char operandRoom_[kMaxHostOperands * sizeof(TVornObject)];
  alignas(TVornObject) unsigned char resultRoom_[kMaxHostResults * sizeof(TVornObject)];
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
  // Taken out first: converting a block runs code, which may call this word
  // again.
  return PopOperand().AsInt(Runtime);
}

inline void TVornHostCall::PushResult(TVornObject value) {
  if (pushed_ >= Word.Pushes) TooManyResults();
  new (Results() + pushed_) TVornObject(std::move(value));
  ++pushed_;
}

inline void TVornHostCall::PushInt(int32_t value) {
  if (pushed_ >= Word.Pushes) TooManyResults();
  new (Results() + pushed_) TVornObject(value);
  ++pushed_;
}

inline void TVornHostCall::FillResults() {
  while (pushed_ < Word.Pushes)
    new (Results() + pushed_++) TVornObject();
}

// Whether `name` can name a host word: one word of the language's text that
// is none of its keywords.
bool IsHostWordName(std::string_view name);

// The word's error, from what it threw (while handling that exception).
void NoteHostException(TVornHostCall& call);
// Writes and reports the word's error; its results are dropped.
void ReportHostFailure(TVornHostCall& call);

// Runs the word of `call` on the operands put in it. False when the word
// ended the innermost run: its message is written and reported, and it has
// no results. Else its results are in `call`, as many as it gives.
[[gnu::always_inline]] inline bool CallHostWord(TVornHostCall& call) {
  try {
    call.Word.Function(call.Runtime, call);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    NoteHostException(call);
  }
  if (call.Error) [[unlikely]] {
    ReportHostFailure(call);
    return false;
  }
  call.FillResults();
  return true;
}

} // namespace vorn
