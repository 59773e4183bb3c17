// Host words: defining them, and the view a word has of its call.
#include "vorn/vorn.hpp"

#include "core/host_words.hpp"
#include "core/numbers.hpp"
#include "embed/object_bridge.hpp"
#include "embed/runtime_state.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace vorn {

namespace {

// Checks and defines `word` in the runtime of `state`.
void Define(Runtime::State& state, TVornHostWord word) {
  // The name is copied before anything else because word is moved into the table below, and the
  // last error message still needs it.
  const std::string name = word.Name;
  // Refused during a run even on the run's own thread, so a host word cannot define words from
  // inside its call.
  if (state.busy.load(std::memory_order_acquire))
    throw std::logic_error("vorn::Runtime::DefineWord: a run goes on");
  if (!IsHostWordName(name, state.runtime.WithheldWords))
    throw std::invalid_argument("vorn::Runtime::DefineWord: \"" + name +
                                "\" is a keyword or not one word");
  // Asked before Define, since afterwards the name would be found either way. Only a new name
  // raises the generation, which has code compiled earlier compiled again; defining a known word
  // again with the same counts leaves that code as it is.
  const bool isNew = state.words.Find(name) < 0;
  if (!state.words.Define(std::move(word)))
    throw std::invalid_argument("vorn::Runtime::DefineWord: \"" + name +
                                "\" is defined with other operand or result counts");
  state.runtime.HostWords = &state.words;
  if (isNew) ++state.runtime.HostWordsGeneration;
}

} // namespace

void Runtime::DefineWord(std::string_view name, int operands, int results, Word function) {
  if (operands < 0 || static_cast<size_t>(operands) > kMaxHostOperands || results < 0 ||
      static_cast<size_t>(results) > kMaxHostResults)
    throw std::invalid_argument("vorn::Runtime::DefineWord: operand or result count out of range");
  // An empty function is refused at definition, not when a script first reaches the word.
  if (!function) throw std::invalid_argument("vorn::Runtime::DefineWord: empty function");
  TVornHostWord word;
  word.Name = std::string(name);
  word.Pops = static_cast<uint8_t>(operands);
  word.Pushes = static_cast<uint8_t>(results);
  word.General = &State::GeneralWord::Invoke;
  // The held object keeps a pointer to the State, not to the Runtime: moving a Runtime hands over
  // the same State, so words defined before the move keep working.
  word.Function =
      std::make_shared<State::GeneralWord>(State::GeneralWord{state_.get(), std::move(function)});
  Define(*state_, std::move(word));
}

void Runtime::DefineTypedWord(std::string_view name, const detail::WordSignature& signature,
                              void* function, void (*destroy)(void*) noexcept,
                              detail::WordInvoke invoke) {
  Define(*state_, TypedHostWordOf(name, signature, function, destroy, invoke));
}

void Runtime::State::GeneralWord::Invoke(void* held, TVornRuntime&, TVornHostCall& call) {
  GeneralWord& word = *static_cast<GeneralWord*>(held);
  // The Runtime is looked up through the State at each call, because a move changes Owner. The
  // view points at this call and must not be used after the word returns.
  WordCall view(*word.Owner->Owner, &call);
  word.Function(view);
}

namespace {

TVornHostCall& CallOf(void* call) {
  return *static_cast<TVornHostCall*>(call);
}

} // namespace

Value WordCall::Pop() {
  return embed::FromObject(CallOf(call_).PopOperand());
}

int32_t WordCall::PopInt() {
  return CallOf(call_).PopInt();
}

double WordCall::PopFloat() {
  TVornHostCall& call = CallOf(call_);
  return static_cast<double>(call.PopOperand().AsFloat(call.Runtime));
}

std::string WordCall::PopString() {
  TVornHostCall& call = CallOf(call_);
  // The bytes are copied within this expression, so the result does not depend on the popped
  // operand's text.
  return std::string(call.PopOperand().AsString(call.Runtime).View());
}

void WordCall::Push(const Value& value) {
  CallOf(call_).PushResult(embed::ToObject(value));
}

void WordCall::PushInt(int32_t value) {
  CallOf(call_).PushInt(value);
}

void WordCall::PushFloat(double value) {
  // The interpreter's floats are single precision, so a double such as 0.1 does not come back
  // exactly from a later PopFloat.
  CallOf(call_).PushResult(TVornObject(RoundToSingle(value)));
}

void WordCall::PushString(std::string_view value) {
  CallOf(call_).PushResult(TVornObject(TVornText(value)));
}

void WordCall::Fail(std::string message) {
  CallOf(call_).Fail(std::move(message));
}

std::string_view WordCall::Name() const noexcept {
  // The view refers to the name stored in the word itself, so a host that needs it for longer must
  // copy it.
  return CallOf(call_).Word.Name;
}

} // namespace vorn
