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
#include <memory>
#include <string_view>
#include <utility>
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

// The ops that are no word's, in order:
//   Push, Insert  push A; insert A beneath the Arg values on top.
//   Clear         ";": the run's stack (Arg values above the program's own
//                 run) is emptied.
//   Enter, Leave  a nested run compiled in place (Kind: a TVornFrame kind):
//                 its ops follow Enter, and Leave ends it. Its stack starts
//                 Arg values above the stack of the program's own run, and
//                 its result is pushed or dropped as Kind says. LeaveKept
//                 ends a run whose result is already where it goes (its one
//                 value, or nothing to drop). These runs need no frame.
//   End           ends the program's own run: "return", or its text's end.
//   TokenError    writes the token error's message; End or Leave follows.
//   Jump          jumps Arg ops on; JumpIfZero pops a value and jumps when
//                 its integer conversion is 0.
//   RunCode, IfRun, ChooseRun, WhileRun
//                 "!", "if", "?" and "while" whose code is only known when
//                 they run: the code values are on the stack, and their
//                 texts run as programs of their own, with frames.
//   LoopTest, LoopCheck
//                 the passes of a WhileRun loop; these ops live in the
//                 engine, not in any compiled program.
//   Yield         the end of a part of a script compiled while it runs.
//   HostCall      a word an embedding host defined: A holds its index; Arg,
//                 as for "/", how far on the Leave of its run lies.
#define VORN_CONTROL_OPS(X)                                                                        \
  X(Push)                                                                                          \
  X(Insert)                                                                                        \
  X(Clear)                                                                                         \
  X(Enter)                                                                                         \
  X(Leave)                                                                                         \
  X(LeaveKept)                                                                                     \
  X(End) X(TokenError) X(Jump) X(JumpIfZero) X(RunCode) X(IfRun) X(ChooseRun) X(WhileRun)          \
      X(LoopTest) X(LoopCheck) X(Yield) X(HostCall)

#define VORN_OP_ENUMERATOR(Code) Code,

enum class TVornOpCode : uint8_t {
  VORN_CONTROL_OPS(VORN_OP_ENUMERATOR)
  // The value words of the table, each in its forms.
  VORN_WORDS(VORN_OP_FORMS)
  // Not an op: how many there are.
  Count,
};

#undef VORN_OP_ENUMERATOR

// The Kind of a value word's op whose result ";" clears at once: the op
// drops it instead of pushing it.
inline constexpr uint8_t kDropsResult = 1;

// The Kind of the JumpIfZero of a "?" compiled in place: when converting
// the condition stops the runtime, the word still pushes the default value
// its refused branch gives.
inline constexpr uint8_t kChoiceGivesResult = 1;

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
  // Where the ops that can end a run with an error come from, for hosts
  // that ask: op index and byte offset in Source, in the order of the ops.
  // (A side table: the op loop never reads it.)
  std::vector<std::pair<uint32_t, uint32_t>> Sites;
  std::string_view Source;
  // Compiled to count every run (no runs compiled in place), for a runtime
  // with an allowance of runs; and the text's code compiled the other way,
  // when it was needed too.
  bool CountsRuns = false;
  std::unique_ptr<TVornProgram> Other;
};

// The most nested runs one program may compile in place.
inline constexpr size_t kMaxScopes = UINT16_MAX;

} // namespace vorn
