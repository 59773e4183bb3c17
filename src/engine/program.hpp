// Compiled code: the ops a text compiles to, and the program that holds them.
//
// A text is compiled once into a list of ops that the engine runs. Literals
// the words take are held by the op itself (A: the left or only operand, B:
// the right one), so a word whose operands come straight from literals of
// the text never touches the stack for them. The runs of block literals that
// "!", "if", "?" and "while" take are compiled in place: Enter opens the
// nested run, its ops follow, End leaves it, and jumps choose between them.
#pragma once

#include "core/text.hpp"
#include "core/value.hpp"
#include "words/word_table.hpp"

#include <cstdint>
#include <vector>

namespace vorn {

// The forms of a value word by where its operands come from, left operand
// first: S from the stack, L a literal held by the op, V the variable a
// literal held by the op names (the word reads it where "name $" would have
// pushed it, just before).
#define VORN_OP_FORMS_0(Id) Id,
#define VORN_OP_FORMS_1(Id) Id##_S, Id##_L, Id##_V,
#define VORN_OP_FORMS_2(Id)                                                                        \
  Id##_SS, Id##_SL, Id##_SV, Id##_LS, Id##_LL, Id##_LV, Id##_VS, Id##_VL, Id##_VV,
#define VORN_OP_FORMS(Id, Spelling, Pops, Pushes, Role, Literal, Pure)                             \
  VORN_IF_##Role(VORN_OP_FORMS_##Pops(Id))

// Where an operand of a value word's op comes from (see VORN_OP_FORMS).
enum TVornSource : uint8_t { kFromStack, kFromLiteral, kFromVariable };

enum class TVornOpCode : uint8_t {
  // Push A. Insert A beneath the Arg values on top of the stack.
  Push,
  Insert,
  // ";": the run's stack (Arg values above the program's own) is emptied.
  Clear,
  // Opens a nested run compiled in place (Kind: a TVornFrame kind). Its
  // ops follow, and Leave ends it: the run's stack starts Arg values above
  // the stack of the program's own run, and what the run leaves is its
  // result, pushed or dropped as Kind says. These runs need no frame: where
  // they start and end is known here.
  Enter,
  Leave,
  // Ends the program's own run: "return", or the end of its text.
  End,
  // Writes the token error's message; the run's End or Leave follows.
  TokenError,
  // Jumps Arg ops on. JumpIfZero pops a value and jumps when its integer
  // conversion is 0.
  Jump,
  JumpIfZero,
  // Control words whose code is only known when they run: the code values
  // are on the stack and their texts are run as called programs. RunCode:
  // "!" (its result pushed).
  RunCode,
  IfRun,
  ChooseRun,
  WhileRun,
  // The passes of a WhileRun loop; these ops live in the engine, not in any
  // compiled program.
  LoopTest,
  LoopCheck,
  // The end of a part of a script compiled while it runs: the rest is
  // compiled next.
  Yield,
  // The value words of the table, each in its forms.
  VORN_WORDS(VORN_OP_FORMS)
};

#undef VORN_OP_FORMS

struct TVornOp {
  TVornOpCode Code = TVornOpCode::End;
  uint8_t Kind = 0;
  // The nested run compiled in place that the op belongs to (see
  // TVornProgram::Scopes); 0 for the program's own run.
  uint16_t Scope = 0;
  // A jump's distance, a run's stack offset, or for "/": how far on the
  // Leave of its run lies (0: the program's own run ends).
  int32_t Arg = 0;
  TVornObject A;
  TVornObject B;
};

// A nested run compiled in place: the run around it, how its result is
// handled, and where its stack starts above the program's own run. When the
// runtime stops inside such a run, the engine ends it (and the runs around
// it) from this.
struct TVornScope {
  uint16_t Parent;
  uint8_t Kind;
  uint32_t Offset;
};

// The compiled code of one text, kept with the text (see TVornCompiledCode).
struct TVornProgram : TVornCompiledCode {
  TVornProgram() {
    Destroy = [](TVornCompiledCode* code) { delete static_cast<TVornProgram*>(code); };
    Scopes.push_back(TVornScope{0, 0, 0});
  }
  std::vector<TVornOp> Ops;
  // Scope 0 is the program's own run.
  std::vector<TVornScope> Scopes;
};

// The most nested runs one program may compile in place.
inline constexpr size_t kMaxScopes = UINT16_MAX;

} // namespace vorn
