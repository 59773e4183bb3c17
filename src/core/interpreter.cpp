// The execution loop and nested runs.
//
// A text runs token by token the first time. When the same text runs again it
// is compiled to an op list that stays with the text, so loop bodies and
// recursive blocks are tokenized once. Both paths dispatch through Step; the
// compiled path also runs nested compiled texts in place (RunProgram).
#include "core/interpreter.hpp"

#include "core/fused_ops.hpp"
#include "words/words.hpp"

#include <algorithm>
#include <new>

namespace vorn {

namespace {

void WriteTokenError(TVornRuntime& runtime) {
  runtime.Output.Write("TokenError: ");
  runtime.Output.Write(kUnterminatedEscape);
  runtime.Output.Write("\n");
}

// Fuzz builds spend one step of the budget per op.
inline bool BudgetLeft(TVornRuntime& runtime) {
#ifdef VORN_FUZZING
  if (runtime.StepBudget == 0) {
    runtime.Stop();
    return false;
  }
  --runtime.StepBudget;
#else
  (void)runtime;
#endif
  return true;
}

// Whether a nested run could start now. The shortcuts (TestInPlace,
// UpdateInPlace and the fused ops) stand for a run, so they ask the same.
bool CanStartRun(TVornRuntime& runtime) {
  return !runtime.Stopping() && runtime.Depth < runtime.MaxDepth && !runtime.NativeStackExhausted();
}

// The shapes of TVornProgram::Test and Update for a text, if compiled.
const TVornOp* TestOp(const TVornText& text) {
  TextRep* rep = text.Rep();
  return rep && rep->Program ? rep->Program->Test() : nullptr;
}

const TVornOp* UpdateOp(const TVornText& text) {
  TextRep* rep = text.Rep();
  return rep && rep->Program ? rep->Program->Update() : nullptr;
}

// The update of an UpdateVariable op, when it runs no code.
bool UpdateVariableInPlace(TVornRuntime& runtime, const TVornOp& op) {
  TVornObject& stored = runtime.Variables.Find(op.Value.Text).Value;
  TVornObject result;
  if (stored.Kind == vkBlock || !ApplyOp(op, op.Word, stored, op.Extra, result)) return false;
  stored = std::move(result);
  return true;
}

// The kind of frame for a run whose result is pushed or dropped.
uint8_t Kind(bool keepResult) {
  return keepResult ? TVornFrame::PushResult : TVornFrame::DropResult;
}

// An op that is only its code.
TVornOp OpOf(OpCode code) {
  TVornOp op;
  op.Code = code;
  return op;
}

// Where the runs of a loop entered in place go on, and where a loop that a
// text run token by token started ends.
const TVornOp kLoopStep = OpOf(OpCode::LoopStep);
const TVornOp kLoopEnd = OpOf(OpCode::End);

// The text a run reads: up to the first zero byte.
std::string_view Code(const TVornText& source) {
  if (source.Rep()->Flags & TextRep::ZeroFree) return source.View();
  return CutAtZero(source.View());
}

} // namespace

// Starts a nested run of `code`; returns the op to go on with. A compiled
// text (or one run before, compiled now) is entered in place: its first op
// is next. Any other run is made here, recursively, and `resume` is next.
// Inline for the common case: a compiled text and room for its frame.
[[gnu::always_inline]] inline const TVornOp*
TVornInterpreter::StartRun(TVornText&& code, bool keepResult, const TVornOp* resume) {
  TextRep* rep = code.Rep();
  std::vector<TVornFrame>& frames = Runtime.Frames;
  if (rep && rep->Program && frames.size() < frames.capacity() &&
      (!keepResult || Runtime.Stack.HasRoom()) && CanStartRun(Runtime)) {
    frames.push_back(TVornFrame{resume, base_, std::move(code), Kind(keepResult)});
    base_ = Runtime.Stack.Size();
    ++Runtime.Depth;
    return rep->Program->Ops();
  }
  return StartRunSlowly(std::move(code), keepResult, resume);
}

const TVornOp* TVornInterpreter::StartRunSlowly(TVornText&& code, bool keepResult,
                                                const TVornOp* resume) {
  TextRep* rep = code.Rep();
  if (rep && (rep->Program || rep->Runs > 0) && CanStartRun(Runtime)) {
    try {
      if (!rep->Program) rep->Program = TVornProgram::Compile(code, Code(code));
      // Room for the result now, so that leaving the run cannot fail.
      if (keepResult) Runtime.Stack.MakeRoom();
      Runtime.Frames.push_back(TVornFrame{resume, base_, std::move(code), Kind(keepResult)});
    } catch (const std::bad_alloc&) {
      // As a recursive run that ran out of memory at its start: nothing ran
      // and the result is the default value.
      Runtime.StopForMemory();
      if (keepResult) Push(TVornObject());
      return resume;
    }
    base_ = Runtime.Stack.Size();
    ++Runtime.Depth;
    return rep->Program->Ops();
  }
  TVornObject result = ExecuteNested(Runtime, code);
  if (keepResult) Push(std::move(result));
  return resume;
}

// Ends the innermost run entered in place, as ExecuteNested ends a run: its
// result is taken, its stack goes, and "!" or "?" pushes the result. The
// result is moved straight to where the caller's stack goes on.
[[gnu::always_inline]] inline const TVornOp* TVornInterpreter::LeaveFrame() {
  TVornValueStack& stack = Runtime.Stack;
  TVornFrame& frame = Runtime.Frames.back();
  const TVornOp* resume = frame.Resume;
  if (frame.Kind == TVornFrame::Loop) {
    // Only while the runtime stops: the loop ends, leaving its caller's
    // stack as it found it, as a "while" that stops does.
    stack.Truncate(frame.CallerBase);
    return EndLoop();
  }
  const size_t runBase = base_;
  if (frame.Kind == TVornFrame::DropResult) {
    stack.Truncate(runBase);
  } else if (stack.Size() == runBase) {
    stack.Push(TVornObject()); // the room was made when the run started
  } else if (stack.Size() > runBase + 1) {
    stack.At(runBase) = std::move(stack.Back());
    stack.Truncate(runBase + 1);
  }
  base_ = frame.CallerBase;
  --Runtime.Depth;
  Runtime.Frames.pop_back();
  return resume;
}

// "while" entered in place: two loop frames hold the condition and the body,
// and their runs are entered in place above them, going on at kLoopStep. The
// passes are those of the general loop: the condition (TestInPlace, or a
// run converted with AsInt), then while it holds the body (UpdateInPlace, or
// a run whose result is dropped); RunSimpleLoop is asked on the first three
// passes, after which a loop that is not simple never will be.
const TVornOp* TVornInterpreter::EnterLoop(const TVornOp* resume) {
  TVornObject condition = Pop();
  TVornObject body = Pop();
  // Unlike "if", the condition's text is always run, whatever its kind.
  TVornText test = condition.TakeSource();
  TVornText pass = body.TakeSource();
  std::vector<TVornFrame>& frames = Runtime.Frames;
  if (frames.capacity() - frames.size() < 2) // both frames or neither
    frames.reserve(std::max(2 * frames.capacity(), frames.size() + 2));
  frames.push_back(TVornFrame{nullptr, 0, std::move(pass), TVornFrame::LoopBody});
  frames.push_back(TVornFrame{resume, Runtime.Stack.Size(), std::move(test), TVornFrame::Loop});
  return &kLoopStep;
}

// "while" in a text run token by token: the loop runs as in a compiled
// program, in a RunProgram of its own that ends with the loop.
void TVornInterpreter::RunLoop() {
  const size_t floor = Runtime.Frames.size();
  RunProgram(EnterLoop(&kLoopEnd), floor);
}

// The loop frame on top starts a pass: the condition, and while it holds
// and needs no run, the body; returns the op to go on with.
const TVornOp* TVornInterpreter::NextPass() {
  for (;;) {
    // Anything below may run code, and a run may move the frames: the loop's
    // frame is looked up afresh each time.
    TVornFrame* loop = &Runtime.Frames.back();
    if (loop->Asked < 3) {
      ++loop->Asked;
      TVornText test = loop->Code, pass = LoopPass();
      if (RunSimpleLoop(Runtime, test, pass)) return EndLoop();
      loop = &Runtime.Frames.back();
    }
    int32_t holds = 0;
    if (!TestInPlace(Runtime, loop->Code, holds)) {
      loop->Phase = TVornFrame::AfterTest;
      return StartRun(TVornText(loop->Code), true, &kLoopStep);
    }
    if (holds == 0) return EndLoop();
    if (!UpdateInPlace(Runtime, LoopPass())) {
      loop->Phase = TVornFrame::AfterPass;
      return StartRun(TVornText(LoopPass()), false, &kLoopStep);
    }
  }
}

// A run of the loop on top has ended: after the condition, its result is on
// the stack.
const TVornOp* TVornInterpreter::ContinueLoop() {
  if (Runtime.Frames.back().Phase == TVornFrame::AfterTest) {
    TVornObject result = Pop();
    if (result.AsInt(Runtime) == 0) return EndLoop();
    TVornFrame& loop = Runtime.Frames.back();
    if (!UpdateInPlace(Runtime, LoopPass())) {
      loop.Phase = TVornFrame::AfterPass;
      return StartRun(TVornText(LoopPass()), false, &kLoopStep);
    }
  }
  Runtime.Frames.back().Phase = TVornFrame::Testing;
  return NextPass();
}

const TVornOp* TVornInterpreter::EndLoop() {
  const TVornOp* resume = Runtime.Frames.back().Resume;
  Runtime.Frames.pop_back();
  Runtime.Frames.pop_back();
  return resume;
}

// The body of the loop on top.
const TVornText& TVornInterpreter::LoopPass() const {
  return Runtime.Frames[Runtime.Frames.size() - 2].Code;
}

// A compiled program runs in this loop, and so do the compiled texts it runs
// with "!", "if", "?" and "while": each is entered in place, with a frame that
// says where to go on, rather than by a recursive Execute. Recursion in
// scripts then costs a frame (32 bytes) instead of a native stack level and a
// new interpreter. Texts not compiled yet, and runs started inside other
// words (a block operand, a conversion), still recurse. The run at `floor`
// is the one this call started; frames above it are its nested runs.
void TVornInterpreter::RunProgram(const TVornOp* op, size_t floor) {
  for (;;) {
    try {
      RunOps(op, floor);
    } catch (const std::bad_alloc&) {
      Runtime.StopForMemory();
    }
    // The runtime is stopping (or the run at the floor ended). Each run
    // entered in place ends in turn, and its caller at once stops too, just
    // as every caller of a recursive run would.
    if (Runtime.Frames.size() == floor) return;
    op = LeaveFrame();
  }
}

// "if" with a known condition and a literal body: returns the op to go on
// with.
[[gnu::always_inline]] inline const TVornOp*
TVornInterpreter::RunIfTrue(int32_t condition, const TVornText& body, const TVornOp* resume) {
  if (condition == 0 || UpdateInPlace(Runtime, body)) return resume;
  return StartRun(TVornText(body), false, resume);
}

// Runs one op and returns the op to go on with, or null when the op ends the
// run. InPlace: the op is in a compiled program run by RunOps, so "!", "if",
// "?" and the fused control ops enter their runs in place; otherwise (a text
// run token by token) the words start their runs recursively.
template <bool InPlace>
[[gnu::always_inline]] inline const TVornOp* TVornInterpreter::Step(const TVornOp* op) {
  const TVornOp* next = op + 1;
  switch (op->Code) {
  case OpCode::Push: Push(op->Value); return next;
  case OpCode::Clear: Clear(); return next;
  case OpCode::Get: WordGet(*this); return next;
  case OpCode::Add: WordAdd(*this); return next;
  case OpCode::Subtract: WordSubtract(*this); return next;
  case OpCode::Multiply: WordMultiply(*this); return next;
  case OpCode::Divide: return WordDivide(*this) ? next : nullptr;
  case OpCode::Concat: WordConcat(*this); return next;
  case OpCode::Set: SetVariable(*this); return next;
  case OpCode::Less: WordLess(*this); return next;
  case OpCode::LessEqual: WordLessEqual(*this); return next;
  case OpCode::Greater: WordGreater(*this); return next;
  case OpCode::GreaterEqual: WordGreaterEqual(*this); return next;
  case OpCode::Equal: WordEqual(*this); return next;
  case OpCode::NotEqual: WordNotEqual(*this); return next;
  case OpCode::StrictEqual: WordStrictEqual(*this); return next;
  case OpCode::StrictNotEqual: WordStrictNotEqual(*this); return next;
  case OpCode::While:
    if constexpr (InPlace) return EnterLoop(next);
    RunLoop();
    return next;
  case OpCode::LoopStep:
    if constexpr (InPlace) return ContinueLoop();
    return nullptr;
  case OpCode::Print: WordPrint(*this); return next;
  case OpCode::PrintLine: WordPrintLine(*this); return next;
  case OpCode::ToInt: WordToInt(*this); return next;
  case OpCode::ToFloat: WordToFloat(*this); return next;
  case OpCode::ToString: WordToString(*this); return next;
  case OpCode::HelloWorld: WordHelloWorld(*this); return next;
  case OpCode::TokenError: WriteTokenError(Runtime); return nullptr;
  case OpCode::Return:
  case OpCode::End: return nullptr;
  case OpCode::Run:
    if constexpr (InPlace) {
      TVornText code;
      PrepareRun(*this, code);
      return StartRun(std::move(code), true, next);
    }
    WordRun(*this);
    return next;
  case OpCode::If:
    if constexpr (InPlace) {
      TVornText code;
      return PrepareIf(*this, code) ? StartRun(std::move(code), false, next) : next;
    }
    WordIf(*this);
    return next;
  case OpCode::Choose:
    if constexpr (InPlace) {
      TVornText code;
      PrepareChoose(*this, code);
      return StartRun(std::move(code), true, next);
    }
    WordChoose(*this);
    return next;
  // The fused ops exist only in compiled programs.
  case OpCode::GetLiteral: Push(Runtime.Variables.Find(op->Value.Text).Value); return next;
  case OpCode::AddLiteral:
  case OpCode::SubtractLiteral:
  case OpCode::MultiplyLiteral:
  case OpCode::DivideLiteral:
  case OpCode::ConcatLiteral:
  case OpCode::LessLiteral:
  case OpCode::LessEqualLiteral:
  case OpCode::GreaterLiteral:
  case OpCode::GreaterEqualLiteral:
  case OpCode::EqualLiteral:
  case OpCode::NotEqualLiteral:
  case OpCode::StrictEqualLiteral:
  case OpCode::StrictNotEqualLiteral: return WordWithLiteral(*this, *op) ? next : nullptr;
  case OpCode::VariableWithLiteral: return VariableWithLiteral(*this, *op) ? next : nullptr;
  case OpCode::UpdateVariable: UpdateVariable(*this, *op); return next;
  case OpCode::VariablePair: return VariablePair(*this, *op) ? next : nullptr;
  case OpCode::SetClear: SetClear(*this); return next;
  case OpCode::Assign:
    if constexpr (InPlace) {
      TVornObject value;
      if (!ProduceValue(op[1], value)) {
        Push(op->Value);
        return next; // the general path: VALUE, "=" and ";"
      }
      Runtime.Variables.Find(op->Value.Text).Value = std::move(value);
      Clear();
      return op + 3;
    }
    return nullptr;
  // The fused control ops look at the ops after them and enter runs in
  // place; a text run token by token never has them.
  case OpCode::RunVariable:
    if constexpr (InPlace)
      return StartRun(Runtime.Variables.Find(op->Value.Text).Value.AsSource(), true, next);
    return nullptr;
  case OpCode::IfLiteral:
    if constexpr (InPlace) return RunIfTrue(op->LiteralInt, op->Value.Text, next);
    return nullptr;
  case OpCode::IfVariable:
    if constexpr (InPlace) {
      TVornObject test;
      if (!EvaluateTest(op[1], test)) {
        Push(op->Value);
        return next; // the general path: TEST and "if"
      }
      return RunIfTrue(PlainAsInt(test), op->Value.Text, op + 3);
    }
    return nullptr;
  case OpCode::ChooseVariable:
    if constexpr (InPlace) {
      TVornObject test;
      if (!EvaluateTest(op[1], test)) {
        Push(op->Value);
        Push(op->Extra);
        return next; // the general path: TEST and "?"
      }
      const TVornText& chosen = PlainAsInt(test) != 0 ? op->Value.Text : op->Extra.Text;
      return StartRun(TVornText(chosen), true, op + 3);
    }
    return nullptr;
  }
  return nullptr;
}

// Runs ops until the run entered at `floor` ends or the runtime stops.
void TVornInterpreter::RunOps(const TVornOp* op, size_t floor) {
  while (!Runtime.Stopping() && BudgetLeft(Runtime)) {
    if (const TVornOp* next = Step<true>(op)) {
      op = next;
    } else if (Runtime.Frames.size() > floor) {
      op = LeaveFrame();
    } else {
      return;
    }
  }
}

// The value a VariableWithLiteral op would push, when no code runs to get it.
bool TVornInterpreter::EvaluateTest(const TVornOp& op, TVornObject& result) {
  const TVornObject& value = Runtime.Variables.Find(op.Value.Text).Value;
  return value.Kind != vkBlock && ApplyOp(op, op.Word, value, op.Extra, result);
}

// The value that the VALUE op of an Assign head would push, when it needs no
// stack and no code runs to get it.
bool TVornInterpreter::ProduceValue(const TVornOp& op, TVornObject& value) {
  switch (op.Code) {
  case OpCode::Push: value = op.Value; return true;
  case OpCode::GetLiteral: value = Runtime.Variables.Find(op.Value.Text).Value; return true;
  case OpCode::VariableWithLiteral: return EvaluateTest(op, value);
  case OpCode::VariablePair: return EvaluatePair(Runtime.Variables, op, value);
  default: return false;
  }
}

// A text run once goes token by token. One pair is read as a unit, "name $":
// the variable is looked up by the name's bytes, without making a text of
// the name that "$" would drop at once. Reading the next token early has no
// effect of its own: a token error is still reported in its place.
void TVornInterpreter::RunStreaming(const TVornText& source, std::string_view code) {
  TVornScanner scanner(code, &source);
  TVornScannedToken token, next;
  bool peeked = false;
  TVornOp op;
  while (!Runtime.Stopping() && BudgetLeft(Runtime)) {
    if (peeked) {
      token = next;
      peeked = false;
    } else {
      scanner.Next(token);
    }
    if (token.Kind != tkWord) {
      TokenToOp(scanner, token, source, /*copyBlocks=*/false, op);
    } else {
      std::string_view word = scanner.Bytes(token);
      op.Code = KeywordOp(word);
      if (op.Code == OpCode::Push) {
        scanner.Next(next);
        if (next.Kind == tkWord && scanner.Bytes(next) == "$") {
          Push(Runtime.Variables.Find(word).Value);
        } else {
          peeked = true;
          Push(TVornObject(TVornText(word)));
        }
        continue;
      }
    }
    if (!Step<false>(&op)) break;
  }
}

TVornObject TVornInterpreter::Execute(const TVornText& source) {
  Run(source);
  return Top();
}

void TVornInterpreter::Run(const TVornText& source) {
  try {
    if (TextRep* rep = source.Rep()) {
      if (rep->Program) {
        RunProgram(rep->Program->Ops(), Runtime.Frames.size());
      } else if (rep->Runs++ == 0) {
        RunStreaming(source, Code(source));
      } else {
        rep->Program = TVornProgram::Compile(source, Code(source));
        RunProgram(rep->Program->Ops(), Runtime.Frames.size());
      }
    }
  } catch (const std::bad_alloc&) {
    Runtime.StopForMemory();
  }
}

TokenKind TVornInterpreter::NextToken() {
  // A zero byte ends the text; an error leaves Source exactly as it was.
  TVornScanner scanner(CutAtZero(Source));
  TVornScannedToken token;
  TokenKind kind = scanner.Next(token);
  switch (kind) {
  case tkError: Token = TVornText(kUnterminatedEscape); return kind;
  case tkString: {
    std::string decoded;
    DecodeString(scanner.Bytes(token), decoded);
    Token = TVornText(decoded);
    break;
  }
  default: Token = TVornText(scanner.Bytes(token)); break;
  }
  Source = scanner.Rest();
  return kind;
}

TVornObject ExecuteNested(TVornRuntime& runtime, const TVornText& text) {
  if (!CanStartRun(runtime)) {
    runtime.StopForNesting(); // says nothing when the runtime already stops
    return TVornObject();
  }
  ++runtime.Depth;
  TVornObject result;
  {
    TVornInterpreter nested(runtime);
    nested.Run(text);
    result = nested.TakeResult();
  }
  --runtime.Depth;
  return result;
}

bool TestInPlace(TVornRuntime& runtime, const TVornText& text, int32_t& holds) {
  const TVornOp* op = TestOp(text);
  if (op && CanStartRun(runtime) && BudgetLeft(runtime)) {
    const TVornObject& value = runtime.Variables.Find(op->Value.Text).Value;
    TVornObject result;
    if (value.Kind != vkBlock && ApplyOp(*op, op->Word, value, op->Extra, result)) {
      holds = PlainAsInt(result);
      return true;
    }
  }
  return false;
}

bool RunSimpleLoop(TVornRuntime& runtime, const TVornText& test, const TVornText& pass) {
  const TVornOp* testOp = TestOp(test);
  const TVornOp* updateOp = UpdateOp(pass);
  if (!testOp || !updateOp) return false;
  // Entries never move, so they can be found once for all passes.
  const TVornObject& tested = runtime.Variables.Find(testOp->Value.Text).Value;
  TVornObject& stored = runtime.Variables.Find(updateOp->Value.Text).Value;
  TVornObject result;
  for (;;) {
    // As TestInPlace would, with the same checks.
    if (!CanStartRun(runtime) || !BudgetLeft(runtime) || tested.Kind == vkBlock ||
        !ApplyOp(*testOp, testOp->Word, tested, testOp->Extra, result))
      return false;
    if (PlainAsInt(result) == 0) return true;
    // As UpdateInPlace would. Nothing ran since the checks above,
    // so a run could still start, and only the budget can have run out.
    if (!BudgetLeft(runtime) || stored.Kind == vkBlock ||
        !ApplyOp(*updateOp, updateOp->Word, stored, updateOp->Extra, result)) {
      ExecuteNested(runtime, pass);
      return false;
    }
    stored = std::move(result);
  }
}

bool UpdateInPlace(TVornRuntime& runtime, const TVornText& text) {
  const TVornOp* ops = UpdateOp(text);
  return ops && CanStartRun(runtime) && BudgetLeft(runtime) && UpdateVariableInPlace(runtime, *ops);
}

} // namespace vorn
