// Words an embedding host defines: C++ functions that scripts call by name.
//
// A host word has a fixed effect on the stack, declared when it is defined,
// as every built-in word has: the compiler relies on knowing what the stack
// holds at each point. The word sees only its own operands and fills only
// its own results, so it can never reach values of the run that are not its
// own.
#pragma once

#include "core/runtime.hpp"
#include "core/value.hpp"
#include "vorn/word_frame.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
inline constexpr size_t kMaxHostOperands = detail::kMaxWordOperands;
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

// A word has one of two forms. The general form sees its call: it pops its
// operands and pushes its results through TVornHostCall. The typed form is a
// plain function of operands already converted (vorn::detail::WordFrame),
// which the code of the embedding header makes for each such word.
struct TVornHostWord {
  using TGeneral = void (*)(void* function, TVornRuntime& runtime, TVornHostCall& call);

  std::string Name;
  uint8_t Pops = 0;
  uint8_t Pushes = 0;
  // The general form; null for a typed word. May throw: std::bad_alloc stops
  // the runtime as running out of memory does; any other exception is the
  // word's error.
  TGeneral General = nullptr;
  // The typed form: what each operand converts to, left first, and what
  // its result is (a typed word gives at most one).
  detail::WordInvoke Typed = nullptr;
  // The same function with its operands and result in registers, for a
  // word of that shape (see detail::WordIntsInvoke); else null.
  detail::WordIntsInvoke Ints = nullptr;
  detail::WordSlot Kinds[kMaxHostOperands] = {};
  detail::WordSlot Result = detail::WordSlot::None;
  // The host's object that either form calls.
  std::shared_ptr<void> Function;
};

// A word of the general form that runs `function`.
TVornHostWord HostWordOf(std::string name, uint8_t pops, uint8_t pushes,
                         std::function<void(TVornRuntime&, TVornHostCall&)> function);
// A typed word of `signature` whose function `invoke` calls; the word owns
// `function` and destroys it with `destroy` (also when this throws).
TVornHostWord TypedHostWordOf(std::string_view name, const detail::WordSignature& signature,
                              void* function, void (*destroy)(void*) noexcept,
                              detail::WordInvoke invoke);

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
// is none of its keywords, but those `withheld` (bit i for the word of id
// i, as TVornRuntime::WithheldWords).
bool IsHostWordName(std::string_view name, uint64_t withheld = 0);

// The message of what a word threw (while handling that exception).
std::string HostExceptionMessage();
// Writes and reports a word's error, which ends the innermost run.
void ReportHostError(TVornRuntime& runtime, const TVornHostWord& word, std::string_view message);
// Called while handling what a typed word's function threw: running out of
// memory goes on up; anything else is the word's error, written and reported.
void ReportTypedWordThrow(TVornRuntime& runtime, const TVornHostWord& word);

// One call of a typed word: the frame its function reads its operands from
// and writes its result to, and the texts they are kept in meanwhile.
class TVornTypedCall {
public:
  TVornTypedCall() {
    frame_.SetText = &SetText;
    frame_.Library = this;
  }
  TVornTypedCall(const TVornTypedCall&) = delete;
  TVornTypedCall& operator=(const TVornTypedCall&) = delete;
  ~TVornTypedCall() {
    if (kept_ != 0) DropKept();
  }

  // Converts operand `index` (0 is the left one) to `kind`, by the
  // language's conversions: a block operand runs.
  void Convert(TVornRuntime& runtime, detail::WordSlot kind, size_t index,
               const TVornObject& operand);
  // Runs the word's function on the converted operands, with `lift` more
  // runs counted around it (see TVornScope). False when it failed: its
  // message is written and reported.
  bool Run(TVornRuntime& runtime, const TVornHostWord& word, size_t lift = 0) {
    runtime.Depth += lift;
    try {
      word.Typed(word.Function.get(), frame_);
    } catch (...) {
      runtime.Depth -= lift;
      ReportTypedWordThrow(runtime, word);
      return false;
    }
    runtime.Depth -= lift;
    return true;
  }
  // The result, after Run, of a word that gives one of `kind`.
  int32_t IntResult() const { return frame_.Result.Int; }
  TVornObject TakeResult(detail::WordSlot kind);

private:
  static void SetText(detail::WordFrame& frame, const char* data, size_t size);
  void DropKept();
  TVornText* Kept() { return std::launder(reinterpret_cast<TVornText*>(keptRoom_)); }

  detail::WordFrame frame_;
  // The texts the operands were converted to, and after them a text
  // result.
  uint32_t kept_ = 0;
  alignas(TVornText) unsigned char keptRoom_[(kMaxHostOperands + 1) * sizeof(TVornText)];
};

inline void TVornTypedCall::Convert(TVornRuntime& runtime, detail::WordSlot kind, size_t index,
                                    const TVornObject& operand) {
  detail::WordValue& slot = frame_.Operands[index];
  switch (kind) {
  case detail::WordSlot::Int: slot.Int = operand.AsInt(runtime); break;
  case detail::WordSlot::Float: slot.Float = static_cast<double>(operand.AsFloat(runtime)); break;
  default: {
    const TVornText* text = new (Kept() + kept_) TVornText(operand.AsString(runtime));
    ++kept_;
    slot.Text = {text->data(), text->size()};
  }
  }
}

// Runs a typed word on the operands in `call`, converted right first as the
// words pop them; its result goes into `call`. False when it failed (its
// message written and reported).
bool RunTypedWord(TVornHostCall& call);

// Runs the word of `call` on the operands put in it. False when the word
// ended the innermost run: its message is written and reported, and it has
// no results. Else its results are in `call`, as many as it gives.
[[gnu::always_inline]] inline bool CallHostWord(TVornHostCall& call) {
  const TVornHostWord& word = call.Word;
  if (!word.General) return RunTypedWord(call);
  try {
    word.General(word.Function.get(), call.Runtime, call);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    call.Fail(HostExceptionMessage());
  }
  if (call.Error) [[unlikely]] {
    call.DropResults();
    ReportHostError(call.Runtime, word, *call.Error);
    return false;
  }
  call.FillResults();
  return true;
}

} // namespace vorn
