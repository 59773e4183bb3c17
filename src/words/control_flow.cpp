// "!", "if", "while" and "?": code is any value, run as its source text in a
// nested run that starts with an empty stack.
#include "core/interpreter.hpp"
#include "words/words.hpp"

namespace vorn {

void WordRun(TVornInterpreter& in) {
  TVornObject code = in.Pop();
  TVornText source = code.AsSource();
  in.Push(ExecuteNested(in.Runtime, source));
}

void WordIf(TVornInterpreter& in) {
  TVornObject condition = in.Pop();
  TVornObject body = in.Pop();
  if (condition.AsInt(in.Runtime) != 0) {
    TVornText source = body.AsSource();
    ExecuteNestedForEffect(in.Runtime, source);
  }
}

void WordWhile(TVornInterpreter& in) {
  TVornObject condition = in.Pop();
  TVornObject body = in.Pop();
  // Unlike "if", the condition's text is always run, whatever its kind.
  TVornText test = condition.AsSource();
  TVornText pass = body.AsSource();
  TVornRuntime& runtime = in.Runtime;
  while (ExecuteNestedForInt(runtime, test) != 0)
    ExecuteNestedForEffect(runtime, pass);
}

void WordChoose(TVornInterpreter& in) {
  TVornObject condition = in.Pop();
  TVornObject whenFalse = in.Pop();
  TVornObject whenTrue = in.Pop();
  const TVornObject& chosen = condition.AsInt(in.Runtime) != 0 ? whenTrue : whenFalse;
  TVornText source = chosen.AsSource();
  in.Push(ExecuteNested(in.Runtime, source));
}

} // namespace vorn
