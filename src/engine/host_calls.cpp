// The calls of a host's words: the general form, which sees its call, and
// the typed forms, whose operands and result are converted for them.
#include "engine/host_calls_inline.hpp"

#include "core/host_words.hpp"
#include "core/runtime.hpp"

#include <new>

namespace vorn::engine {

namespace {
TStep FinishTyped(const TCallContext& c, const TVornOp* pc, const TVornHostSite& site,
                  const TVornHostWord& word, TVornTypedCall& call, size_t onStack);
} // namespace

// A typed word whose operands are no blocks. They are converted where they
// lie: no code runs before the word's function does, so nothing can change
// them first, and their order does not matter. The stack's operands then
// leave it, as a call's would, and the result is delivered as a value
// word's is. NotTyped, before anything happened, when an operand is a
// block: converting it would run code before the operands left of it are
// taken.
namespace {

[[gnu::noinline]] TStep CallTyped(const TCallContext& c, const TVornOp* pc,
                                  const TVornHostSite& site, const TVornHostWord& word) {
  TVornTypedCall call;
  const size_t fromStack = site.FromStack;
  const detail::WordSlot* kinds = word.Kinds;
  const TVornObject* onStack = c.Stack.End() - fromStack;
  for (size_t i = 0; i < fromStack; ++i) {
    if (onStack[i].Kind == vkBlock) return TStep::NotTyped;
    call.Convert(c.Runtime, kinds[i], i, onStack[i]);
  }
  const TVornObject* held = c.Program.HostOperands.data() + site.First;
  kinds += fromStack;
  for (size_t i = 0, count = site.Pops - fromStack; i < count; ++i) {
    const TVornObject& operand =
        site.Variables >> i & 1u ? VariableOf(c, held[i].Text).Value : held[i];
    if (operand.Kind == vkBlock) return TStep::NotTyped;
    call.Convert(c.Runtime, kinds[i], fromStack + i, operand);
  }
  return FinishTyped(c, pc, site, word, call, fromStack);
}

// A typed word's call, its operands converted: `onStack` of them leave the
// stack, the function runs, and its result is delivered.
[[gnu::always_inline]] inline TStep FinishTyped(const TCallContext& c, const TVornOp* pc,
                                                const TVornHostSite& site,
                                                const TVornHostWord& word, TVornTypedCall& call,
                                                size_t onStack) {
  for (size_t i = 0; i < onStack; ++i)
    c.Stack.DropBack();
  // The function may run code, counted with the runs around the op.
  if (!call.Run(c.Runtime, word, site.Lift)) return TStep::EndsRun;
  if (site.Pushes == 0) return c.Runtime.Stopping() ? TStep::RanCode : TStep::Delivered;
  if (pc->Delivery == kStoresOnly && !c.Runtime.Stopping()) {
    TVornObject& target = VariableOf(c, pc->C).Value;
    if (word.Result == detail::WordSlot::Int)
      target.SetInt(call.IntResult());
    else
      target = call.TakeResult(word.Result);
    return TStep::Delivered;
  }
  return DeliverTypedResult(c, pc, call.TakeResult(word.Result));
}

} // namespace

// A typed word's result, delivered as a value word's is; or, when the
// runtime stops after the call, left on top.
[[gnu::noinline]] TStep DeliverTypedResult(const TCallContext& c, const TVornOp* pc,
                                           TVornObject&& result) {
  const bool stopping = c.Runtime.Stopping();
  if (pc->Delivery == kPushesResult || stopping) {
    c.Stack.Push(std::move(result));
    return stopping ? TStep::RanCode : TStep::Delivered;
  }
  if (pc->Delivery == kStoresOnly) {
    VariableOf(c, pc->C).Value = std::move(result);
    return TStep::Delivered;
  }
  return DeliverResult(c, *pc, std::move(result));
}

// A typed word's call in one of its forms (see VORN_TYPED_CALL_FORMS): as
// CallTyped, with where the operands come from known. A word defined again
// in the general form since, or a block operand, takes the general way.
namespace {
template <TVornOpCode Code>
[[gnu::always_inline]] inline TStep CallTypedForm(const TCallContext& c, const TVornOp* pc) {
  constexpr TTypedForm form = TypedFormOf(Code);
  constexpr size_t onStack = form.OnStack();
  const TVornHostSite& site = c.Program.HostSites[static_cast<size_t>(pc->A.IntValue)];
  const TVornHostWord& word = c.Runtime.HostWords->At(site.Word);
  if (word.General) [[unlikely]]
    return CallHost(c, pc);
  TVornTypedCall call;
  if constexpr (form.Pops >= 1) {
    const TVornObject& left = TypedOperand<form.Left, onStack>(c, site, 0);
    if constexpr (form.Pops == 2) {
      const TVornObject& right = TypedOperand<form.Right, onStack>(c, site, 1);
      if (left.Kind == vkBlock || right.Kind == vkBlock) [[unlikely]]
        return CallHost(c, pc);
      call.Convert(c.Runtime, word.Kinds[1], 1, right);
    } else if (left.Kind == vkBlock) [[unlikely]] {
      return CallHost(c, pc);
    }
    call.Convert(c.Runtime, word.Kinds[0], 0, left);
  }
  return FinishTyped(c, pc, site, word, call, onStack);
}

} // namespace

// A word of CallInts threw (out of the op loop, whose code it would only
// crowd).
[[gnu::noinline]] TStep IntsCallFailed(TVornRuntime& runtime, const TVornHostWord& word) {
  ReportTypedWordThrow(runtime, word);
  return TStep::EndsRun;
}

// The op of a typed word's call in one of its forms (out of the op loop,
// whose code it would only crowd).
TStep CallTypedOp(const TCallContext& c, const TVornOp* pc) {
  switch (pc->Code) {
#define VORN_TYPED_CALL_CASE(Code)                                                                 \
  case TVornOpCode::Code: return CallTypedForm<TVornOpCode::Code>(c, pc);
    VORN_TYPED_CALL_FORMS(VORN_TYPED_CALL_CASE)
#undef VORN_TYPED_CALL_CASE
  default: return CallHost(c, pc);
  }
}

// A host word's op: Delivered, EndsRun when the word ends the run, or
// RanCode when the runtime stops after it, its results on top.
TStep CallHost(const TCallContext& c, const TVornOp* pc) {
  const TVornHostSite& site = c.Program.HostSites[static_cast<size_t>(pc->A.IntValue)];
  const TVornHostWord& word = c.Runtime.HostWords->At(site.Word);
  if (!word.General) {
    TStep step = CallTyped(c, pc, site, word);
    if (step != TStep::NotTyped) return step;
  }
  // A word of the general form, or a typed word with a block operand. The
  // operands go into the call's own room: those on the stack, and
  // those the program holds, read now.
  TVornHostCall call(c.Runtime, word);
  if (site.Pops > 0) {
    TVornObject* operand = call.OperandRoom();
    c.Stack.MoveOutFrom(c.Stack.Size() - site.FromStack, operand);
    operand += site.FromStack;
    const TVornObject* held = c.Program.HostOperands.data() + site.First;
    for (size_t i = 0, count = site.Pops - site.FromStack; i < count; ++i) {
      if (site.Variables >> i & 1u)
        new (operand++) TVornObject(VariableOf(c, held[i].Text).Value);
      else
        new (operand++) TVornObject(held[i]);
    }
    call.OperandsMade(site.Pops);
  }
  {
    TLifted lifted(c.Runtime, site.Lift); // its operands may be blocks it runs
    if (!CallHostWord(call)) return TStep::EndsRun;
  }
  // A run that stops here ends with the results on top; else a word of one
  // result has it stored or dropped as a value word's is.
  const bool stopping = c.Runtime.Stopping();
  if (pc->Delivery == kPushesResult || stopping) {
    if (site.Pushes > 0) c.Stack.MoveIn(call.TakeResults(), site.Pushes);
    return stopping ? TStep::RanCode : TStep::Delivered;
  }
  if (pc->Delivery == kStoresOnly) {
    VariableOf(c, pc->C).Value = std::move(call.Result(0));
    return TStep::Delivered;
  }
  return DeliverResult(c, *pc, std::move(call.Result(0)));
}

} // namespace vorn::engine
