// Running a host word on a run's stack, for either reading: its operands are
// taken off (right operand first), the host's function runs, its results
// go on.
#pragma once

#include "core/host_words.hpp"
#include "core/runtime.hpp"

#include <cstddef>
#include <utility>

namespace vorn {

// False when the word ended the innermost run; its operands are gone then.
template <class Stack> bool RunHostWord(TVornRuntime& runtime, size_t index, Stack& stack) {
  const TVornHostWord& word = runtime.HostWords->At(index);
  TVornHostCall call;
  call.Operands.Make(word.Pops);
  call.Results.Make(word.Pushes);
  for (size_t i = word.Pops; i-- > 0;)
    call.Operands[i] = stack.Pop();
  if (!CallHostWord(runtime, index, call)) return false;
  for (size_t i = 0; i < call.Results.Size(); ++i)
    stack.Push(std::move(call.Results[i]));
  return true;
}

} // namespace vorn
