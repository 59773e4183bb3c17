// What the op loop (engine/engine.cpp) and the calls of a host's words
// (engine/host_calls.cpp) share: how an op's step ends, and what a call
// sees of the run that makes it.
#pragma once

#include "core/host_words.hpp"
#include "core/runtime.hpp"
#include "engine/engine.hpp"
#include "engine/program.hpp"

#include <cstddef>
#include <cstdint>

namespace vorn::engine {

// What a value word's op did: its work, with its result (if any) on top of
// the stack for the op's Delivery to deliver (Done); its work, with the result
// delivered, going on with the next op (Delivered) or with the jump's
// (Jumps); ran code, after which the runtime may be stopping, with the
// result on top (RanCode); or ended the run ("/" by zero).
// (NotTyped: a typed host word that takes the general way; see CallTyped.)
enum class TStep { Done, Delivered, Jumps, JumpsBack, RanCode, EndsRun, NotTyped };

// Adds the runs compiled in place around an op (its scope's Lift) to the
// runtime's depth while code started from there runs.
class TLifted {
public:
  TLifted(TVornRuntime& runtime, uint32_t lift) : runtime_(runtime), lift_(lift) {
    runtime_.Depth += lift_;
  }
  ~TLifted() { runtime_.Depth -= lift_; }
  TLifted(const TLifted&) = delete;
  TLifted& operator=(const TLifted&) = delete;

private:
  TVornRuntime& runtime_;
  uint32_t lift_;
};

// Where a typed call's operands come from, by its op.
struct TTypedForm {
  size_t Pops;
  TVornSource Left, Right;
  // How many of them are on the stack (the left ones).
  constexpr size_t OnStack() const {
    return Pops == 0 ? 0 : (Left == kFromStack) + (Pops == 2 && Right == kFromStack);
  }
};
constexpr TTypedForm TypedFormOf(TVornOpCode code) {
  switch (code) {
  case TVornOpCode::TypedCall_0: return {0, kFromStack, kFromStack};
  case TVornOpCode::TypedCall_S: return {1, kFromStack, kFromStack};
  case TVornOpCode::TypedCall_L: return {1, kFromLiteral, kFromStack};
  case TVornOpCode::TypedCall_V: return {1, kFromVariable, kFromStack};
  case TVornOpCode::TypedCall_SS: return {2, kFromStack, kFromStack};
  case TVornOpCode::TypedCall_SL: return {2, kFromStack, kFromLiteral};
  case TVornOpCode::TypedCall_SV: return {2, kFromStack, kFromVariable};
  case TVornOpCode::TypedCall_LL: return {2, kFromLiteral, kFromLiteral};
  case TVornOpCode::TypedCall_LV: return {2, kFromLiteral, kFromVariable};
  case TVornOpCode::TypedCall_VL: return {2, kFromVariable, kFromLiteral};
  default: return {2, kFromVariable, kFromVariable};
  }
}

// A typed word's call whose operands and result pass in registers
// (TVornHostWord::Ints), its operands converted and off the stack.
struct TIntsCall {
  const TVornHostSite* Site;
  const TVornHostWord* Word;
  int32_t Left, Right;
};

// What a host word's call sees of the run that makes it: the runtime, its
// stack, the program whose op it is, and the variable table's id, which the
// names held in the program remember.
struct TCallContext {
  TVornRuntime& Runtime;
  TVornValueStack& Stack;
  const TVornProgram& Program;
  uint64_t VariablesId;
};

// The variable of a name held by an op (never empty, see VORN_OP_FORMS).
[[gnu::always_inline]] inline TVornVariableEntry&
VariableOf(TVornRuntime& runtime, uint64_t variablesId, const TVornText& name) {
  TextRep* rep = name.CountedRep();
  if (rep->VariableRuntime == variablesId) [[likely]]
    return *rep->VariableEntry;
  return runtime.Variables.FindAndRemember(name);
}
[[gnu::always_inline]] inline TVornVariableEntry& VariableOf(const TCallContext& c,
                                                             const TVornText& name) {
  return VariableOf(c.Runtime, c.VariablesId, name);
}

// Where a test folded into an op goes, by its result (never a block).
[[gnu::always_inline]] inline TStep TestResult(const TVornOp& op, const TVornObject& result) {
  bool zero = PlainAsInt(result) == 0;
  if (op.Delivery == kJumpsIfZero) return zero ? TStep::Jumps : TStep::Delivered;
  return zero ? TStep::Delivered : TStep::JumpsBack;
}

// Delivers a result that is not on the stack as the op's Delivery says (any
// Delivery but kPushesResult).
TStep DeliverResult(const TCallContext& c, const TVornOp& op, TVornObject&& result);

// A host word's op: Delivered, EndsRun when the word ends the run, or
// RanCode when the runtime stops after it, its results on top.
TStep CallHost(const TCallContext& c, const TVornOp* pc);
// The op of a typed word's call in one of its forms.
TStep CallTypedOp(const TCallContext& c, const TVornOp* pc);
// A typed word's result, delivered as a value word's is; or, when the
// runtime stops after the call, left on top.
TStep DeliverTypedResult(const TCallContext& c, const TVornOp* pc, TVornObject&& result);
// A word called with its integers in registers threw.
TStep IntsCallFailed(TVornRuntime& runtime, const TVornHostWord& word);

} // namespace vorn::engine
