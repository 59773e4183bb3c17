// The stack-facing words: pop the operands (right operand first), call the
// word's rule, push its result.
//
// This is how the plain token-by-token reading runs a word. It works on any
// interpreter with Push and Pop; control words and the run's own actions are
// the interpreter's, since they start runs or end its loop.
#pragma once

#include "words/word_rule.hpp"
#include "words/word_table.hpp"

namespace vorn {

namespace stack_words {

template <class Stack, TVornWord Word> bool Binary(Stack& stack, TVornRuntime& runtime) {
  TVornObject right = stack.Pop();
  TVornObject left = stack.Pop();
  TVornObject result;
  if (!ApplyRule<Word>(runtime, left, right, result)) return false;
  stack.Push(std::move(result));
  return true;
}

template <class Stack, TVornWord Word> bool Unary(Stack& stack, TVornRuntime& runtime) {
  TVornObject value = stack.Pop();
  TVornObject result;
  if (!ApplyRule<Word>(runtime, value, result)) return false;
  stack.Push(std::move(result));
  return true;
}

template <class Stack, TVornWord Word> bool Sink(Stack& stack, TVornRuntime& runtime) {
  return ApplyRule<Word>(runtime, stack.Pop());
}

template <class Stack, TVornWord Word> bool Nullary(Stack&, TVornRuntime& runtime) {
  return ApplyRule<Word>(runtime);
}

// The shape of a value word by its pops and pushes.
template <int Pops, int Pushes> struct Shape;
template <> struct Shape<2, 1> {
  template <class Stack, TVornWord Word> static bool Run(Stack& s, TVornRuntime& r) {
    return Binary<Stack, Word>(s, r);
  }
};
template <> struct Shape<1, 1> {
  template <class Stack, TVornWord Word> static bool Run(Stack& s, TVornRuntime& r) {
    return Unary<Stack, Word>(s, r);
  }
};
template <> struct Shape<1, 0> {
  template <class Stack, TVornWord Word> static bool Run(Stack& s, TVornRuntime& r) {
    return Sink<Stack, Word>(s, r);
  }
};
template <> struct Shape<0, 0> {
  template <class Stack, TVornWord Word> static bool Run(Stack& s, TVornRuntime& r) {
    return Nullary<Stack, Word>(s, r);
  }
};

} // namespace stack_words

// Runs a value word (a word whose role is Value) on `stack`; false when the
// word ends the run.
template <class Stack> bool RunValueWord(TVornWord word, Stack& stack, TVornRuntime& runtime) {
  switch (word) {
#define VORN_VALUE_WORD_CASE(Id, Spelling, Pops, Pushes, Role, ...)                                \
  VORN_IF_##Role(case TVornWord::Id                                                                \
                 : return stack_words::Shape<Pops, Pushes>::template Run<Stack, TVornWord::Id>(    \
                     stack, runtime);)
    VORN_WORDS(VORN_VALUE_WORD_CASE)
#undef VORN_VALUE_WORD_CASE
  default: break;
  }
  return true;
}

} // namespace vorn
