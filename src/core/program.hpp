// Compiled program text: the tokens of a text turned into a list of ops.
//
// A text run for the second time is compiled once and the list is kept with
// the text, so loops and recursion do not tokenize their code again. Ops
// happen in exactly the order the tokens would; a token error becomes an op at
// its place, after the effects of the tokens before it.
#pragma once

#include "core/tokenizer.hpp"
#include "core/value.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorn {

// One op per keyword, in the order of the keyword table, plus the loop's own.
enum class OpCode : uint8_t {
  Push, // push the op's value (a literal)
  Clear,
  Get,
  Add,
  Subtract,
  Multiply,
  Divide,
  Concat,
  Run,
  Set,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  Equal,
  NotEqual,
  StrictEqual,
  StrictNotEqual,
  If,
  While,
  Choose,
  Print,
  PrintLine,
  ToInt,
  ToFloat,
  ToString,
  Return,
  End, // the empty word: the text is exhausted
  HelloWorld,
  TokenError,
  // Fused ops of compiled programs: a string literal followed by a word that
  // takes it as its right operand (or, for Get, as the name). They behave
  // exactly like the pair; the literal's conversions have no effects, so
  // they can be cached with its text.
  GetLiteral,
  AddLiteral,
  SubtractLiteral,
  MultiplyLiteral,
  DivideLiteral,
  ConcatLiteral,
  LessLiteral,
  LessEqualLiteral,
  GreaterLiteral,
  GreaterEqualLiteral,
  EqualLiteral,
  NotEqualLiteral,
  StrictEqualLiteral,
  StrictNotEqualLiteral,
  // "name $ literal WORD" (Value: the name, Extra: the literal, Word: the
  // fused literal op) and "name name $ literal WORD =" for +, -, * and ".".
  VariableWithLiteral,
  UpdateVariable,
  // Fused control ops; the loop runs them itself, since they start runs.
  // "name $ !" (Value: the name).
  RunVariable,
  // "code literal if" (Value: the code, LiteralInt: the literal's integer).
  IfLiteral,
  // Heads of "code TEST if" and "a b TEST ?" where TEST is a
  // VariableWithLiteral: the ops that follow the head are TEST and the word,
  // so when TEST needs the general path, the head pushes its values (Value,
  // then Extra for "?") and the ops after it run as written.
  IfVariable,
  ChooseVariable,
  // Assignment statements. "x $ y $ WORD" for an arithmetic word other than
  // "." or a comparison (Value: x, Extra: y, Word: the word's op).
  VariablePair,
  // "= ;".
  SetClear,
  // Head of "name VALUE = ;" where VALUE is one Push, GetLiteral,
  // VariableWithLiteral or VariablePair op (Value: the name): when VALUE
  // needs no stack and runs no code, the value is stored and the stack
  // cleared at once; otherwise the head pushes the name and the ops after it
  // run as written.
  Assign,
  // Never in a program: where the runs of a "while" entered in place go on.
  LoopStep,
};

// The op of a word: its keyword's op, or Push for any other word. Inline: a
// script run once asks it for every word.
inline OpCode KeywordOp(std::string_view word) noexcept {
  // Dispatch on length and first byte first: almost every word that is no
  // keyword is rejected without a comparison.
  auto is = [&](std::string_view keyword) { return word == keyword; };
  switch (word.size()) {
  case 0: return OpCode::End;
  case 1:
    switch (word[0]) {
    case ';': return OpCode::Clear;
    case '$': return OpCode::Get;
    case '+': return OpCode::Add;
    case '-': return OpCode::Subtract;
    case '*': return OpCode::Multiply;
    case '/': return OpCode::Divide;
    case '.': return OpCode::Concat;
    case '!': return OpCode::Run;
    case '=': return OpCode::Set;
    case '<': return OpCode::Less;
    case '>': return OpCode::Greater;
    case '?': return OpCode::Choose;
    default: return OpCode::Push;
    }
  case 2:
    if (word[1] == '=') {
      switch (word[0]) {
      case '<': return OpCode::LessEqual;
      case '>': return OpCode::GreaterEqual;
      case '=': return OpCode::Equal;
      case '!': return OpCode::NotEqual;
      default: return OpCode::Push;
      }
    }
    return is("if") ? OpCode::If : OpCode::Push;
  case 3:
    return is("===")   ? OpCode::StrictEqual
           : is("!==") ? OpCode::StrictNotEqual
           : is("int") ? OpCode::ToInt
                       : OpCode::Push;
  case 5:
    return is("while")   ? OpCode::While
           : is("print") ? OpCode::Print
           : is("float") ? OpCode::ToFloat
                         : OpCode::Push;
  case 6: return is("string") ? OpCode::ToString : is("return") ? OpCode::Return : OpCode::Push;
  case 7: return is("println") ? OpCode::PrintLine : OpCode::Push;
  case 10: return is("HelloWorld") ? OpCode::HelloWorld : OpCode::Push;
  default: return OpCode::Push;
  }
}
// The keywords of the language in table order, for tools that list them.
const std::vector<std::string_view>& Keywords();

struct TVornOp {
  OpCode Code = OpCode::End;
  OpCode Word = OpCode::End; // the literal word inside a variable op
  TVornObject Value;         // the literal of a Push or fused op
  TVornObject Extra;         // the right operand of a variable op
  int32_t LiteralInt = 0;    // the integer reading of a fused op's literal
};

class TVornProgram {
public:
  // Compiles `code` (already cut at its first zero byte) whose bytes belong to
  // `owner`. Compilation stops after the op that would end every run:
  // "return", the end of the text or a token error.
  static TVornProgram* Compile(const TVornText& owner, std::string_view code);

  const TVornOp* Ops() const { return ops_.data(); }
  size_t Size() const { return ops_.size(); }
  // The shapes that loops and "if" take without a run, found once at
  // compile time. Test: the program is one VariableWithLiteral other than
  // "." ("i $ 10 <"), and this is that op. Update: the program only updates
  // a variable by a literal ("i i $ 1 + =", with or without ";"), and this
  // is its UpdateVariable op. Null otherwise.
  const TVornOp* Test() const { return test_; }
  const TVornOp* Update() const { return update_; }

private:
  std::vector<TVornOp> ops_;
  const TVornOp* test_ = nullptr;
  const TVornOp* update_ = nullptr;
};

// The op of a word token whose keyword op is `keyword` (see KeywordOp).
inline void WordToOp(std::string_view word, OpCode keyword, TVornOp& op) {
  op.Code = keyword;
  op.Value = keyword == OpCode::Push ? TVornObject(vkString, TVornText(word)) : TVornObject();
}

// Turns one scanned token into the op that runs it. A block literal is a view
// of `owner` unless `copyBlocks`: a program kept inside its own text must not
// hold that text, or neither would ever be freed.
void TokenToOp(const TVornScanner& scanner, const TVornScannedToken& token, const TVornText& owner,
               bool copyBlocks, TVornOp& op);

} // namespace vorn
