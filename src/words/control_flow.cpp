// "!", "if" and "?": code is any value, run as its source text in a
// nested run that starts with an empty stack.
#include "core/interpreter.hpp"
#include "words/words.hpp"

namespace vorn {

void PrepareRun(TVornInterpreter& in, TVornText& code) {
  code = in.Pop().TakeSource();
}

bool PrepareIf(TVornInterpreter& in, TVornText& code) {
  TVornObject condition = in.Pop();
  TVornObject body = in.Pop();
  if (condition.AsInt(in.Runtime) == 0) return false;
  code = body.TakeSource();
  return !UpdateInPlace(in.Runtime, code);
}

void PrepareChoose(TVornInterpreter& in, TVornText& code) {
  TVornObject condition = in.Pop();
  TVornObject whenFalse = in.Pop();
  TVornObject whenTrue = in.Pop();
  TVornObject& chosen = condition.AsInt(in.Runtime) != 0 ? whenTrue : whenFalse;
  code = chosen.TakeSource();
}

void WordRun(TVornInterpreter& in) {
  TVornText code;
  PrepareRun(in, code);
  in.Push(ExecuteNested(in.Runtime, code));
}

void WordIf(TVornInterpreter& in) {
  TVornText code;
  if (PrepareIf(in, code)) ExecuteNested(in.Runtime, code);
}

void WordChoose(TVornInterpreter& in) {
  TVornText code;
  PrepareChoose(in, code);
  in.Push(ExecuteNested(in.Runtime, code));
}

} // namespace vorn
