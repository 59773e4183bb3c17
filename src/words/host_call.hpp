// Running a host word for the plain reading: its operands are popped off the
// reading's own stack, and its results pushed back.
#pragma once

#include "core/host_words.hpp"
#include "core/runtime.hpp"

#include <cstddef>
#include <new>
#include <utility>

namespace vorn {

// False when the word ended the innermost run; its operands are gone then.
template <class Stack> bool RunHostWord(TVornRuntime& runtime, size_t index, Stack& stack) {
  const TVornHostWord& word = runtime.HostWords->At(index);
  // Popped right operand first: it goes in last.
  TVornObject popped[kMaxHostOperands];
  for (size_t i = word.Pops; i-- > 0;)
    popped[i] = stack.Pop();
  TVornHostCall call(runtime, word);
  for (size_t i = 0; i < word.Pops; ++i)
    new (call.OperandRoom() + i) TVornObject(std::move(popped[i]));
  call.OperandsMade(word.Pops);
  if (!CallHostWord(call)) return false;
  for (size_t i = 0; i < word.Pushes; ++i)
    stack.Push(std::move(call.Result(i)));
  return true;
}

} // namespace vorn
