// Running a host word for the plain reading, whose stack is its own: the
// operands move onto the runtime's stack, where every host word finds them,
// and the results move back.
#pragma once

#include "core/host_words.hpp"
#include "core/runtime.hpp"

#include <cstddef>
#include <utility>

namespace vorn {

// False when the word ended the innermost run; its operands are gone then.
template <class Stack> bool RunHostWord(TVornRuntime& runtime, size_t index, Stack& stack) {
  const TVornHostWord& word = runtime.HostWords->At(index);
  TVornValueStack& shared = runtime.Stack;
  const size_t first = shared.Size();
  for (size_t i = 0; i < word.Pops; ++i)
    shared.Push(TVornObject());
  // Popped right operand first: it goes on top.
  for (size_t i = word.Pops; i-- > 0;)
    shared.At(first + i) = stack.Pop();
  if (!CallHostWord(runtime, shared, index)) return false;
  for (size_t i = 0; i < word.Pushes; ++i)
    stack.Push(std::move(shared.At(first + i)));
  shared.Truncate(first);
  return true;
}

} // namespace vorn
