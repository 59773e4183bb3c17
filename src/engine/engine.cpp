// The op loop, the frames of nested runs, and how runs end and unwind.
#include "engine/engine.hpp"

#include "core/limits.hpp"
#include "core/messages.hpp"
#include "core/run_log.hpp"
#include "engine/host_calls.hpp"
#include "engine/host_calls_inline.hpp"
#include "words/word_rule.hpp"

#include <algorithm>
#include <iterator>
#include <new>

namespace vorn {
namespace engine {
namespace {

TVornOp OpOf(TVornOpCode code) {
  TVornOp op;
  op.Code = code;
  return op;
}

// The passes of a "while" whose operands were only known when it ran: its
// two frames hold the texts, and these ops start their runs.
const TVornOp kLoopOps[] = {OpOf(TVornOpCode::LoopTest), OpOf(TVornOpCode::LoopCheck)};

class TEngine {
public:
  TEngine(TVornRuntime& runtime, const TVornProgram& program, size_t floor, size_t& base)
      : rt_(runtime), stack_(runtime.Stack), frames_(runtime.Frames), floor_(floor), base_(base),
        program_(&program), variablesId_(runtime.Variables.RuntimeId()) {}

  TVornOutcome Run(const TVornOp* pc);

private:
  TVornOutcome Unwind(uint16_t scope);
  void LeaveScope(uint8_t kind, size_t runBase);
  void LeaveScopes(uint16_t scope);
  const TVornOp* LeaveFrame();
  uint32_t LiftOf(const TVornOp* pc) const { return program_->Scopes[pc->Scope].Lift; }
  uint32_t Lift(const TVornOp* pc) {
    uint32_t lift = LiftOf(pc);
    rt_.Depth += lift;
    return lift;
  }
  const TVornOp* StartRun(TVornText&& code, uint8_t kind, const TVornOp* resume, uint32_t lift);
  const TVornOp* RunCode(const TVornOp* pc);
  const TVornOp* IfRun(const TVornOp* pc);
  const TVornOp* ChooseRun(const TVornOp* pc);
  const TVornOp* WhileRun(const TVornOp* pc);
  const TVornOp* LoopTest();
  const TVornOp* LoopCheck();
  int32_t PopInt(bool& ranCode, uint32_t lift);
  TStep DeliverTop(const TVornOp* pc);
  void ReportSite(const TVornOp* pc);
  void PushHeldBack(const TVornOp* pc, bool stopped);

  template <TVornSource Source> const TVornObject& Operand(const TVornObject& literal);
  // The variable of a name held by an op (never empty, see VORN_OP_FORMS).
  TVornVariableEntry& Variable(const TVornText& name) {
    TextRep* rep = name.CountedRep();
    if (rep->VariableRuntime == variablesId_) [[likely]]
      return *rep->VariableEntry;
    return rt_.Variables.FindAndRemember(name);
  }
  // What a host word's call, or a delivery out of line, sees of the run.
  TCallContext Calls() const { return {rt_, stack_, *program_, variablesId_}; }
  // Whether such a name remembers its variable yet.
  bool Remembers(const TVornText& name) const {
    return name.CountedRep()->VariableRuntime == variablesId_;
  }
  template <TVornWord Word, TVornSource Left, TVornSource Right> TStep Binary(const TVornOp& op);
  template <TVornWord Word, TVornSource Source> TStep Unary(const TVornOp& op);
  template <TVornWord Word, TVornSource Source> TStep Sink(const TVornOp& op);
  template <TVornWord Word, TVornSource Left, TVornSource Right>
  TStep RunningCode(const TVornOp& op);
  template <TVornWord Word> TStep Nullary(const TVornOp&) {
    return ApplyRule<Word>(rt_) ? TStep::Done : TStep::EndsRun;
  }

  TVornRuntime& rt_;
  TVornValueStack& stack_;
  TVornFrameStack& frames_;
  const size_t floor_;
  size_t& base_;                // where the stack of the program's own run starts
  const TVornProgram* program_; // the program whose ops run
  const uint64_t variablesId_;  // the variable table's id, which names remember
};

// A value word's operands. While no operand is a block, no code runs, so
// the operands are used where they lie (on the stack, in the op, in the
// variable table) and the result is written over the stack operand below
// it, or pushed (a rule reads its operands before it writes its result). A
// block operand runs code, which may grow the stack and change variables:
// such operands are copied or taken off the stack first.
template <TVornSource Source>
[[gnu::always_inline]] inline const TVornObject& TEngine::Operand(const TVornObject& literal) {
  if constexpr (Source == kFromVariable) return Variable(literal.Text).Value;
  return literal;
}

// Whether an operand is a block that converting it would run; a literal
// held by an op never is (block literals go on the stack, but as the value
// of "=", which stores it unconverted).
template <TVornSource Source>
[[gnu::always_inline]] inline bool IsBlock(const TVornObject& operand) {
  if constexpr (Source == kFromLiteral) return false;
  return operand.Kind == vkBlock;
}

template <TVornWord Word, TVornSource Left, TVornSource Right>
[[gnu::always_inline]] inline TStep TEngine::Binary(const TVornOp& op) {
  constexpr int onStack = (Left == kFromStack) + (Right == kFromStack);
  const TVornObject* left;
  const TVornObject* right;
  if constexpr (onStack == 2) {
    left = &stack_.At(stack_.Size() - 2);
    right = &stack_.Back();
  } else {
    if constexpr (Left == kFromStack)
      left = &stack_.Back();
    else
      left = &Operand<Left>(op.A);
    if constexpr (Right == kFromStack)
      right = &stack_.Back();
    else
      right = &Operand<Right>(op.B);
  }
  if (!IsBlock<Left>(*left) && !IsBlock<Right>(*right)) [[likely]] {
    if constexpr (onStack == 2) {
      if (op.Delivery == kStoresOnly && Remembers(op.C)) {
        // Straight into the variable, as below; the operands then leave.
        TVornObject& target = op.C.CountedRep()->VariableEntry->Value;
        bool goesOn = ApplyRule<Word>(rt_, *left, *right, target);
        stack_.DropBack();
        stack_.DropBack();
        return goesOn ? TStep::Delivered : TStep::EndsRun;
      }
      TVornObject& slot = stack_.At(stack_.Size() - 2);
      bool goesOn = ApplyRule<Word>(rt_, *left, *right, slot);
      stack_.DropBack();
      if (goesOn) return TStep::Done;
      stack_.DropBack();
      return TStep::EndsRun;
    } else if constexpr (onStack == 1) {
      if (op.Delivery == kStoresOnly && Remembers(op.C)) {
        // Straight into the variable, as below; the operand then leaves.
        TVornObject& target = op.C.CountedRep()->VariableEntry->Value;
        bool goesOn = ApplyRule<Word>(rt_, *left, *right, target);
        stack_.DropBack();
        return goesOn ? TStep::Delivered : TStep::EndsRun;
      }
      TVornObject& slot = stack_.Back();
      if (ApplyRule<Word>(rt_, *left, *right, slot)) return TStep::Done;
      stack_.DropBack();
      return TStep::EndsRun;
    } else if constexpr (InfoOf(Word).Result == TVornResult::Right && Left == kFromLiteral &&
                         Right == kFromLiteral) {
      // A word that pushes its right operand as it is ("="), of a literal:
      // the compiler holds that literal back with the rest of the literals,
      // so nothing goes on the stack.
      TVornObject out;
      ApplyRule<Word>(rt_, *left, *right, out);
      return TStep::Done;
    } else {
      // The operands are literals and variables, not on the stack: the
      // result is written straight where it goes.
      switch (op.Delivery) {
      case kPushesResult: {
        TVornObject& slot = stack_.PushDefault();
        if (ApplyRule<Word>(rt_, *left, *right, slot)) return TStep::Done;
        stack_.DropBack();
        return TStep::EndsRun;
      }
      case kJumpsIfZero:
      case kJumpsBackUnlessZero: {
        TVornObject result;
        if (!ApplyRule<Word>(rt_, *left, *right, result)) return TStep::EndsRun;
        return TestResult(op, result);
      }
      case kStoresOnly:
        // Into the variable itself, once its name remembers it (until then
        // the store makes the entry after the rule, as "=" would).
        if (Remembers(op.C)) {
          TVornObject& target = op.C.CountedRep()->VariableEntry->Value;
          return ApplyRule<Word>(rt_, *left, *right, target) ? TStep::Delivered : TStep::EndsRun;
        }
        break;
      default: break;
      }
      TVornObject result;
      if (!ApplyRule<Word>(rt_, *left, *right, result)) return TStep::EndsRun;
      return DeliverResult(Calls(), op, std::move(result));
    }
  }
  return RunningCode<Word, Left, Right>(op);
}

// A value word with a block operand, whose conversion runs code: that may
// grow the stack and change variables, so the operands are taken off the
// stack or copied first, and the runs compiled in place around the op are
// counted while it runs. The result, if any, is pushed. (Out of the op
// loop: a nested run costs far more than the call, and the loop's own code
// stays small.)
template <TVornWord Word, TVornSource Left, TVornSource Right>
[[gnu::noinline]] TStep TEngine::RunningCode(const TVornOp& op) {
  constexpr TVornWordInfo info = InfoOf(Word);
  TLifted lifted(rt_, program_->Scopes[op.Scope].Lift);
  auto take = [this](const TVornObject& literal, TVornSource source) {
    if (source == kFromStack) return stack_.TakeBack();
    return source == kFromVariable ? Variable(literal.Text).Value : literal;
  };
  TVornObject out;
  if constexpr (info.Pops == 2) {
    TVornObject right = take(op.B, Right);
    TVornObject left = take(op.A, Left);
    if (!ApplyRule<Word>(rt_, left, right, out)) return TStep::EndsRun;
  } else if constexpr (info.Pushes == 1) {
    TVornObject value = take(op.A, Left);
    if (!ApplyRule<Word>(rt_, value, out)) return TStep::EndsRun;
  } else {
    TVornObject value = take(op.A, Left);
    if (!ApplyRule<Word>(rt_, value)) return TStep::EndsRun;
    return TStep::RanCode;
  }
  stack_.Push(std::move(out));
  return TStep::RanCode;
}

template <TVornWord Word, TVornSource Source>
[[gnu::always_inline]] inline TStep TEngine::Unary(const TVornOp& op) {
  if constexpr (Source == kFromStack) {
    TVornObject& value = stack_.Back();
    if (value.Kind != vkBlock) [[likely]] {
      if (op.Delivery == kStoresOnly && Remembers(op.C)) {
        // Straight into the variable; the operand then leaves.
        bool goesOn = ApplyRule<Word>(rt_, value, op.C.CountedRep()->VariableEntry->Value);
        stack_.DropBack();
        return goesOn ? TStep::Delivered : TStep::EndsRun;
      }
      if (ApplyRule<Word>(rt_, value, value)) return TStep::Done;
      stack_.DropBack();
      return TStep::EndsRun;
    }
    return RunningCode<Word, Source, kFromStack>(op);
  } else {
    const TVornObject& value = Operand<Source>(op.A);
    if (value.Kind != vkBlock) [[likely]] {
      if (op.Delivery != kPushesResult) {
        TVornObject result;
        if (!ApplyRule<Word>(rt_, value, result)) return TStep::EndsRun;
        return DeliverResult(Calls(), op, std::move(result));
      }
      TVornObject& slot = stack_.PushDefault();
      if (ApplyRule<Word>(rt_, value, slot)) return TStep::Done;
      stack_.DropBack();
      return TStep::EndsRun;
    }
    return RunningCode<Word, Source, kFromStack>(op);
  }
}

template <TVornWord Word, TVornSource Source>
[[gnu::always_inline]] inline TStep TEngine::Sink(const TVornOp& op) {
  if constexpr (Source == kFromStack) {
    if (stack_.Back().Kind != vkBlock) [[likely]] {
      TVornObject taken = stack_.TakeBack();
      ApplyRule<Word>(rt_, taken);
      return TStep::Delivered;
    }
  } else {
    const TVornObject& value = Operand<Source>(op.A);
    if (value.Kind != vkBlock) [[likely]] {
      ApplyRule<Word>(rt_, value);
      return TStep::Delivered;
    }
  }
  return RunningCode<Word, Source, kFromStack>(op);
}

// Delivers the result on top of the stack as the op's Delivery says.
// (Out of line: every op's code would carry it, for the few whose result
// goes elsewhere from the stack.)
[[gnu::noinline]] TStep TEngine::DeliverTop(const TVornOp* pc) {
  switch (pc->Delivery) {
  case kPushesResult: return TStep::Delivered;
  case kDropsResult: stack_.DropBack(); return TStep::Delivered;
  case kJumpsIfZero:
  case kJumpsBackUnlessZero: {
    // Never a block (see kJumpsIfZero).
    bool zero = PlainAsInt(stack_.Back()) == 0;
    stack_.DropBack();
    if (pc->Delivery == kJumpsIfZero) return zero ? TStep::Jumps : TStep::Delivered;
    return zero ? TStep::Delivered : TStep::JumpsBack;
  }
  case kStoresResult: Variable(pc->C).Value = stack_.Back(); return TStep::Delivered;
  default:
    Variable(pc->C).Value = std::move(stack_.Back());
    stack_.DropBack();
    return TStep::Delivered;
  }
}

// Delivers a result that is not on the stack as the op's Delivery says (any
// Delivery but kPushesResult).
} // namespace

TStep DeliverResult(const TCallContext& c, const TVornOp& op, TVornObject&& result) {
  switch (op.Delivery) {
  case kJumpsIfZero:
  case kJumpsBackUnlessZero: return TestResult(op, result);
  case kStoresResult:
    VariableOf(c, op.C).Value = result;
    c.Stack.Push(std::move(result));
    return TStep::Delivered;
  case kStoresOnly: VariableOf(c, op.C).Value = std::move(result); return TStep::Delivered;
  default: return TStep::Delivered;
  }
}

namespace {

// Leaves a run compiled in place whose stack starts at `runBase`: its
// result (the top of its stack, or the default value) is pushed for the
// caller, or dropped.
[[gnu::always_inline]] inline void TEngine::LeaveScope(uint8_t kind, size_t runBase) {
  if (kind == TVornFrame::DropResult) {
    stack_.Truncate(runBase);
  } else if (stack_.Size() == runBase) {
    stack_.Push(TVornObject());
  } else if (stack_.Size() > runBase + 1) {
    stack_.At(runBase) = std::move(stack_.Back());
    stack_.Truncate(runBase + 1);
  }
}

// The runs compiled in place around an op of scope `scope` end, innermost
// first, as each would end at its next word; a loop's condition gives its
// result to no one.
void TEngine::LeaveScopes(uint16_t scope) {
  while (scope != 0) {
    const TVornScope& run = program_->Scopes[scope];
    uint8_t kind = run.Kind == TVornFrame::LoopTest ? uint8_t(TVornFrame::DropResult) : run.Kind;
    LeaveScope(kind, base_ + run.Offset);
    rt_.Depth -= run.Counted;
    scope = run.Parent;
  }
}

// Leaves the run of the frame on top, as LeaveScope leaves a run compiled in
// place, and goes back to its caller's program.
const TVornOp* TEngine::LeaveFrame() {
  TVornFrame& frame = frames_.back();
  const TVornOp* resume = frame.Resume;
  LeaveScope(frame.Kind, base_);
  rt_.Depth -= 1 + frame.Lift;
  base_ = frame.CallerBase;
  program_ = frame.CallerProgram;
  frames_.pop_back();
  return resume;
}

// Starts a run of a text known only now, from an op whose Lift the depth
// already counts; returns the op to go on with.
const TVornOp* TEngine::StartRun(TVornText&& code, uint8_t kind, const TVornOp* resume,
                                 uint32_t lift) {
  // Code already compiled goes straight in; only code compiled by no run
  // yet may run as a script does, or be a short text (made by the script),
  // which keeps no code and is copied into a counted one.
  TextRep* rep = code.Rep();
  if (!rep || !rep->Code) [[unlikely]] {
    if (code.IsShort()) {
      code = code.Shared();
    } else if (RunsAsScript(code)) {
      // Its first run, a part at a time: RunNested counts and may refuse it
      // as it does any run. A loop's condition gives its result to the
      // loop's check, as a run entered here would.
      TVornObject result = RunNested(rt_, code);
      rt_.Depth -= lift;
      if (kind != TVornFrame::DropResult) stack_.Push(std::move(result));
      return resume;
    }
  }
  // A run entered with a frame takes none of the native stack.
  if (!rt_.CanEnterFrame()) [[unlikely]] {
    // Refused: the run gives the default value, and the runtime stops.
    rt_.RefuseRun(); // at the depth the run would have started from
    rt_.Depth -= lift;
    if (kind == TVornFrame::PushResult) stack_.Push(TVornObject());
    return resume;
  }
  frames_.push_back(TVornFrame{resume, program_, base_, std::move(code), kind, lift});
  base_ = stack_.Size();
  ++rt_.Depth;
  // The code kept with the text, when it was compiled for these host words
  // and this way of counting runs, and no run it compiles in place can meet
  // the nesting bound from here; else as ProgramToRun finds it.
  const auto* kept = rep ? static_cast<const TVornProgram*>(rep->Code) : nullptr;
  if (kept && kept->HostWordsGeneration == rt_.HostWordsGeneration &&
      kept->CountsRuns == rt_.CountsRuns() && rt_.Depth + kept->MaxLift <= rt_.MaxDepth) [[likely]]
    program_ = kept;
  else
    program_ = &ProgramToRun(rt_, frames_.back().Code);
  return program_->Ops.data();
}

// "!", "if", "?" and "while" on code values; each gives the op to go on
// with. (Out of the op loop, which keeps no values of its own.)
const TVornOp* TEngine::RunCode(const TVornOp* pc) {
  TVornText code = stack_.Back().TakeSource();
  stack_.DropBack();
  return StartRun(std::move(code), TVornFrame::PushResult, pc + 1, Lift(pc));
}

const TVornOp* TEngine::IfRun(const TVornOp* pc) {
  TVornObject condition = stack_.TakeBack();
  TVornObject body = stack_.TakeBack();
  uint32_t lift = Lift(pc);
  if (condition.AsInt(rt_) == 0 || rt_.Stopping()) {
    rt_.Depth -= lift;
    return pc + 1;
  }
  return StartRun(body.TakeSource(), TVornFrame::DropResult, pc + 1, lift);
}

const TVornOp* TEngine::ChooseRun(const TVornOp* pc) {
  TVornObject condition = stack_.TakeBack();
  TVornObject whenFalse = stack_.TakeBack();
  TVornObject whenTrue = stack_.TakeBack();
  uint32_t lift = Lift(pc);
  TVornObject& chosen = condition.AsInt(rt_) != 0 ? whenTrue : whenFalse;
  return StartRun(chosen.TakeSource(), TVornFrame::PushResult, pc + 1, lift);
}

// The loop's frames hold its texts; the upper one counts the loop's Lift
// in the depth until the loop ends.
const TVornOp* TEngine::WhileRun(const TVornOp* pc) {
  TVornObject condition = stack_.TakeBack();
  TVornObject body = stack_.TakeBack();
  // Both texts are taken once, before the first test (unlike "if", the
  // condition's text always runs, whatever its kind).
  TVornText test = condition.TakeSource();
  TVornText pass = body.TakeSource();
  frames_.reserve_more(2); // both frames or neither
  frames_.push_back(TVornFrame{nullptr, nullptr, 0, std::move(pass), TVornFrame::LoopBody});
  frames_.push_back(
      TVornFrame{pc + 1, program_, stack_.Size(), std::move(test), TVornFrame::Loop, Lift(pc)});
  return &kLoopOps[0];
}

const TVornOp* TEngine::LoopTest() {
  TVornText test = frames_.back().Code;
  return StartRun(std::move(test), TVornFrame::LoopTest, &kLoopOps[1], 0);
}

const TVornOp* TEngine::LoopCheck() {
  bool ranCode = false;
  if (PopInt(ranCode, 0) == 0) {
    const TVornOp* resume = frames_.back().Resume;
    rt_.Depth -= frames_.back().Lift;
    frames_.pop_back();
    frames_.pop_back();
    return resume;
  }
  if (rt_.Stopping()) return &kLoopOps[0]; // the loop's next test is refused
  TVornText pass = frames_[frames_.size() - 2].Code;
  return StartRun(std::move(pass), TVornFrame::DropResult, &kLoopOps[0], 0);
}

// The integer conversion of the top value, taken off the stack, by an op
// of Lift `lift`.
[[gnu::always_inline]] inline int32_t TEngine::PopInt(bool& ranCode, uint32_t lift) {
  TVornObject& top = stack_.Back();
  if (top.Kind == vkInt) [[likely]] {
    int32_t value = top.IntValue;
    stack_.DropBack();
    return value;
  }
  TVornObject taken = stack_.TakeBack();
  ranCode = taken.Kind == vkBlock;
  if (!ranCode) return PlainAsInt(taken);
  TLifted lifted(rt_, lift);
  return taken.AsInt(rt_);
}

// Pushes the literal held back beneath the operands of the op at `pc`, if
// any, as its run ends there (or, `stopped`, as the runtime stops after it).
void TEngine::PushHeldBack(const TVornOp* pc, bool stopped) {
  const auto index = static_cast<uint32_t>(pc - program_->Ops.data());
  const std::vector<TVornHeldBack>& held = program_->HeldBack;
  auto found =
      std::lower_bound(held.begin(), held.end(), index,
                       [](const TVornHeldBack& entry, uint32_t op) { return entry.Op < op; });
  if (found != held.end() && found->Op == index && (!stopped || found->WhenStopped))
    stack_.Push(found->Top);
}

// Tells a host's log where the error just reported took place (only the
// error paths come here, never the op loop's usual steps).
void TEngine::ReportSite(const TVornOp* pc) {
  if (!rt_.Log) return;
  // The runtime's depth leaves out the runs compiled in place around the op.
  rt_.Log->SetDepth(rt_.Depth + LiftOf(pc));
  const auto index = static_cast<uint32_t>(pc - program_->Ops.data());
  for (const auto& [op, offset] : program_->Sites)
    if (op == index) {
      rt_.ReportSite(program_->Source, program_->Source.data() + offset);
      return;
    }
}

// The innermost run still active where a frame goes back to `resume`: that
// of the op which started the frame (the one before `resume`), since
// `resume` may be the first op of a run compiled in place that has not
// started yet. The loop's own ops belong to the loop's frames, not to a run.
uint16_t ScopeOfCaller(const TVornOp* resume) {
  for (const TVornOp& loopOp : kLoopOps)
    if (resume == &loopOp) return 0;
  return resume[-1].Scope;
}

// The runtime stops after an op of scope `scope`: every run above the floor
// ends in turn, innermost first, and its caller's word gets its result as
// at any end; a loop just ends.
TVornOutcome TEngine::Unwind(uint16_t scope) {
  for (;;) {
    LeaveScopes(scope);
    if (frames_.size() == floor_) return TVornOutcome::Stopped;
    TVornFrame& frame = frames_.back();
    const TVornOp* resume = frame.Resume;
    if (frame.Kind == TVornFrame::Loop) {
      rt_.Depth -= frame.Lift;
      frames_.pop_back();
      frames_.pop_back();
    } else {
      if (frame.Kind == TVornFrame::LoopTest) frame.Kind = TVornFrame::DropResult;
      LeaveFrame();
    }
    scope = ScopeOfCaller(resume);
  }
}

// Fuzz builds spend one step of the budget per op. The stop is seen where a
// stop from outside is seen: the op about to run may be the first of a run
// compiled in place, which has not started, so the engine can't end the
// active runs here.
[[gnu::always_inline]] inline void SpendStep([[maybe_unused]] TVornRuntime& runtime) {
#ifdef VORN_FUZZING
  if (runtime.StepBudget == 0)
    runtime.Stop();
  else
    --runtime.StepBudget;
#endif
}

// The op loop. Only a few things can stop the runtime: a run that may not
// start, code run inside a word, a host's stop; so the loop asks whether it
// stops after those ops alone, and at every jump, where a stop from outside
// is seen. Each op goes straight on to the next one's code (a table of the
// ops' labels, made from the same lists as the op codes).
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
TVornOutcome TEngine::Run(const TVornOp* pc) {
#define VORN_LABEL(Code) &&op_##Code,
#define VORN_LABELS_0(Id) VORN_LABEL(Id)
#define VORN_LABELS_1(Id) VORN_LABEL(Id##_S) VORN_LABEL(Id##_L) VORN_LABEL(Id##_V)
#define VORN_LABELS_2(Id)                                                                          \
  VORN_LABEL(Id##_SS)                                                                              \
  VORN_LABEL(Id##_SL)                                                                              \
  VORN_LABEL(Id##_SV)                                                                              \
  VORN_LABEL(Id##_LS)                                                                              \
  VORN_LABEL(Id##_LL)                                                                              \
  VORN_LABEL(Id##_LV) VORN_LABEL(Id##_VS) VORN_LABEL(Id##_VL) VORN_LABEL(Id##_VV)
#define VORN_LABELS(Id, Spelling, Pops, Pushes, Role, ...) VORN_IF_##Role(VORN_LABELS_##Pops(Id))
  static void* const kLabels[] = {VORN_CONTROL_OPS(VORN_LABEL) VORN_WORDS(VORN_LABELS)};
  static_assert(std::size(kLabels) == static_cast<size_t>(TVornOpCode::Count));
  TStep typedStep;
  TIntsCall intsCall;
#undef VORN_LABELS
#undef VORN_LABELS_2
#undef VORN_LABELS_1
#undef VORN_LABELS_0
#undef VORN_LABEL
#define VORN_NEXT                                                                                  \
  do {                                                                                             \
    SpendStep(rt_);                                                                                \
    goto* kLabels[static_cast<uint8_t>(pc->Code)];                                                 \
  } while (0)
// After an op that may have stopped the runtime.
#define VORN_CHECKED_NEXT                                                                          \
  do {                                                                                             \
    if (rt_.Stopping()) [[unlikely]]                                                               \
      return Unwind(scope);                                                                        \
    VORN_NEXT;                                                                                     \
  } while (0)

  uint16_t scope = 0; // the scope of the op that ran last, for a stop after it
  try {
    VORN_NEXT;

  op_Push:
    stack_.Push(pc->A);
    ++pc;
    VORN_NEXT;
  op_Insert:
    stack_.Insert(base_ + pc->At, pc->A);
    ++pc;
    VORN_NEXT;
  op_Clear:
    stack_.Truncate(base_ + pc->At);
    ++pc;
    VORN_NEXT;
  op_Enter:
    if (rt_.Depth >= rt_.MaxDepth) [[unlikely]] {
      // As a refused run: it gives the default value, and the runtime
      // stops, so the op after it never runs.
      rt_.StopForNesting();
      const TVornScope& run = program_->Scopes[pc->Scope];
      if (run.Kind == TVornFrame::PushResult) stack_.Push(TVornObject());
      return Unwind(run.Parent);
    }
    ++rt_.Depth;
    ++pc;
    VORN_NEXT;
  op_Exit:
    --rt_.Depth;
    ++pc;
    VORN_NEXT;
  op_Leave:
    LeaveScope(program_->Scopes[pc->Scope].Kind, base_ + program_->Scopes[pc->Scope].Offset);
    ++pc;
    VORN_NEXT;
  op_TokenError:
    rt_.ReportError(TVornMessage::TokenError, kUnterminatedEscape);
    ReportSite(pc);
    ++pc;
    VORN_NEXT;
  op_End:
  end_of_run:
    if (frames_.size() == floor_) return TVornOutcome::Ended;
    pc = LeaveFrame();
    // A run may end ("/" by zero) after code it ran stopped the runtime:
    // then its caller ends too.
    if (rt_.Stopping()) [[unlikely]]
      return Unwind(ScopeOfCaller(pc));
    VORN_NEXT;
  op_Jump:
    scope = pc->Scope;
    pc += pc->Jump;
    VORN_CHECKED_NEXT;
  op_JumpIfZero : {
    bool ranCode = false;
    scope = pc->Scope;
    pc += PopInt(ranCode, LiftOf(pc)) == 0 ? pc->Jump : 1;
    if (!ranCode) VORN_NEXT;
    // The condition's conversion stopped the runtime: the word finishes as
    // its refused run lets it.
    if (rt_.Stopping()) [[unlikely]]
      return Unwind(scope);
    VORN_NEXT;
  }
  op_ChooseIfZero : {
    bool ranCode = false;
    scope = pc->Scope;
    pc += PopInt(ranCode, LiftOf(pc)) == 0 ? pc->Jump : 1;
    if (!ranCode) VORN_NEXT;
    if (rt_.Stopping()) [[unlikely]] {
      // As for JumpIfZero; "?" pushes the default value its refused branch
      // gives.
      stack_.Push(TVornObject());
      return Unwind(scope);
    }
    VORN_NEXT;
  }
  op_RunCode:
    scope = pc->Scope;
    pc = RunCode(pc);
    VORN_CHECKED_NEXT;
  op_IfRun:
    scope = pc->Scope;
    pc = IfRun(pc);
    VORN_CHECKED_NEXT;
  op_ChooseRun:
    scope = pc->Scope;
    pc = ChooseRun(pc);
    VORN_CHECKED_NEXT;
  op_WhileRun:
    scope = pc->Scope;
    pc = WhileRun(pc);
    VORN_NEXT;
  op_LoopTest:
    scope = 0;
    pc = LoopTest();
    VORN_CHECKED_NEXT;
  op_LoopCheck:
    scope = 0;
    pc = LoopCheck();
    VORN_CHECKED_NEXT;
  op_Yield:
    return TVornOutcome::Yielded;
  op_HostCall:
    switch (CallHost(Calls(), pc)) {
    case TStep::EndsRun: goto ends_run;
    case TStep::RanCode: PushHeldBack(pc, /*stopped=*/true); return Unwind(pc->Scope);
    default: ++pc; VORN_NEXT;
    }
    // A typed word's call: each form reads its operands, and a word that
    // takes them in registers is called here; any other goes out of line.
#define VORN_TYPED_CALL_LABEL(Code)                                                                \
  op_##Code : if (IntsOperands<TVornOpCode::Code>(Calls(), pc, intsCall)) goto ints_call;          \
  typedStep = CallTypedOp(Calls(), pc);                                                            \
  goto typed_step;
    VORN_TYPED_CALL_FORMS(VORN_TYPED_CALL_LABEL)
#undef VORN_TYPED_CALL_LABEL
  ints_call:
    typedStep = CallInts(Calls(), pc, intsCall);
    if (typedStep == TStep::Delivered) [[likely]] {
      ++pc;
      VORN_NEXT;
    }
  typed_step:
    switch (typedStep) {
    case TStep::EndsRun: goto ends_run;
    case TStep::RanCode: PushHeldBack(pc, /*stopped=*/true); return Unwind(pc->Scope);
    default: ++pc; VORN_NEXT;
    }
  ends_run:
    PushHeldBack(pc, /*stopped=*/false);
    ReportSite(pc);
    // A word that ends its run ends the innermost one: the program's own,
    // or one compiled in place, which is left as its end would leave it and
    // goes on after its own ops.
    if (pc->Scope == 0) goto end_of_run;
    {
      const TVornScope& run = program_->Scopes[pc->Scope];
      LeaveScope(run.Kind, base_ + run.Offset);
      rt_.Depth -= run.Counted;
      pc = program_->Ops.data() + run.After;
      // The op after the run may already be the first of another one.
      scope = run.Parent;
    }
    if (rt_.Stopping()) [[unlikely]]
      return Unwind(scope);
    VORN_NEXT;

#define VORN_FORM_LABEL(Code, Call)                                                                \
  op_##Code : {                                                                                    \
    TStep step = Call;                                                                             \
    if (step == TStep::RanCode) {                                                                  \
      /* A run that stops here ends with the result on top. */                                     \
      if (rt_.Stopping()) [[unlikely]]                                                             \
        return Unwind(pc->Scope);                                                                  \
      step = TStep::Done;                                                                          \
    }                                                                                              \
    if (step == TStep::Done)                                                                       \
      step = pc->Delivery == kPushesResult ? TStep::Delivered : DeliverTop(pc);                    \
    switch (step) {                                                                                \
    case TStep::Jumps: pc += pc->Jump; VORN_NEXT;                                                  \
    case TStep::JumpsBack:                                                                         \
      scope = pc->Scope;                                                                           \
      pc += pc->Jump;                                                                              \
      VORN_CHECKED_NEXT;                                                                           \
    case TStep::EndsRun: goto ends_run;                                                            \
    default: ++pc; VORN_NEXT;                                                                      \
    }                                                                                              \
  }
#define VORN_FORMS_0(Id, Pushes) VORN_FORM_LABEL(Id, Nullary<TVornWord::Id>(*pc))
#define VORN_FORMS_1_OF(Id, Shape)                                                                 \
  VORN_FORM_LABEL(Id##_S, (Shape<TVornWord::Id, kFromStack>(*pc)))                                 \
  VORN_FORM_LABEL(Id##_L, (Shape<TVornWord::Id, kFromLiteral>(*pc)))                               \
  VORN_FORM_LABEL(Id##_V, (Shape<TVornWord::Id, kFromVariable>(*pc)))
#define VORN_FORMS_1_1(Id) VORN_FORMS_1_OF(Id, Unary)
#define VORN_FORMS_1_0(Id) VORN_FORMS_1_OF(Id, Sink)
#define VORN_FORMS_1(Id, Pushes) VORN_FORMS_1_##Pushes(Id)
#define VORN_FORM_2(Id, Form, Left, Right)                                                         \
  VORN_FORM_LABEL(Id##_##Form, (Binary<TVornWord::Id, Left, Right>(*pc)))
#define VORN_FORMS_2(Id, Pushes)                                                                   \
  VORN_FORM_2(Id, SS, kFromStack, kFromStack)                                                      \
  VORN_FORM_2(Id, SL, kFromStack, kFromLiteral)                                                    \
  VORN_FORM_2(Id, SV, kFromStack, kFromVariable)                                                   \
  VORN_FORM_2(Id, LS, kFromLiteral, kFromStack)                                                    \
  VORN_FORM_2(Id, LL, kFromLiteral, kFromLiteral)                                                  \
  VORN_FORM_2(Id, LV, kFromLiteral, kFromVariable)                                                 \
  VORN_FORM_2(Id, VS, kFromVariable, kFromStack)                                                   \
  VORN_FORM_2(Id, VL, kFromVariable, kFromLiteral)                                                 \
  VORN_FORM_2(Id, VV, kFromVariable, kFromVariable)
#define VORN_FORMS(Id, Spelling, Pops, Pushes, Role, ...)                                          \
  VORN_IF_##Role(VORN_FORMS_##Pops(Id, Pushes))
    VORN_WORDS(VORN_FORMS)
#undef VORN_FORMS
#undef VORN_FORMS_2
#undef VORN_FORM_2
#undef VORN_FORMS_1
#undef VORN_FORMS_1_0
#undef VORN_FORMS_1_1
#undef VORN_FORMS_1_OF
#undef VORN_FORMS_0
#undef VORN_FORM_LABEL
  } catch (const std::bad_alloc&) {
    // The op at `pc` ran out of memory: the runtime stops there.
    rt_.StopForMemory();
  }
  return Unwind(pc->Scope);
#undef VORN_CHECKED_NEXT
#undef VORN_NEXT
}
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

} // namespace
} // namespace engine

TVornOutcome RunOps(TVornRuntime& runtime, const TVornProgram& program, const TVornOp* pc,
                    size_t floor, size_t& base) {
  // A stopped runtime runs nothing more.
  if (runtime.Stopping()) return TVornOutcome::Stopped;
  return engine::TEngine(runtime, program, floor, base).Run(pc);
}

} // namespace vorn
