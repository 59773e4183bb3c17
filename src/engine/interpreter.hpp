// TVornInterpreter: the plain reading of the language, token by token.
//
// This is the language's execution loop as its description gives it: the
// text is read one token at a time, literals are pushed, words are looked up
// in the keyword table and run on the interpreter's own stack, and every run
// of code is a fresh interpreter made by ExecuteNested. It is slow on
// purpose: nothing is compiled, cached or fused, so that it can serve as the
// reference the compiled engine is checked against (tests run scripts
// through both and compare). The vorn command never uses it.
#pragma once

#include "core/runtime.hpp"
#include "core/text.hpp"
#include "core/tokenizer.hpp"
#include "core/value.hpp"
#include "words/word_table.hpp"

#include <string_view>
#include <vector>

namespace vorn {

class TVornInterpreter;

// What a tracer learns of each token the plain reading runs, before it runs
// (vornkit trace): the interpreter, whose stack and depth it may look at,
// the text it reads and where in it the token begins, and the token itself.
struct TVornTokenWatch {
  void (*Before)(void* context, const TVornInterpreter& interpreter, std::string_view text,
                 const char* at, TokenKind kind) = nullptr;
  void* Context = nullptr;
};

class TVornInterpreter {
public:
  explicit TVornInterpreter(TVornRuntime& runtime) : Runtime(runtime) {}
  TVornInterpreter(const TVornInterpreter&) = delete;
  TVornInterpreter& operator=(const TVornInterpreter&) = delete;

  // Runs the text and returns a copy of the top of the stack, or the default
  // value when the stack is empty. Never throws: running out of memory stops
  // the runtime.
  TVornObject Execute(TVornText source);
  // Reads the next token from Source into Token and returns its kind.
  TokenKind NextToken();

  void Push(TVornObject value) { Stack.push_back(std::move(value)); }
  TVornObject Pop() {
    if (Stack.empty()) return TVornObject();
    TVornObject value = std::move(Stack.back());
    Stack.pop_back();
    return value;
  }
  TVornObject Top() const { return Stack.empty() ? TVornObject() : Stack.back(); }

  TVornRuntime& Runtime;
  std::vector<TVornObject> Stack;
  std::string_view Source; // the part of the text not read yet
  TVornText Token;         // the token read last

private:
  void Loop();
  bool Step(TokenKind kind);
  bool ControlWord(TVornWord word);
  bool PlainWord();
  TVornText BlockToken(std::string_view bytes) const;

  TVornText text_;                // the text Execute runs, which Source reads
  const char* tokenAt_ = nullptr; // where the token read last begins
};

// Runs a text in a fresh interpreter and returns its result. Refuses (with
// the default value) while the runtime stops, and when nesting is too deep.
TVornObject ExecuteNested(TVornRuntime& runtime, const TVornText& text);

} // namespace vorn
