// Host words: defining them, and the view a word has of its call.
#include "vorn/vorn.hpp"

#include "core/host_words.hpp"
#include "core/numbers.hpp"
#include "embed/object_bridge.hpp"
#include "embed/runtime_state.hpp"

#include <stdexcept>
#include <utility>

namespace vorn {

void Runtime::DefineWord(std::string_view name, int operands, int results, Word function) {
  State& state = *state_;
  if (state.busy.load(std::memory_order_acquire))
    throw std::logic_error("vorn::Runtime::DefineWord: a run goes on");
  if (!IsHostWordName(name))
    throw std::invalid_argument("vorn::Runtime::DefineWord: \"" + std::string(name) +
                                "\" is a keyword or not one word");
  if (operands < 0 || static_cast<size_t>(operands) > kMaxHostOperands || results < 0 ||
      static_cast<size_t>(results) > kMaxHostResults)
    throw std::invalid_argument("vorn::Runtime::DefineWord: operand or result count out of range");
  if (!function) throw std::invalid_argument("vorn::Runtime::DefineWord: empty function");
  TVornHostWord word;
  word.Name = std::string(name);
  word.Pops = static_cast<uint8_t>(operands);
  word.Pushes = static_cast<uint8_t>(results);
  word.Function = [&state, function = std::move(function)](TVornRuntime&, TVornHostCall& call) {
    WordCall view(*state.Owner, &call);
    function(view);
  };
  const bool isNew = state.words.Find(name) < 0;
  if (!state.words.Define(std::move(word)))
    throw std::invalid_argument("vorn::Runtime::DefineWord: \"" + std::string(name) +
                                "\" is defined with other operand or result counts");
  state.runtime.HostWords = &state.words;
  if (isNew) ++state.runtime.HostWordsGeneration;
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
  return std::string(call.PopOperand().AsString(call.Runtime).View());
}

void WordCall::Push(const Value& value) {
  CallOf(call_).PushResult(embed::ToObject(value));
}

void WordCall::PushInt(int32_t value) {
  CallOf(call_).PushInt(value);
}

void WordCall::PushFloat(double value) {
  CallOf(call_).PushResult(TVornObject(RoundToSingle(value)));
}

void WordCall::PushString(std::string_view value) {
  CallOf(call_).PushResult(TVornObject(TVornText(value)));
}

void WordCall::Fail(std::string message) {
  CallOf(call_).Fail(std::move(message));
}

std::string_view WordCall::Name() const noexcept {
  return CallOf(call_).Word.Name;
}

} // namespace vorn
