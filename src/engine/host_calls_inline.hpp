// The calls of a host's typed words that the op loop makes in place: their
// operands converted where they lie, and a word that takes its integers in
// registers called with them.
#pragma once

#include "engine/host_calls.hpp"

namespace vorn::engine {

// Operand `index` of a typed word's call whose first `OnStack` operands are
// on the stack, when it comes from `Source`.
template <TVornSource Source, size_t OnStack>
[[gnu::always_inline]] inline const TVornObject&
TypedOperand(const TCallContext& c, const TVornHostSite& site, size_t index) {
  if constexpr (Source == kFromStack) {
    return *(c.Stack.End() - (OnStack - index));
  } else {
    const TVornObject& held = c.Program.HostOperands[site.First + index - OnStack];
    if constexpr (Source == kFromVariable) return VariableOf(c, held.Text).Value;
    return held;
  }
}

// The operands of a typed call of form `Code` into `call`, converted as
// CallTypedForm converts them, when its word takes them in registers and no
// operand is a block; else false, and nothing done.
template <TVornOpCode Code>
[[gnu::always_inline]] inline bool IntsOperands(const TCallContext& c, const TVornOp* pc,
                                                TIntsCall& call) {
  constexpr TTypedForm form = TypedFormOf(Code);
  constexpr size_t onStack = form.OnStack();
  const TVornHostSite& site = c.Program.HostSites[static_cast<size_t>(pc->A.IntValue)];
  const TVornHostWord& word = c.Runtime.HostWords->At(site.Word);
  // (A word of the general form has no Ints.)
  if (!word.Ints) [[unlikely]]
    return false;
  call.Site = &site;
  call.Word = &word;
  call.Left = call.Right = 0;
  if constexpr (form.Pops >= 1) {
    const TVornObject& left = TypedOperand<form.Left, onStack>(c, site, 0);
    if constexpr (form.Pops == 2) {
      const TVornObject& right = TypedOperand<form.Right, onStack>(c, site, 1);
      if (left.Kind == vkBlock || right.Kind == vkBlock) [[unlikely]]
        return false;
      call.Right = PlainAsInt(right);
    } else if (left.Kind == vkBlock) [[unlikely]] {
      return false;
    }
    call.Left = PlainAsInt(left);
  }
  for (size_t i = 0; i < onStack; ++i)
    c.Stack.DropBack();
  return true;
}

// Calls the word of `call`, and delivers its result as FinishTyped does.
[[gnu::always_inline]] inline TStep CallInts(const TCallContext& c, const TVornOp* pc,
                                             const TIntsCall& call) {
  const TVornHostWord& word = *call.Word;
  const uint32_t lift = call.Site->Lift;
  int32_t result;
  // The function may run code, counted with the runs around the op.
  c.Runtime.Depth += lift;
  try {
    result = word.Ints(word.Function.get(), call.Left, call.Right);
  } catch (...) {
    c.Runtime.Depth -= lift;
    return IntsCallFailed(c.Runtime, word);
  }
  c.Runtime.Depth -= lift;
  if (!c.Runtime.Stopping()) [[likely]] {
    if (pc->Delivery == kStoresOnly) {
      VariableOf(c, pc->C).Value.SetInt(result);
      return TStep::Delivered;
    }
    if (pc->Delivery == kPushesResult) {
      if (call.Site->Pushes > 0) c.Stack.Push(TVornObject(result));
      return TStep::Delivered;
    }
  }
  if (call.Site->Pushes == 0) return c.Runtime.Stopping() ? TStep::RanCode : TStep::Delivered;
  return DeliverTypedResult(c, pc, TVornObject(result));
}

} // namespace vorn::engine
