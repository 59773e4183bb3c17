// Compiled code: the ops a text compiles to, and the program that holds them.
//
// A text is compiled once into a list of ops that the engine runs. Literals
// the words take are held by the op itself (A: the left or only operand, B:
// the right one), so a word whose operands come straight from literals of
// the text never touches the stack for them. The runs of block literals that
// "!", "if", "?" and "while" take are compiled in place: Enter opens the
// nested run, its ops follow, End leaves it, and jumps choose between them.
#pragma once

#include "core/growable_array.hpp"
#include "core/text.hpp"
#include "core/value.hpp"
#include "words/word_table.hpp"

#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {

// The forms of a value word by where its operands come from, left operand
// first: S from the stack, L a literal held by the op, V the variable a
// literal held by the op names (the word reads it where "name $" would have
// pushed it, just before; the name is a string that is not empty).
#define VORN_OP_FORMS_0(Id) Id,
#define VORN_OP_FORMS_1(Id) Id##_S, Id##_L, Id##_V,
#define VORN_OP_FORMS_2(Id)                                                                        \
  Id##_SS, Id##_SL, Id##_SV, Id##_LS, Id##_LL, Id##_LV, Id##_VS, Id##_VL, Id##_VV,
#define VORN_OP_FORMS(Id, Spelling, Pops, Pushes, Role, ...)                                       \
  VORN_IF_##Role(VORN_OP_FORMS_##Pops(Id))

// Where an operand of a value word's op comes from (see VORN_OP_FORMS).
enum TVornSource : uint8_t { kFromStack, kFromLiteral, kFromVariable };

// The ops that are no word's, in order:
//   Push, Insert  push A; put A at the stack place At.
//   Clear         ";": the run's stack (from the place At) is emptied.
//   Enter, Exit   the depth of the nested run compiled in place they belong
//                 to, counted as it starts and ends. Only guarded programs
//                 (see TVornProgram) have them: elsewhere no such run can
//                 meet the nesting bound, and the depth of the runs around
//                 an op is known from its scope.
//   Leave         the nested run compiled in place it belongs to ends: the
//                 run's result (the top of the stack from where its scope's
//                 Offset says) is moved there or dropped, as the scope's
//                 Kind says. A run whose result is already where it goes
//                 (its one value, or nothing to drop) needs no Leave.
//   End           ends the program's own run: "return", or its text's end.
//   TokenError    writes the token error's message; End or Leave follows.
//   Jump          jumps Jump ops on; JumpIfZero pops a value and jumps when
//                 its integer conversion is 0.
//   ChooseIfZero  JumpIfZero for "?": when converting the condition stops
//                 the runtime, the word still pushes the default value its
//                 refused branch gives.
//   RunCode, IfRun, ChooseRun, WhileRun
//                 "!", "if", "?" and "while" whose code is only known when
//                 they run: the code values are on the stack, and their
//                 texts run as programs of their own, with frames.
//   LoopTest, LoopCheck
//                 the passes of a WhileRun loop; these ops live in the
//                 engine, not in any compiled program.
//   Yield         the end of a part of a script compiled while it runs.
//   HostCall      a word an embedding host defined: A holds the index of
//                 its call's TVornHostSite.
//   TypedCall_*   the same for a typed word of at most two operands, in the
//                 forms of a value word (see VORN_OP_FORMS): where each
//                 operand comes from is known from the op itself.
// An op that ends its run ("/" by zero, a host's word) goes on after the
// run, where its scope's After says.
#define VORN_CONTROL_OPS(X)                                                                        \
  X(Push)                                                                                          \
  X(Insert)                                                                                        \
  X(Clear)                                                                                         \
  X(Enter)                                                                                         \
  X(Exit)                                                                                          \
  X(Leave)                                                                                         \
  X(End)                                                                                           \
  X(TokenError)                                                                                    \
  X(Jump)                                                                                          \
  X(JumpIfZero)                                                                                    \
  X(ChooseIfZero)                                                                                  \
  X(RunCode)                                                                                       \
  X(IfRun)                                                                                         \
  X(ChooseRun)                                                                                     \
  X(WhileRun)                                                                                      \
  X(LoopTest)                                                                                      \
  X(LoopCheck)                                                                                     \
  X(Yield)                                                                                         \
  X(HostCall)                                                                                      \
  VORN_TYPED_CALL_FORMS(X)

// The forms of a typed host word's call, by its operand count and, left
// operand first, where each operand comes from. (The operands on the stack
// are the left ones: a literal or variable operand is never left of one on
// the stack.)
#define VORN_TYPED_CALL_FORMS(X)                                                                   \
  X(TypedCall_0)                                                                                   \
  X(TypedCall_S)                                                                                   \
  X(TypedCall_L)                                                                                   \
  X(TypedCall_V)                                                                                   \
  X(TypedCall_SS)                                                                                  \
  X(TypedCall_SL)                                                                                  \
  X(TypedCall_SV)                                                                                  \
  X(TypedCall_LL)                                                                                  \
  X(TypedCall_LV)                                                                                  \
  X(TypedCall_VL)                                                                                  \
  X(TypedCall_VV)

#define VORN_OP_ENUMERATOR(Code) Code,

enum class TVornOpCode : uint8_t {
  VORN_CONTROL_OPS(VORN_OP_ENUMERATOR)
  // The value words of the table, each in its forms.
  VORN_WORDS(VORN_OP_FORMS)
  // Not an op: how many there are.
  Count,
};

#undef VORN_OP_ENUMERATOR

// Whether an op calls a host's word.
inline bool IsHostCall(TVornOpCode code) {
  return code == TVornOpCode::HostCall ||
         (code >= TVornOpCode::TypedCall_0 && code <= TVornOpCode::TypedCall_VV);
}

// Where a value word's op delivers its result (its Delivery). The word that
// takes the result next is folded into the op when it only moves it on:
//   kPushesResult  onto the stack;
//   kDropsResult   nowhere: ";" clears it at once;
//   kJumpsIfZero   to the test of "if", "?" or "while" (JumpIfZero), which
//                  jumps Jump ops on when it is 0 (only for words whose
//                  result is never a block, so the test runs no code);
//   kJumpsBackUnlessZero
//                  to the test of a "while" whose test is compiled after its
//                  body: jumps Jump ops back, to the body, unless it is 0 (a
//                  jump back sees a stop from outside, as Jump does);
//   kStoresResult  into the variable C names, as "=" with that name would,
//                  and onto the stack as "=" pushes it;
//   kStoresOnly    the same, and ";" clears it at once.
enum : uint8_t {
  kPushesResult,
  kDropsResult,
  kJumpsIfZero,
  kJumpsBackUnlessZero,
  kStoresResult,
  kStoresOnly
};

struct TVornOp {
  TVornOpCode Code = TVornOpCode::End;
  // Where a value word's or a host word's op delivers its result.
  uint8_t Delivery = kPushesResult;
  // The nested run compiled in place that the op belongs to (see
  // TVornProgram::Scopes); 0 for the program's own run.
  uint16_t Scope = 0;
  // No op both jumps and names a place on the stack, so the two share room
  // and the op fits a cache line.
  union {
    // How many ops on (back, when negative) a jump goes: of Jump,
    // JumpIfZero, ChooseIfZero, and a value word's op whose Delivery jumps.
    int32_t Jump = 0;
    // A place on the stack, counted from where the stack of the program's
    // own run starts: of Insert and Clear.
    uint32_t At;
  };
  TVornObject A;
  TVornObject B;
  // The name a kStoresResult or kStoresOnly op stores under (not empty).
  TVornText C;
};

// The ops of a program, in order. The compiler appends an op for most
// tokens of a script, a few stores inline while there is room.
using TVornOpList = TVornGrowableArray<TVornOp, 0, 8>;

// A nested run compiled in place: the run around it, how its result is
// handled, and where its stack starts above the program's own run. When the
// runtime stops inside such a run, the engine ends it (and the runs around
// it) from this.
//
// Depth: in a guarded program, Enter and Exit count every such run in the
// runtime's depth (Counted). Elsewhere they count nothing; Lift is how many
// of them are around the run's ops, and the engine adds it to the depth
// only while code it starts from there runs.
struct TVornScope {
  uint16_t Parent = 0;
  uint8_t Kind = 0;
  uint8_t Counted = 0;
  uint32_t Lift = 0;
  uint32_t Offset = 0;
  // The op right after the run's own ops, where an op that ends the run goes
  // on (the run left as its end would leave it).
  uint32_t After = 0;
};

// A literal the compiler holds back beneath the operands of an op that can
// end its run ("/", a host's word): it is not on the stack, yet it is the
// run's result when the op ends the run, and the engine pushes it then. For
// an op that pushes nothing (WhenStopped), the same holds when the runtime
// stops right after it. Holding it back keeps, say, the name in
// `x a $ b $ / =` an operand that "=" can take as it is.
struct TVornHeldBack {
  uint32_t Op = 0;
  bool WhenStopped = false;
  TVornObject Top;
};

// Where a host word's call finds its operands. The first FromStack of them
// are on the stack (the right one on top); the rest are held in the
// program (HostOperands, from First): each a literal of the text, or with
// its bit in Variables set, the variable that literal names, read when the
// word runs as "name $" would have read it just before.
struct TVornHostSite {
  uint32_t Word = 0; // its index among the host's words
  uint32_t First = 0;
  uint8_t Pops = 0;
  uint8_t Pushes = 0;
  uint8_t FromStack = 0;
  uint8_t Variables = 0;
  // The Lift of the call's scope (see TVornScope), kept here for the call.
  uint32_t Lift = 0;
};

// The compiled code of one text, kept with the text (see TVornCompiledCode).
//
// A program whose runs compiled in place are nested MaxLift deep can only
// meet the nesting bound with one of them when it starts within MaxLift of
// the bound; it then runs as its guarded twin, compiled on first need, which
// counts each such run as it starts.
struct TVornProgram : TVornCompiledCode {
  TVornProgram() {
    Destroy = [](TVornCompiledCode* code) { delete static_cast<TVornProgram*>(code); };
    Scopes.emplace_back();
  }
  TVornOpList Ops;
  // Scope 0 is the program's own run.
  std::vector<TVornScope> Scopes;
  uint32_t MaxLift = 0;
  std::unique_ptr<TVornProgram> Guarded;
  // Where the ops that can end a run with an error come from, for hosts
  // that ask: op index and byte offset in Source, in the order of the ops.
  // (A side table: the op loop never reads it.)
  std::vector<std::pair<uint32_t, uint32_t>> Sites;
  // Literals held back beneath the operands of ops that can end their run
  // (see TVornHeldBack), in the order of the ops.
  std::vector<TVornHeldBack> HeldBack;
  // The calls of host words, and the operands they hold (see TVornHostSite).
  std::vector<TVornHostSite> HostSites;
  std::vector<TVornObject> HostOperands;
  std::string_view Source;
  // Compiled to count every run (no runs compiled in place), for a runtime
  // with an allowance of runs; and the text's code compiled the other way,
  // when it was needed too.
  bool CountsRuns = false;
  std::unique_ptr<TVornProgram> Other;
  // The same text compiled for a host's call with n arguments already on
  // the run's stack, at [n - 1]: made on first need (see
  // ProgramWithArguments).
  std::vector<std::unique_ptr<TVornProgram>> WithArguments;
  // The host's words it was compiled with (see
  // TVornRuntime::HostWordsGeneration).
  uint64_t HostWordsGeneration = 0;
};

// The most nested runs one program may compile in place.
inline constexpr size_t kMaxScopes = UINT16_MAX;

} // namespace vorn
