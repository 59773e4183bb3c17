// Defining and calling host words.
#include "core/host_words.hpp"

#include "core/messages.hpp"
#include "core/numbers.hpp"
#include "core/runtime.hpp"
#include "core/tokenizer.hpp"
#include "words/word_table.hpp"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace vorn {

bool TVornHostWords::Define(TVornHostWord word) {
  // The stored definition is overwritten in place, so its index stays the same. The counts are
  // compared before the move, so a refused redefinition leaves the old one intact.
  auto found = index_.find(word.Name);
  if (found != index_.end()) {
    TVornHostWord& defined = words_[static_cast<size_t>(found->second)];
    if (defined.Pops != word.Pops || defined.Pushes != word.Pushes) return false;
    defined = std::move(word);
    return true;
  }
  // The size before the append is the new word's index: with two words defined, the third gets 2.
  // The name is copied here because the next line moves the word away.
  index_.emplace(word.Name, static_cast<int32_t>(words_.size()));
  words_.push_back(std::move(word));
  return true;
}

bool IsHostWordName(std::string_view name, uint64_t withheld) {
  if (name.empty()) return false;
  TVornWord keyword = KeywordOf(name);
  // A keyword passes only when its bit is set: for id 5, withheld must contain 0x20.
  if (keyword != TVornWord::None && !((withheld >> static_cast<unsigned>(keyword)) & 1))
    return false;
  TVornScanner scanner(name);
  TVornScannedToken token;
  // The first token must span the whole name, so extra bytes before or after it are refused.
  if (scanner.Next(token) != tkWord || scanner.Bytes(token) != name) return false;
  return true;
}

void TVornHostCall::TooManyResults() {
  throw std::logic_error("pushed more results than the word declares");
}

TVornHostWord HostWordOf(std::string name, uint8_t pops, uint8_t pushes,
                         std::function<void(TVornRuntime&, TVornHostCall&)> function) {
  using TFunction = std::function<void(TVornRuntime&, TVornHostCall&)>;
  TVornHostWord word;
  word.Name = std::move(name);
  word.Pops = pops;
  word.Pushes = pushes;
  // Without captures the lambda converts to a plain function pointer. The cast must match the type
  // that Function is made with below.
  word.General = [](void* held, TVornRuntime& runtime, TVornHostCall& call) {
    (*static_cast<TFunction*>(held))(runtime, call);
  };
  word.Function = std::make_shared<TFunction>(std::move(function));
  return word;
}

TVornHostWord TypedHostWordOf(std::string_view name, const detail::WordSignature& signature,
                              void* function, void (*destroy)(void*) noexcept,
                              detail::WordInvoke invoke) {
  TVornHostWord word;
  try {
    word.Function = std::shared_ptr<void>(function, destroy);
  } catch (...) {
    destroy(function);
    throw;
  }
  word.Name = std::string(name);
  word.Pops = signature.Operands;
  word.Pushes = signature.Result == detail::WordSlot::None ? 0 : 1;
  word.Typed = invoke;
  word.Ints = signature.Ints;
  // Only the declared operands are copied, so their count must not exceed kMaxHostOperands.
  std::copy(signature.Kinds, signature.Kinds + signature.Operands, word.Kinds);
  word.Result = signature.Result;
  return word;
}

// Rethrows the exception being handled to learn its type. Outside a handler the bare throw would
// terminate the program.
std::string HostExceptionMessage() {
  try {
    throw;
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "exception of an unknown type";
  }
}

void ReportHostError(TVornRuntime& runtime, const TVornHostWord& word, std::string_view message) {
  runtime.ReportError(TVornMessage::HostError, word.Name + ": " + std::string(message));
}

void ReportTypedWordThrow(TVornRuntime& runtime, const TVornHostWord& word) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    ReportHostError(runtime, word, HostExceptionMessage());
  }
}

void TVornTypedCall::SetText(detail::WordFrame& frame, const char* data, size_t size) {
  TVornTypedCall& call = *static_cast<TVornTypedCall*>(frame.Library);
  // The text is appended after those of the operands. The count grows only once it is made, so
  // DropKept never destroys an unmade one.
  new (call.Kept() + call.kept_) TVornText(std::string_view(data, size));
  ++call.kept_;
}

void TVornTypedCall::DropKept() {
  for (TVornText *text = Kept(), *end = text + kept_; text != end; ++text)
    text->~TVornText();
}

TVornObject TVornTypedCall::TakeResult(detail::WordSlot kind) {
  switch (kind) {
  case detail::WordSlot::Int: return TVornObject(frame_.Result.Int);
  case detail::WordSlot::Float: return TVornObject(RoundToSingle(frame_.Result.Float));
  // The text result was kept last: after two text operands it is at index 2, with kept_ at 3.
  default: return TVornObject(std::move(Kept()[kept_ - 1]));
  }
}

bool RunTypedWord(TVornHostCall& call) {
  const TVornHostWord& word = call.Word;
  TVornTypedCall typed;
  // Taken out one by one: converting a block runs code, which may call this
  // word again.
  for (size_t i = word.Pops; i-- > 0;)
    typed.Convert(call.Runtime, word.Kinds[i], i, call.PopOperand());
  if (!typed.Run(call.Runtime, word)) return false;
  // A word without a result must skip TakeResult, whose default case would take a kept text.
  if (word.Pushes > 0) call.PushResult(typed.TakeResult(word.Result));
  return true;
}

} // namespace vorn
