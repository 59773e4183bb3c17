// TVornInterpreter: runs one program text over its own operand stack.
//
// An interpreter is made for exactly one Execute. Its stack is the part of the
// runtime's shared value stack above the point where it was made, so a nested
// run costs no allocation and sees nothing of its caller's values.
#pragma once

#include "core/program.hpp"
#include "core/runtime.hpp"
#include "core/tokenizer.hpp"
#include "core/value.hpp"

#include <span>
#include <string>
#include <string_view>

namespace vorn {

class TVornInterpreter {
public:
  explicit TVornInterpreter(TVornRuntime& runtime)
      : Runtime(runtime), base_(runtime.Stack.Size()) {}
  TVornInterpreter(const TVornInterpreter&) = delete;
  TVornInterpreter& operator=(const TVornInterpreter&) = delete;
  ~TVornInterpreter() { Runtime.Stack.Truncate(base_); }

  // Runs the text and returns a copy of the stack top (the default value when
  // the stack is empty). Never throws: running out of memory stops the
  // runtime (TVornRuntime::StopForMemory) and ends the run.
  TVornObject Execute(const TVornText& source);

  // Reads the next token from Source into Token; the tokenizer's own
  // interface, kept for callers that walk a text token by token.
  TokenKind NextToken();

  void Push(const TVornObject& value) { Runtime.Stack.Push(value); }
  void Push(TVornObject&& value) { Runtime.Stack.Push(std::move(value)); }
  TVornObject Pop() {
    if (Runtime.Stack.Size() <= base_) return TVornObject();
    return Runtime.Stack.TakeBack();
  }
  TVornObject Top() const {
    return Runtime.Stack.Size() > base_ ? Runtime.Stack.Back() : TVornObject();
  }
  // The result of a finished run: the top value, moved out rather than
  // copied, since the stack is about to go.
  TVornObject TakeResult() { return Pop(); }

  friend TVornObject ExecuteNested(TVornRuntime& runtime, const TVornText& text);
  void Clear() { Runtime.Stack.Truncate(base_); }
  // Where this interpreter's stack starts in the runtime's value stack.
  size_t Base() const { return base_; }
  // This interpreter's stack, bottom first.
  std::span<const TVornObject> Stack() const { return Runtime.Stack.From(base_); }

  TVornRuntime& Runtime;
  std::string_view Source; // the unread text, for NextToken
  TVornText Token;         // the token NextToken read last

private:
  // Execute without taking the result.
  void Run(const TVornText& source);
  void RunProgram(const TVornOp* op, size_t floor);
  void RunLoop();
  void RunOps(const TVornOp* op, size_t floor);
  template <bool InPlace> const TVornOp* Step(const TVornOp* op);
  const TVornOp* StartRun(TVornText&& code, bool keepResult, const TVornOp* resume);
  const TVornOp* StartRunSlowly(TVornText&& code, bool keepResult, const TVornOp* resume);
  const TVornOp* LeaveFrame();
  const TVornOp* EnterLoop(const TVornOp* resume);
  const TVornOp* NextPass();
  const TVornOp* ContinueLoop();
  const TVornOp* EndLoop();
  const TVornText& LoopPass() const;
  const TVornOp* RunIfTrue(int32_t condition, const TVornText& body, const TVornOp* resume);
  bool EvaluateTest(const TVornOp& op, TVornObject& result);
  bool ProduceValue(const TVornOp& op, TVornObject& value);
  void RunStreaming(const TVornText& source, std::string_view code);

  size_t base_; // where the stack of the run in progress starts
};

// When the two values on top of the run's stack are both integers, the lower
// one: a word on two integers converts nothing, so it can leave its result
// in that slot after dropping the upper one. Null otherwise.
inline TVornObject* IntegerPair(TVornInterpreter& in) {
  TVornValueStack& stack = in.Runtime.Stack;
  size_t size = stack.Size();
  if (size < in.Base() + 2) return nullptr;
  TVornObject& left = stack.At(size - 2);
  return left.Kind == vkInt && stack.Back().Kind == vkInt ? &left : nullptr;
}

// Runs a text in a fresh interpreter and returns its result. Refuses (with the
// default value) while the runtime is stopping or when nesting is too deep.
TVornObject ExecuteNested(TVornRuntime& runtime, const TVornText& text);

// The passes of a "while" whose condition is one test of a variable against
// a literal ("i $ 10 <") and whose body only updates a variable by a literal
// ("i i $ 1 + = ;"), run as TestInPlace and UpdateInPlace would run them
// pass by pass, but with the texts' shapes checked and the variables found
// once. True when the condition turned false; false when the loop must go on
// by the general path (the texts are not of those shapes, or no longer can
// be handled so), with the condition to be run next.
bool RunSimpleLoop(TVornRuntime& runtime, const TVornText& test, const TVornText& pass);

// For a "while" about to run its condition: a compiled condition that is one
// VariableWithLiteral ("i $ 10 <") is evaluated without starting a run, when
// a run could start and the test runs no code. True, with the integer in
// `holds`, when it was; false when the text must be run.
bool TestInPlace(TVornRuntime& runtime, const TVornText& text, int32_t& holds);

bool UpdateInPlace(TVornRuntime& runtime, const TVornText& text);

} // namespace vorn
