// The op loop, the frames of nested runs, and how runs end and unwind.
#include "engine/engine.hpp"

#include "core/limits.hpp"
#include "core/messages.hpp"
#include "engine/compiler.hpp"
#include "words/rules.hpp"

#include <new>

namespace vorn {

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
  TEngine(TVornRuntime& runtime, size_t floor, size_t& base)
      : rt_(runtime), stack_(runtime.Stack), frames_(runtime.Frames), floor_(floor), base_(base) {}

  TVornOutcome Run(const TVornOp* pc);
  TVornOutcome Unwind();

private:
  const TVornOp* Leave();
  const TVornOp* StartRun(TVornText&& code, uint8_t kind, const TVornOp* resume);
  const TVornOp* Refuse(const TVornOp& enter, const TVornOp* pc);
  const TVornOp* LoopTest();
  const TVornOp* LoopCheck();
  int32_t PopInt();

  template <auto Rule, bool LeftLiteral, bool RightLiteral> bool Binary(const TVornOp& op);
  template <auto Rule, bool Literal> void Unary(const TVornOp& op);
  template <auto Rule, bool Literal> void Sink(const TVornOp& op);
  template <auto Rule> void Nullary(const TVornOp&) { Rule(rt_); }

  TVornRuntime& rt_;
  TVornValueStack& stack_;
  std::vector<TVornFrame>& frames_;
  const size_t floor_;
  size_t& base_;
};

// A value word on two operands. While no operand is a block, no code runs,
// so the operands are used where they lie and the result replaces the left
// one. A block operand runs code, which may grow the stack: such operands
// are taken off it first.
template <auto Rule, bool LeftLiteral, bool RightLiteral>
inline bool TEngine::Binary(const TVornOp& op) {
  TVornObject out;
  if constexpr (LeftLiteral && RightLiteral) {
    if (!Rule(rt_, op.A, op.B, out)) return false;
    // "=" of a literal pushes that literal, which the compiler holds back
    // with the rest of the literals: nothing goes on the stack.
    if constexpr (Rule != &RuleSet) stack_.Push(std::move(out));
  } else if constexpr (LeftLiteral) {
    TVornObject& right = stack_.Back();
    if (right.Kind != vkBlock) {
      if (!Rule(rt_, op.A, right, out)) {
        stack_.DropBack();
        return false;
      }
      right = std::move(out);
    } else {
      TVornObject taken = stack_.TakeBack();
      if (!Rule(rt_, op.A, taken, out)) return false;
      stack_.Push(std::move(out));
    }
  } else if constexpr (RightLiteral) {
    TVornObject& left = stack_.Back();
    if (left.Kind != vkBlock) {
      if (!Rule(rt_, left, op.B, out)) {
        stack_.DropBack();
        return false;
      }
      left = std::move(out);
    } else {
      TVornObject taken = stack_.TakeBack();
      if (!Rule(rt_, taken, op.B, out)) return false;
      stack_.Push(std::move(out));
    }
  } else {
    TVornObject& left = stack_.At(stack_.Size() - 2);
    TVornObject& right = stack_.Back();
    if (left.Kind != vkBlock && right.Kind != vkBlock) {
      bool goesOn = Rule(rt_, left, right, out);
      stack_.DropBack();
      if (!goesOn) {
        stack_.DropBack();
        return false;
      }
      stack_.Back() = std::move(out);
    } else {
      TVornObject takenRight = stack_.TakeBack();
      TVornObject takenLeft = stack_.TakeBack();
      if (!Rule(rt_, takenLeft, takenRight, out)) return false;
      stack_.Push(std::move(out));
    }
  }
  return true;
}

template <auto Rule, bool Literal> inline void TEngine::Unary(const TVornOp& op) {
  TVornObject out;
  if constexpr (Literal) {
    Rule(rt_, op.A, out);
    stack_.Push(std::move(out));
  } else {
    TVornObject& value = stack_.Back();
    if (value.Kind != vkBlock) {
      Rule(rt_, value, out);
      value = std::move(out);
    } else {
      TVornObject taken = stack_.TakeBack();
      Rule(rt_, taken, out);
      stack_.Push(std::move(out));
    }
  }
}

template <auto Rule, bool Literal> inline void TEngine::Sink(const TVornOp& op) {
  if constexpr (Literal) {
    Rule(rt_, op.A);
  } else {
    TVornObject taken = stack_.TakeBack();
    Rule(rt_, taken);
  }
}

// Leaves the innermost run: its result (the top of its stack, or the
// default value) goes to the caller unless the run's word drops it.
inline const TVornOp* TEngine::Leave() {
  TVornFrame& frame = frames_.back();
  const TVornOp* resume = frame.Resume;
  const uint8_t kind = frame.Kind;
  const size_t runBase = base_;
  if (kind == TVornFrame::DropResult) {
    stack_.Truncate(runBase);
  } else if (stack_.Size() == runBase) {
    stack_.Push(TVornObject());
  } else if (stack_.Size() > runBase + 1) {
    stack_.At(runBase) = std::move(stack_.Back());
    stack_.Truncate(runBase + 1);
  }
  base_ = frame.CallerBase;
  --rt_.Depth;
  frames_.pop_back();
  return resume;
}

// Starts a run of a text known only now; returns the op to go on with.
const TVornOp* TEngine::StartRun(TVornText&& code, uint8_t kind, const TVornOp* resume) {
  if (!rt_.CanStartRun()) {
    // Refused: the run gives the default value, and the runtime stops.
    rt_.StopForNesting();
    if (kind == TVornFrame::PushResult) stack_.Push(TVornObject());
    return resume;
  }
  const TVornProgram& program = ProgramOf(rt_, code);
  frames_.push_back(TVornFrame{resume, base_, std::move(code), kind});
  base_ = stack_.Size();
  ++rt_.Depth;
  return program.Ops.data();
}

// An Enter whose run may not start: as a refused run, it gives the default
// value. The runtime stops, so the op after it never runs.
const TVornOp* TEngine::Refuse(const TVornOp& enter, const TVornOp* pc) {
  rt_.StopForNesting();
  if (enter.Kind == TVornFrame::PushResult) stack_.Push(TVornObject());
  return pc + enter.Arg;
}

const TVornOp* TEngine::LoopTest() {
  TVornText test = frames_.back().Code;
  return StartRun(std::move(test), TVornFrame::LoopTest, &kLoopOps[1]);
}

const TVornOp* TEngine::LoopCheck() {
  if (PopInt() == 0) {
    const TVornOp* resume = frames_.back().Resume;
    frames_.pop_back();
    frames_.pop_back();
    return resume;
  }
  TVornText pass = frames_[frames_.size() - 2].Code;
  return StartRun(std::move(pass), TVornFrame::DropResult, &kLoopOps[0]);
}

// The integer conversion of the top value, taken off the stack.
inline int32_t TEngine::PopInt() {
  TVornObject& top = stack_.Back();
  if (top.Kind == vkInt) {
    int32_t value = top.IntValue;
    stack_.DropBack();
    return value;
  }
  TVornObject taken = stack_.TakeBack();
  return taken.AsInt(rt_);
}

// The runtime stops: every run above the floor ends in turn, innermost
// first, and its caller's word gets its result as it would at any end; a
// loop just ends.
TVornOutcome TEngine::Unwind() {
  while (frames_.size() > floor_) {
    TVornFrame& frame = frames_.back();
    if (frame.Kind == TVornFrame::Loop) {
      stack_.Truncate(frame.CallerBase);
      frames_.pop_back();
      frames_.pop_back();
      continue;
    }
    if (frame.Kind == TVornFrame::LoopTest) frame.Kind = TVornFrame::DropResult;
    Leave();
  }
  return TVornOutcome::Stopped;
}

// Fuzz builds spend one step of the budget per op.
inline bool BudgetLeft([[maybe_unused]] TVornRuntime& runtime) {
#ifdef VORN_FUZZING
  if (runtime.StepBudget == 0) {
    runtime.Stop();
    return false;
  }
  --runtime.StepBudget;
#endif
  return true;
}

TVornOutcome TEngine::Run(const TVornOp* pc) {
  for (;;) {
    if (rt_.Stopping() || !BudgetLeft(rt_)) return Unwind();
    const TVornOp& op = *pc;
    switch (op.Code) {
    case TVornOpCode::Push:
      stack_.Push(op.A);
      ++pc;
      break;
    case TVornOpCode::Insert:
      stack_.Insert(stack_.Size() - static_cast<size_t>(op.Arg), op.A);
      ++pc;
      break;
    case TVornOpCode::Clear:
      stack_.Truncate(base_);
      ++pc;
      break;
    case TVornOpCode::Enter:
      if (!rt_.CanStartRun()) {
        pc = Refuse(op, pc);
        break;
      }
      frames_.push_back(TVornFrame{pc + op.Arg, base_, TVornText(), op.Kind});
      base_ = stack_.Size();
      ++rt_.Depth;
      ++pc;
      break;
    case TVornOpCode::TokenError:
      WriteMessage(rt_.Output, TVornMessage::TokenError, kUnterminatedEscape);
      [[fallthrough]];
    case TVornOpCode::End:
    end_of_run:
      if (frames_.size() == floor_) return TVornOutcome::Ended;
      pc = Leave();
      break;
    case TVornOpCode::Jump: pc += op.Arg; break;
    case TVornOpCode::JumpIfZero: pc += PopInt() == 0 ? op.Arg : 1; break;
    case TVornOpCode::RunCode: {
      TVornObject code = stack_.TakeBack();
      pc = StartRun(code.TakeSource(), TVornFrame::PushResult, pc + 1);
      break;
    }
    case TVornOpCode::IfRun: {
      TVornObject condition = stack_.TakeBack();
      TVornObject body = stack_.TakeBack();
      if (condition.AsInt(rt_) == 0)
        ++pc;
      else
        pc = StartRun(body.TakeSource(), TVornFrame::DropResult, pc + 1);
      break;
    }
    case TVornOpCode::ChooseRun: {
      TVornObject condition = stack_.TakeBack();
      TVornObject whenFalse = stack_.TakeBack();
      TVornObject whenTrue = stack_.TakeBack();
      TVornObject& chosen = condition.AsInt(rt_) != 0 ? whenTrue : whenFalse;
      pc = StartRun(chosen.TakeSource(), TVornFrame::PushResult, pc + 1);
      break;
    }
    case TVornOpCode::WhileRun: {
      TVornObject condition = stack_.TakeBack();
      TVornObject body = stack_.TakeBack();
      // Both texts are taken once, before the first test (unlike "if", the
      // condition's text always runs, whatever its kind).
      TVornText test = condition.TakeSource();
      TVornText pass = body.TakeSource();
      if (frames_.capacity() - frames_.size() < 2) // both frames or neither
        frames_.reserve(frames_.size() * 2 + 2);
      frames_.push_back(TVornFrame{nullptr, 0, std::move(pass), TVornFrame::LoopBody});
      frames_.push_back(TVornFrame{pc + 1, stack_.Size(), std::move(test), TVornFrame::Loop});
      pc = &kLoopOps[0];
      break;
    }
    case TVornOpCode::LoopTest: pc = LoopTest(); break;
    case TVornOpCode::LoopCheck: pc = LoopCheck(); break;
    case TVornOpCode::Yield: return TVornOutcome::Yielded;

#define VORN_FORMS_0(Id, Pushes)                                                                   \
  case TVornOpCode::Id:                                                                            \
    Nullary<&Rule##Id>(op);                                                                        \
    ++pc;                                                                                          \
    break;
#define VORN_FORMS_1_1(Id)                                                                         \
  case TVornOpCode::Id##_S:                                                                        \
    Unary<&Rule##Id, false>(op);                                                                   \
    ++pc;                                                                                          \
    break;                                                                                         \
  case TVornOpCode::Id##_L:                                                                        \
    Unary<&Rule##Id, true>(op);                                                                    \
    ++pc;                                                                                          \
    break;
#define VORN_FORMS_1_0(Id)                                                                         \
  case TVornOpCode::Id##_S:                                                                        \
    Sink<&Rule##Id, false>(op);                                                                    \
    ++pc;                                                                                          \
    break;                                                                                         \
  case TVornOpCode::Id##_L:                                                                        \
    Sink<&Rule##Id, true>(op);                                                                     \
    ++pc;                                                                                          \
    break;
#define VORN_FORMS_1(Id, Pushes) VORN_FORMS_1_##Pushes(Id)
#define VORN_BINARY_FORM(Id, Form, Left, Right)                                                    \
  case TVornOpCode::Id##_##Form:                                                                   \
    if (!Binary<&Rule##Id, Left, Right>(op)) goto end_of_run;                                      \
    ++pc;                                                                                          \
    break;
#define VORN_FORMS_2(Id, Pushes)                                                                   \
  VORN_BINARY_FORM(Id, SS, false, false)                                                           \
  VORN_BINARY_FORM(Id, SL, false, true)                                                            \
  VORN_BINARY_FORM(Id, LS, true, false)                                                            \
  VORN_BINARY_FORM(Id, LL, true, true)
#define VORN_FORMS(Id, Spelling, Pops, Pushes, Role, Literal, Pure)                                \
  VORN_IF_##Role(VORN_FORMS_##Pops(Id, Pushes))
      VORN_WORDS(VORN_FORMS)
#undef VORN_FORMS
#undef VORN_FORMS_2
#undef VORN_BINARY_FORM
#undef VORN_FORMS_1
#undef VORN_FORMS_1_0
#undef VORN_FORMS_1_1
#undef VORN_FORMS_0
    }
  }
}

const TVornProgram& EmptyProgram() {
  static const TVornProgram* empty = [] {
    auto* program = new TVornProgram;
    program->Ops.push_back(OpOf(TVornOpCode::End));
    return program;
  }();
  return *empty;
}

} // namespace

TVornOutcome RunOps(TVornRuntime& runtime, const TVornOp* pc, size_t floor, size_t& base) {
  TEngine engine(runtime, floor, base);
  try {
    return engine.Run(pc);
  } catch (const std::bad_alloc&) {
    runtime.StopForMemory();
  }
  return engine.Unwind();
}

const TVornProgram& ProgramOf(TVornRuntime& runtime, const TVornText& text) {
  TextRep* rep = text.Rep();
  if (!rep) return EmptyProgram();
  if (!rep->Code) rep->Code = CompileProgram(runtime, text, /*keptWithText=*/rep->Owner == rep);
  return *static_cast<const TVornProgram*>(rep->Code);
}

TVornObject RunNested(TVornRuntime& runtime, const TVornText& code) {
  if (!runtime.CanStartRun()) {
    runtime.StopForNesting(); // says nothing when the runtime already stops
    return TVornObject();
  }
  TVornValueStack& stack = runtime.Stack;
  size_t base = stack.Size();
  ++runtime.Depth;
  try {
    TVornText held = code; // keeps the code alive while it runs
    const TVornProgram& program = ProgramOf(runtime, held);
    RunOps(runtime, program.Ops.data(), runtime.Frames.size(), base);
  } catch (const std::bad_alloc&) {
    runtime.StopForMemory();
  }
  TVornObject result = stack.Size() > base ? stack.TakeBack() : TVornObject();
  stack.Truncate(base);
  --runtime.Depth;
  return result;
}

TVornObject RunTopLevel(TVornRuntime& runtime, const TVornText& script) {
  TVornValueStack& stack = runtime.Stack;
  size_t base = stack.Size();
  try {
    TVornCompiler compiler(runtime, script, /*keptWithText=*/false);
    std::vector<TVornOp> ops;
    for (;;) {
      ops.clear();
      compiler.Compile(ops, kChunkTokens);
      if (RunOps(runtime, ops.data(), runtime.Frames.size(), base) != TVornOutcome::Yielded) break;
    }
  } catch (const std::bad_alloc&) {
    runtime.StopForMemory();
  }
  TVornObject result = stack.Size() > base ? stack.TakeBack() : TVornObject();
  stack.Truncate(base);
  return result;
}

} // namespace vorn
