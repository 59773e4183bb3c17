// "print", "println", "HelloWorld", "int", "float" and "string".
#include "core/interpreter.hpp"
#include "core/numbers.hpp"
#include "words/words.hpp"

namespace vorn {

namespace {

// Each word here works on the interpreter's stack: the printing words pop a value and write its
// text, the conversions pop one and push the converted value, and HelloWorld leaves the stack
// alone.
void WriteValue(TVornInterpreter& in, const TVornObject& value) {
  TVornOutput& out = in.Runtime.Output;
  switch (value.Kind) {
  case vkString: out.Write(value.Text.View()); return;
  case vkBlock: {
    // The block runs (and may write) before its result is written.
    TVornText text = value.AsString(in.Runtime);
    out.Write(text.View());
    return;
  }
  default: {
    // FormatPlain returns the length, so the view covers just the characters written.
    char digits[kNumberTextSize];
    out.Write(std::string_view(digits, size_t(FormatPlain(value, digits))));
    return;
  }
  }
}

} // namespace

void WordPrint(TVornInterpreter& in) {
  WriteValue(in, in.Pop());
}

void WordPrintLine(TVornInterpreter& in) {
  // A block has finished running by the time this returns, so the line feed follows its own output
  // and its result.
  WriteValue(in, in.Pop());
  in.Runtime.Output.Write("\n");
}

void WordHelloWorld(TVornInterpreter& in) {
  in.Runtime.Output.Write("Hello World!\n");
}

void WordToInt(TVornInterpreter& in) {
  TVornObject value = in.Pop();
  in.Push(TVornObject(value.AsInt(in.Runtime)));
}

void WordToFloat(TVornInterpreter& in) {
  TVornObject value = in.Pop();
  // AsFloat may carry more precision than a single holds, so it is rounded before the push.
  in.Push(TVornObject(RoundToSingle(value.AsFloat(in.Runtime))));
}

void WordToString(TVornInterpreter& in) {
  TVornObject value = in.Pop();
  in.Push(TVornObject(value.AsString(in.Runtime)));
}

} // namespace vorn
