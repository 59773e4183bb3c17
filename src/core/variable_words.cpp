// "$" reads a variable and "=" assigns one. The name is converted first (a
// block name runs here); only then is the table searched.
#include "core/interpreter.hpp"
#include "words/words.hpp"

namespace vorn {

void WordGet(TVornInterpreter& in) {
  TVornObject name = in.Pop();
  TVornText key = name.AsString(in.Runtime);
  in.Push(in.Runtime.Variables.Find(key).Value);
}

void WordSet(TVornInterpreter& in) {
  TVornObject value = in.Pop();
  TVornObject name = in.Pop();
  TVornText key = name.AsString(in.Runtime);
  in.Runtime.Variables.Find(key).Value = value;
  in.Push(std::move(value));
}

} // namespace vorn
