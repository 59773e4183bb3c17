// Host words: defining them, and the view a word has of its call.
#include "vorn/vorn.hpp"

#include "core/host_words.hpp"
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
    WordCall view(*state.Owner, &state, &call);
    function(view);
  };
  state.words.Define(std::move(word));
  state.runtime.HostWords = &state.words;
}

namespace {

TVornHostCall& CallOf(void* call) {
  return *static_cast<TVornHostCall*>(call);
}

TVornRuntime& RuntimeOf(void* state) {
  return static_cast<Runtime::State*>(state)->runtime;
}

} // namespace

// The operand popped next; the default value past the word's operands. The
// operands lie in the call, not on the run's stack, so converting one (which
// may run code) reads it where it is.
static const TVornObject& NextOperand(TVornHostCall& call, size_t& popped) {
  static const TVornObject kMissing;
  if (popped >= call.Operands.Size()) return kMissing;
  return call.Operands[call.Operands.Size() - 1 - popped++];
}

Value WordCall::Pop() {
  return embed::FromObject(NextOperand(CallOf(call_), popped_));
}

int32_t WordCall::PopInt() {
  return NextOperand(CallOf(call_), popped_).AsInt(RuntimeOf(state_));
}

double WordCall::PopFloat() {
  return static_cast<double>(NextOperand(CallOf(call_), popped_).AsFloat(RuntimeOf(state_)));
}

std::string WordCall::PopString() {
  return std::string(NextOperand(CallOf(call_), popped_).AsString(RuntimeOf(state_)).View());
}

void WordCall::Push(Value value) {
  TVornHostCall& call = CallOf(call_);
  if (pushed_ >= call.Results.Size())
    throw std::logic_error("pushed more results than the word declares");
  call.Results[pushed_++] = embed::ToObject(value);
}

void WordCall::Fail(std::string message) {
  TVornHostCall& call = CallOf(call_);
  call.Failed = true;
  call.Error = std::move(message);
}

std::string_view WordCall::Name() const noexcept {
  return CallOf(call_).Name;
}

} // namespace vorn
