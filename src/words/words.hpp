// The built-in words. Each works on the stack of the interpreter that
// dispatched it; operands are popped right operand first.
#pragma once

#include "core/text.hpp"

namespace vorn {

class TVornInterpreter;

// Variables: "$" and "=".
void WordGet(TVornInterpreter& in);
void WordSet(TVornInterpreter& in);

// Arithmetic and concatenation. WordDivide returns false when an integer
// division by zero ends the run.
void WordAdd(TVornInterpreter& in);
void WordSubtract(TVornInterpreter& in);
void WordMultiply(TVornInterpreter& in);
bool WordDivide(TVornInterpreter& in);
void WordConcat(TVornInterpreter& in);

// Comparisons: each pushes the integer 1 or 0.
void WordLess(TVornInterpreter& in);
void WordLessEqual(TVornInterpreter& in);
void WordGreater(TVornInterpreter& in);
void WordGreaterEqual(TVornInterpreter& in);
void WordEqual(TVornInterpreter& in);
void WordNotEqual(TVornInterpreter& in);
void WordStrictEqual(TVornInterpreter& in);
void WordStrictNotEqual(TVornInterpreter& in);

// Control flow: "!", "if" and "?". "while" is the interpreter's own (see
// TVornInterpreter::RunLoop), since its passes run in its op loop.
void WordRun(TVornInterpreter& in);
void WordIf(TVornInterpreter& in);
void WordChoose(TVornInterpreter& in);

// The first half of "!", "if" and "?": pops the operands and sets `code` to
// the text to run next. PrepareIf gives false when nothing is to run (a false
// condition, or a body it could apply in place). The second half, running
// the code and pushing the result of "!" and "?", is the caller's, so that a
// compiled program can enter the run without recursing.
void PrepareRun(TVornInterpreter& in, TVornText& code);
bool PrepareIf(TVornInterpreter& in, TVornText& code);
void PrepareChoose(TVornInterpreter& in, TVornText& code);

// Output and conversion.
void WordPrint(TVornInterpreter& in);
void WordPrintLine(TVornInterpreter& in);
void WordHelloWorld(TVornInterpreter& in);
void WordToInt(TVornInterpreter& in);
void WordToFloat(TVornInterpreter& in);
void WordToString(TVornInterpreter& in);

} // namespace vorn
