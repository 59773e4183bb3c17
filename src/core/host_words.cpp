// Defining and calling host words.
#include "core/host_words.hpp"

#include "core/messages.hpp"
#include "core/runtime.hpp"
#include "core/tokenizer.hpp"
#include "words/word_table.hpp"

#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

namespace vorn {

bool TVornHostWords::Define(TVornHostWord word) {
  auto found = index_.find(word.Name);
  if (found != index_.end()) {
    TVornHostWord& defined = words_[static_cast<size_t>(found->second)];
    if (defined.Pops != word.Pops || defined.Pushes != word.Pushes) return false;
    defined = std::move(word);
    return true;
  }
  index_.emplace(word.Name, static_cast<int32_t>(words_.size()));
  words_.push_back(std::move(word));
  return true;
}

bool IsHostWordName(std::string_view name) {
  if (name.empty() || KeywordOf(name) != TVornWord::None) return false;
  TVornScanner scanner(name);
  TVornScannedToken token;
  if (scanner.Next(token) != tkWord || scanner.Bytes(token) != name) return false;
  return true;
}

void TVornHostCall::PushResult(TVornObject value) {
  if (pushed_ >= Word.Pushes) throw std::logic_error("pushed more results than the word declares");
  stack_.Push(std::move(value));
  ++pushed_;
}

bool CallHostWord(TVornRuntime& runtime, TVornValueStack& stack, size_t index) {
  const TVornHostWord& word = runtime.HostWords->At(index);
  const size_t first = stack.Size() - word.Pops;
  TVornHostCall call(runtime, stack, word, first);
  try {
    word.Function(runtime, call);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& failure) {
    call.Fail(failure.what());
  } catch (...) {
    call.Fail("exception of an unknown type");
  }
  if (call.Failed) {
    stack.Truncate(first);
    runtime.ReportError(TVornMessage::HostError, word.Name + ": " + call.Error);
    return false;
  }
  // Results not pushed are default values; then they move down over the
  // operands (values move bit for bit, as the stack moves them).
  for (size_t i = call.Pushed(); i < word.Pushes; ++i)
    stack.Push(TVornObject());
  if (word.Pops > 0) {
    for (size_t i = 0; i < word.Pushes; ++i)
      stack.At(first + i) = std::move(stack.At(first + word.Pops + i));
    stack.Truncate(first + word.Pushes);
  }
  return true;
}

} // namespace vorn
