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

void TVornHostCall::TooManyResults() {
  throw std::logic_error("pushed more results than the word declares");
}

void NoteHostException(TVornHostCall& call) {
  try {
    throw;
  } catch (const std::exception& failure) {
    call.Fail(failure.what());
  } catch (...) {
    call.Fail("exception of an unknown type");
  }
}

void ReportHostFailure(TVornHostCall& call) {
  call.DropResults();
  call.Runtime.ReportError(TVornMessage::HostError, call.Word.Name + ": " + *call.Error);
}

} // namespace vorn
