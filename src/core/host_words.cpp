// Defining and calling host words.
#include "core/host_words.hpp"

#include "core/messages.hpp"
#include "core/runtime.hpp"
#include "core/tokenizer.hpp"
#include "words/word_table.hpp"

#include <exception>
#include <new>
#include <utility>

namespace vorn {

void TVornHostWords::Define(TVornHostWord word) {
  auto found = index_.find(word.Name);
  if (found != index_.end()) {
    words_[static_cast<size_t>(found->second)] = std::move(word);
    return;
  }
  index_.emplace(word.Name, static_cast<int32_t>(words_.size()));
  words_.push_back(std::move(word));
}

bool IsHostWordName(std::string_view name) {
  if (name.empty() || KeywordOf(name) != TVornWord::None) return false;
  TVornScanner scanner(name);
  TVornScannedToken token;
  if (scanner.Next(token) != tkWord || scanner.Bytes(token) != name) return false;
  return true;
}

bool CallHostWord(TVornRuntime& runtime, size_t index, TVornHostCall& call) {
  const TVornHostWord& word = runtime.HostWords->At(index);
  call.Name = word.Name;
  try {
    word.Function(runtime, call);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& failure) {
    call.Failed = true;
    call.Error = failure.what();
  } catch (...) {
    call.Failed = true;
    call.Error = "exception of an unknown type";
  }
  if (!call.Failed) return true;
  runtime.ReportError(TVornMessage::HostError, word.Name + ": " + call.Error);
  return false;
}

} // namespace vorn
