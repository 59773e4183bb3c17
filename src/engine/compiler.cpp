// Compiling texts to ops, with the stack of the run tracked as it compiles.
#include "engine/compiler.hpp"

#include "core/limits.hpp"
#include "words/stack_words.hpp"
#include "words/word_rule.hpp"

#include "core/host_words.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace vorn {

namespace {

// The ops a program is first given room for (see CompileProgram).
constexpr size_t kOpsOfShortCode = 8;

// A few values for working out a pure word ahead through its stack-facing
// form, which calls the word's rule.
struct TFoldStack {
  TVornObject Items[3];
  size_t Count = 0;
  void Push(TVornObject value) { Items[Count++] = std::move(value); }
  TVornObject Pop() { return Count > 0 ? std::move(Items[--Count]) : TVornObject(); }
};

// The first form of every value word's ops (see VORN_OP_FORMS).
#define VORN_FIRST_FORM_0(Id) TVornOpCode::Id
#define VORN_FIRST_FORM_1(Id) TVornOpCode::Id##_S
#define VORN_FIRST_FORM_2(Id) TVornOpCode::Id##_SS
#define VORN_FIRST_FORM(Id, Spelling, Pops, Pushes, Role, ...)                                     \
  VORN_IF_##Role(table[static_cast<size_t>(TVornWord::Id)] = VORN_FIRST_FORM_##Pops(Id);)

constexpr std::array<TVornOpCode, kWordCount> BuildFirstForms() {
  std::array<TVornOpCode, kWordCount> table{};
  VORN_WORDS(VORN_FIRST_FORM)
  return table;
}

#undef VORN_FIRST_FORM

constexpr std::array<TVornOpCode, kWordCount> kFirstForm = BuildFirstForms();

// The value word whose form each op is (None for the control ops).
constexpr std::array<TVornWord, static_cast<size_t>(TVornOpCode::Count)> BuildWordsOfOps() {
  std::array<TVornWord, static_cast<size_t>(TVornOpCode::Count)> table{};
  for (TVornWord& word : table)
    word = TVornWord::None;
  for (size_t word = 0; word < kWordCount; ++word) {
    if (kWords[word].Role != TVornRole::Value) continue;
    size_t forms = kWords[word].Pops == 2 ? 9 : kWords[word].Pops == 1 ? 3 : 1;
    for (size_t form = 0; form < forms; ++form)
      table[static_cast<size_t>(kFirstForm[word]) + form] = static_cast<TVornWord>(word);
  }
  return table;
}

constexpr auto kWordOfOp = BuildWordsOfOps();

TVornWord WordOfOp(TVornOpCode code) {
  return kWordOfOp[static_cast<size_t>(code)];
}

// Whether the test of a condition can be folded into the op that computes
// it (see kJumpsIfZero): a value word's op that pushes its result, a result
// the word makes itself, never a block, so that testing it runs no code.
bool FoldsJump(const TVornOp& op) {
  TVornWord word = WordOfOp(op.Code);
  return word != TVornWord::None && op.Delivery == kPushesResult &&
         InfoOf(word).Result == TVornResult::Made;
}

// What ValueWord asks of a word, from its line of the table, in one word of
// memory: it is asked for nearly every token of a script, and reading the
// line's fields one by one, around the stores into slots and ops, costs more
// than the rest of the word's compiling.
struct TCompileFacts {
  uint8_t Pops;
  bool Pushes;
  TVornLiteralForm Literal;
  bool Pure : 1;
  bool Ends : 1;
  bool Writes : 1;        // Variable: Writes
  bool ConvertsRight : 1; // Converts: All
  bool PushesRight : 1;   // Result: Right
};
static_assert(sizeof(TCompileFacts) == 4);

constexpr std::array<TCompileFacts, kWordCount> BuildCompileFacts() {
  std::array<TCompileFacts, kWordCount> facts{};
  for (size_t i = 0; i < kWordCount; ++i) {
    const TVornWordInfo& w = kWords[i];
    facts[i] = {w.Pops,
                w.Pushes != 0,
                w.Literal,
                w.Pure,
                w.Ends,
                w.Variable == TVornVariableUse::Writes,
                w.Converts == TVornConverts::All,
                w.Result == TVornResult::Right};
  }
  return facts;
}

constexpr std::array<TCompileFacts, kWordCount> kCompileFacts = BuildCompileFacts();

// The Delivery of an op whose result ";" clears at once.
uint8_t DroppedDelivery(uint8_t delivery) {
  return delivery == kStoresResult ? kStoresOnly : kDropsResult;
}

// The op of a value word whose operands come from where `left` and `right`
// say (for one operand, `left`).
TVornOpCode FormOf(TVornWord word, TVornSource left, TVornSource right) {
  auto first = static_cast<unsigned>(kFirstForm[static_cast<size_t>(word)]);
  unsigned form = 0;
  switch (InfoOf(word).Pops) {
  case 2: form = left * 3u + right; break;
  case 1: form = left; break;
  default: break;
  }
  return static_cast<TVornOpCode>(first + form);
}

// The op of a host word's call: a typed word of at most two operands has
// the form of where they come from.
TVornOpCode TypedCallForm(const TVornHostSite& site) {
  auto source = [&site](size_t i) {
    if (i < site.FromStack) return kFromStack;
    return site.Variables >> (i - site.FromStack) & 1u ? kFromVariable : kFromLiteral;
  };
  switch (site.Pops) {
  case 0: return TVornOpCode::TypedCall_0;
  case 1: {
    constexpr TVornOpCode kForms[] = {TVornOpCode::TypedCall_S, TVornOpCode::TypedCall_L,
                                      TVornOpCode::TypedCall_V};
    return kForms[source(0)];
  }
  case 2: {
    // Indexed by left * 3 + right; the forms with the right operand on the
    // stack and the left one held never occur.
    constexpr TVornOpCode kForms[] = {
        TVornOpCode::TypedCall_SS, TVornOpCode::TypedCall_SL, TVornOpCode::TypedCall_SV,
        TVornOpCode::HostCall,     TVornOpCode::TypedCall_LL, TVornOpCode::TypedCall_LV,
        TVornOpCode::HostCall,     TVornOpCode::TypedCall_VL, TVornOpCode::TypedCall_VV};
    return kForms[source(0) * 3u + source(1)];
  }
  default: return TVornOpCode::HostCall;
  }
}

// A string literal that spells an integer, taken by a word that only uses
// its number, is that integer.
[[gnu::noinline]] void ReadSpellingAsNumber(TVornSlot& slot) {
  int32_t value = 0;
  if (SpellsInt(slot.Value.Text.View(), value)) slot.Value = TVornObject(value);
}

inline void ReadAsNumber(TVornSlot& slot) {
  if (slot.IsLiteral() && slot.Value.Kind == vkString) ReadSpellingAsNumber(slot);
}

// Whether "$" of this literal can be held back as the read of a variable it
// names (see ReadJustBefore).
bool NamesVariable(const TVornSlot& slot) {
  return slot.IsLiteral() && slot.Value.Kind == vkString && slot.Value.Text.Rep() != nullptr;
}

// Whether `slot` was pushed by the last op of `ops`, numbered `lastOp`, a
// read of a variable named by a string literal ("name $").
bool ReadJustBefore(const TVornOpList& ops, size_t lastOp, const TVornSlot& slot) {
  return !slot.IsLiteral() && !ops.empty() && slot.Producer() == lastOp &&
         ops.back().Code == FormOf(kReadWord, kFromLiteral, kFromStack) &&
         ops.back().Delivery == kPushesResult && ops.back().A.Kind == vkString &&
         ops.back().A.Text.Rep() != nullptr;
}

// Takes that read back out of the code; gives the variable's name.
TVornObject TakeRead(TVornOpList& ops) {
  TVornObject name = std::move(ops.back().A);
  ops.pop_back();
  return name;
}

// Whether a word's op can read the variable of this operand itself: its
// read is held back (see TVornCompiler::EmitHeldReads), or is the op just
// before.
bool ReadsInPlace(const TVornOpList& ops, size_t lastOp, const TVornSlot& slot) {
  return slot.IsHeldRead() || ReadJustBefore(ops, lastOp, slot);
}

// What the compiler knows of an operand: its value when it is a literal.
const TVornObject* Known(const TVornSlot& slot) {
  return slot.IsLiteral() ? &slot.Value : nullptr;
}

} // namespace

namespace {

// The code of a text: up to its first zero byte.
std::string_view CodeOf(const TVornText& text) {
  std::string_view code = text.View();
  TextRep* rep = text.Rep();
  if (!rep || !(rep->Flags & TextRep::ZeroFree)) code = CutAtZero(code);
  return code;
}

} // namespace

TVornCompiler::TVornCompiler(TVornRuntime& runtime, const TVornText& text, bool keptWithText,
                             bool guarded, size_t arguments)
    : runtime_(runtime), top_(text, CodeOf(text), keptWithText), guarded_(guarded) {
  for (size_t i = 0; i < arguments; ++i)
    top_.PushComputed(SIZE_MAX);
}

TVornCompiler::~TVornCompiler() = default;

bool TVornCompiler::Compile(TVornProgram& program, size_t tokens) {
  program_ = &program;
  program.Source = top_.Text.View();
  program.CountsRuns = runtime_.CountsRuns();
  program.HostWordsGeneration = runtime_.HostWordsGeneration;
  ops_ = &program.Ops;
  // The ops of earlier parts that the caller took out of the program.
  partBase_ = opsCompiled_ - std::min(opsCompiled_, program.Ops.size());
  current_ = &top_;
  TLevel& top = top_;
  // A step gives false once the text is done: only then is Done read.
  if (!top.Done)
    for (size_t i = 0; i < tokens && StepInline(top); ++i) {
    }
  if (!top_.Done) Emit(TVornOpCode::Yield);
  opsCompiled_ = partBase_ + ops_->size();
  program_ = nullptr;
  ops_ = nullptr;
  current_ = nullptr;
  return top_.Done;
}

[[gnu::always_inline]] inline size_t TVornCompiler::Emit(TVornOpCode code) {
  if (heldCount_) EmitHeldReads();
  TVornOp& op = ops_->emplace_back();
  op.Code = code;
  op.Scope = current_->Scope;
  return ops_->size() - 1;
}

// "$" of a literal name holds its read back: the word after it mostly
// takes the read into its own op (see ReadJustBefore), and then no op is
// built for it only to be taken back out; a word of two operands can take
// two such reads in a row. Any op emitted first, and any word that looks at
// the op before it, emits the reads here, in their order and place.
void TVornCompiler::EmitHeldReads() {
  while (heldCount_ > 0)
    EmitOldestHeldRead();
}

void TVornCompiler::EmitOldestHeldRead() {
  TVornSlot& slot = heldLevel_->Stack[held_[0]];
  held_[0] = held_[1];
  --heldCount_;
  TVornOp& op = ops_->emplace_back();
  op.Code = FormOf(kReadWord, kFromLiteral, kFromStack);
  op.Scope = heldLevel_->Scope;
  op.A = slot.TakeName();
  slot.BecomeOnStack(LastOp());
}

// The text of a word or string literal, shared with equal literals. Code
// kept with a text must never hold that text (their memory would never be
// freed), and a text that is one word would, through the shared literal: it
// gets a newer one (see TVornLiteralCache::Renew).
[[gnu::always_inline]] inline const TVornText&
TVornCompiler::SharedLiteral(std::string_view bytes) {
  const TVornText& text = runtime_.Literals.Get(bytes);
  if (text.Rep() && text.Rep() == top_.Text.Rep()) return runtime_.Literals.Renew(bytes);
  return text;
}

void TVornCompiler::PatchToHere(size_t op) {
  (*ops_)[op].Jump = static_cast<int32_t>(ops_->size() - op);
}

// Records where op `op` of the current level comes from, for hosts told
// where an error took place.
void TVornCompiler::NoteSite(const TLevel& level, size_t op) {
  std::string_view top = top_.Text.View();
  std::less<const char*> before;
  const char* at = level.At;
  if (!at || before(at, top.data()) || !before(at, top.data() + top.size())) at = level.Anchor;
  if (!at) return;
  program_->Sites.emplace_back(static_cast<uint32_t>(op), static_cast<uint32_t>(at - top.data()));
}

// Op `op` can end its run: the slot beneath its operands (which start at
// `below`) is then the run's result, kept aside when it is a literal held
// back.
void TVornCompiler::NoteHeldBack(const TLevel& level, size_t op, size_t below, bool whenStopped) {
  if (below == 0 || !level.Stack[below - 1].IsLiteral()) return;
  program_->HeldBack.push_back(
      TVornHeldBack{static_cast<uint32_t>(op), whenStopped, level.Stack[below - 1].Value});
}

// Compile's loop runs it inline, keeping its registers from one token to the
// next rather than saving and restoring them around every call.
[[gnu::always_inline]] inline bool TVornCompiler::StepInline(TLevel& level) {
  TVornScannedToken token;
  TokenKind kind = level.Scanner.Next(token);
  std::string_view bytes = level.Scanner.Bytes(token);
  if (kind == tkError) {
    std::string_view rest = level.Scanner.Rest();
    // The error is at the token, after the blanks before it.
    while (!rest.empty() && static_cast<unsigned char>(rest.front()) - 1u < 32u)
      rest.remove_prefix(1);
    level.At = rest.data();
  } else {
    level.At = bytes.data();
  }
  switch (token.Kind) {
  case tkError: Finish(level, /*tokenError=*/true); return false;
  case tkString:
    if (token.HasEscapes) {
      std::string decoded;
      DecodeString(bytes, decoded);
      level.PushLiteral(TVornObject(SharedLiteral(decoded)));
    } else {
      level.PushLiteral(TVornObject(SharedLiteral(bytes)));
    }
    return true;
  case tkBlock: {
    // A view shares the text's bytes and its brace index; code kept with
    // the text that owns those bytes takes a copy instead.
    TVornText text;
    if (level.CopyBlocks || !level.Text.Rep()) {
      text = TVornText(bytes);
    } else {
      size_t offset = static_cast<size_t>(bytes.data() - level.Text.data());
      text = level.Text.Slice(offset, bytes.size());
    }
    if (TextRep* rep = text.Rep()) rep->Flags |= TextRep::ZeroFree;
    level.PushLiteral(TVornObject(vkBlock, std::move(text)));
    return true;
  }
  case tkWord: break;
  }
  TVornWord word = KeywordOf(bytes);
  // A keyword the host withheld is a word like any other.
  if (word == TVornWord::None || ((runtime_.WithheldWords >> static_cast<unsigned>(word)) & 1)) {
    int32_t host = runtime_.HostWords ? runtime_.HostWords->Find(bytes) : -1;
    if (host >= 0) {
      HostWord(level, host);
      return true;
    }
    level.PushLiteral(TVornObject(SharedLiteral(bytes)));
    return true;
  }
  // Most words are value words: called straight from here, and "$" of a
  // literal name needs no more than to be held.
  if (word == kReadWord && HoldsRead(level)) return true;
  if (InfoOf(word).Role == TVornRole::Value) {
    ValueWord(level, word);
    return true;
  }
  if (word == TVornWord::Clear) {
    ClearWord(level);
    return true;
  }
  Word(level, word);
  return !level.Done;
}

bool TVornCompiler::Step(TLevel& level) {
  return StepInline(level);
}

// Whether the op's Delivery can take its result elsewhere than onto the
// stack (see kPushesResult): a value word's op, or a host word's of one
// result.
[[gnu::always_inline]] inline bool TVornCompiler::DeliversByKind(const TVornOp& op) const {
  if (WordOfOp(op.Code) != TVornWord::None) return true;
  return IsHostCall(op.Code) && program_->HostSites[static_cast<size_t>(op.A.IntValue)].Pushes == 1;
}

// Whether a store of the op's result can be folded into it (see
// kStoresResult): an op that delivers by its Delivery and pushes its result.
bool TVornCompiler::FoldsStore(const TVornOp& op) const {
  return DeliversByKind(op) && op.Delivery == kPushesResult;
}

// Whether the one value on the level's stack was pushed by the last op
// emitted, one whose Delivery can take it elsewhere.
[[gnu::always_inline]] inline bool TVornCompiler::ClearsResultOfLastOp(const TLevel& level) const {
  for (const TVornSlot& slot : level.Stack)
    if (!slot.IsLiteral())
      return !ops_->empty() && slot.Producer() == LastOp() && DeliversByKind(ops_->back());
  return false;
}

// ";": called for nearly every statement, straight from the token loop.
[[gnu::always_inline]] inline void TVornCompiler::ClearWord(TLevel& level) {
  if (heldCount_) EmitHeldReads();
  if (level.OnStack == 1 && ClearsResultOfLastOp(level)) {
    // The stack holds only the result of the op just before: that op
    // drops it instead of pushing it.
    ops_->back().Delivery = DroppedDelivery(ops_->back().Delivery);
  } else if (level.OnStack > 0) {
    (*ops_)[Emit(TVornOpCode::Clear)].At = level.Offset;
  }
  level.Clear();
}

// A word that is no value word (see ValueWord).
void TVornCompiler::Word(TLevel& level, TVornWord word) {
  // These words emit ops or fold into the op before them.
  if (heldCount_) EmitHeldReads();
  switch (word) {
  case TVornWord::Return:
  case TVornWord::End: Finish(level, /*tokenError=*/false); return;
  case TVornWord::Run: RunWord(level); return;
  case TVornWord::If: IfWord(level); return;
  case TVornWord::Choose: ChooseWord(level); return;
  case TVornWord::While: WhileWord(level); return;
  default: return;
  }
}

// The run ends here: its result is its top value, which must be on the
// stack; what lies beneath it is dropped with the run.
void TVornCompiler::Finish(TLevel& level, bool tokenError) {
  if (heldCount_) EmitHeldReads();
  if (!level.Stack.empty()) level.MaterialiseNearTop(*ops_, level.Size() - 1);
  if (tokenError) NoteSite(level, Emit(TVornOpCode::TokenError));
  if (level.Inline) {
    bool drops = level.Kind == TVornFrame::DropResult;
    if (drops && !tokenError && level.OnStack == 1 && ClearsResultOfLastOp(level)) {
      // The one value of a run whose result is dropped was pushed by the op
      // just before: that op drops it instead.
      ops_->back().Delivery = DroppedDelivery(ops_->back().Delivery);
      level.OnStack = 0;
    }
    // A run that ends with its one result on its stack (or, when the result
    // is dropped, with nothing) leaves everything where it goes.
    bool kept = drops ? level.OnStack == 0 : level.OnStack == 1;
    if (kept && !drops && !tokenError && !level.Stack.empty())
      level.ResultProducer = level.Stack.back().Producer();
    if (!kept) Emit(TVornOpCode::Leave);
    if (guarded_) Emit(TVornOpCode::Exit);
    program_->Scopes[level.Scope].After = static_cast<uint32_t>(ops_->size());
  } else {
    Emit(TVornOpCode::End);
  }
  level.Done = true;
}

// "$" of a literal name: its read is held back (see EmitHeldReads).
inline bool TVornCompiler::HoldsRead(TLevel& level) {
  TVornSlotStack& stack = level.Stack;
  if (stack.empty() || !NamesVariable(stack.back())) return false;
  if (heldCount_ == kMostHeldReads) EmitOldestHeldRead();
  stack.back().HoldRead();
  ++level.OnStack;
  heldLevel_ = &level;
  held_[heldCount_++] = stack.size() - 1;
  return true;
}

// "name =" of the value the op just before computed (operands from slot
// `first`): that op stores it. Nothing before it in ValueWord changes a
// literal name or a computed value.
inline bool TVornCompiler::StoresByProducer(TLevel& level, size_t first) {
  TVornSlot& name = level.Stack[first];
  TVornSlot& value = level.Stack[first + 1];
  if (value.IsLiteral() || !NamesVariable(name)) return false;
  if (heldCount_) EmitHeldReads();
  if (ops_->empty() || value.Producer() != LastOp() || !FoldsStore(ops_->back())) return false;
  TVornOp& producer = ops_->back();
  producer.Delivery = kStoresResult;
  producer.C = std::move(name.Value.Text);
  level.ReplaceFrom(first, LastOp());
  return true;
}

// Operands missing from the stack are default values, as popping an empty
// stack gives them.
[[gnu::noinline]] void TVornCompiler::FillMissingOperands(TLevel& level, size_t pops) {
  if (heldCount_) EmitHeldReads();
  level.FillTo(pops);
}

// A pure word on literals that are no blocks (from slot `first`) is worked
// out now, through its stack-facing form: no code runs.
[[gnu::noinline]] void TVornCompiler::WorkOutAhead(TLevel& level, TVornWord word, size_t first) {
  TFoldStack fold;
  for (size_t i = first; i < level.Stack.size(); ++i)
    fold.Push(std::move(level.Stack[i].Value));
  level.DropFrom(first);
  RunValueWord(word, fold, runtime_);
  TVornObject result = fold.Pop();
  // A literal keeps what it converts to and the variable it names with its
  // text, which a short text cannot.
  if (result.Text.IsShort()) result.Text = result.Text.Shared();
  level.PushLiteral(std::move(result));
}

// Op `op` (a word whose operands start at slot `first`) may end its run.
[[gnu::noinline]] void TVornCompiler::NoteEndingOp(TLevel& level, size_t op, size_t first) {
  NoteSite(level, op);
  NoteHeldBack(level, op, first, /*whenStopped=*/false);
}

void TVornCompiler::ValueWord(TLevel& level, TVornWord word) {
  const TCompileFacts info = kCompileFacts[static_cast<size_t>(word)];
  const size_t pops = info.Pops;
  const bool pushes = info.Pushes;
  const TVornLiteralForm literal = info.Literal;
  const bool pure = info.Pure;
  const bool convertsRight = info.ConvertsRight;
  if (pops == 0) {
    Emit(FormOf(word, kFromStack, kFromStack));
    return;
  }
  TVornSlotStack& stack = level.Stack;
  // Operands missing from the stack are default values, as popping an
  // empty stack gives them.
  if (stack.size() < pops) [[unlikely]]
    FillMissingOperands(level, pops);
  const size_t first = stack.size() - pops;
  if (info.Writes && StoresByProducer(level, first)) return;
  // A read held back beneath the operands comes before this word's op.
  while (heldCount_ > 0 && held_[0] < first)
    EmitOldestHeldRead();
  // A block operand runs code when it is converted, and a word without a
  // literal form takes all its operands from the stack. A word that
  // converts only its left operand ("=" its name) takes the right one as it
  // is, so a block there runs no code and its op can hold it.
  TVornSlot& left = stack[first];
  TVornSlot& right = stack[first + pops - 1]; // the same slot for one operand
  auto onStackFirst = [&](TVornSlot& slot, size_t index, bool converted) {
    if (slot.IsLiteral() &&
        ((converted && slot.Value.Kind == vkBlock) || literal == TVornLiteralForm::No)) {
      if (heldCount_) EmitHeldReads();
      level.MaterialiseNearTop(*ops_, index);
    }
  };
  onStackFirst(left, first, true);
  if (pops == 2) onStackFirst(right, first + 1, convertsRight);
  const bool runsCode = !left.IsLiteral() || !right.IsLiteral();
  bool mayEnd = false;
  if (info.Ends) [[unlikely]]
    mayEnd = WordMayEnd(word, Known(left), pops == 2 ? Known(right) : nullptr);
  if (runsCode && !pushes) {
    if (heldCount_) EmitHeldReads();
    level.MaterialiseBelow(*ops_, pops);
  }
  if (literal == TVornLiteralForm::Number) {
    ReadAsNumber(left);
    ReadAsNumber(right);
  }
  const bool leftLiteral = left.IsLiteral();
  const bool rightLiteral = right.IsLiteral();

  if (leftLiteral && rightLiteral && pure && !mayEnd) {
    WorkOutAhead(level, word, first);
    return;
  }

  TVornSource leftSource = leftLiteral ? kFromLiteral : kFromStack;
  TVornSource rightSource = rightLiteral ? kFromLiteral : kFromStack;
  // A variable read held back, or read by the op just before (or by the
  // two just before, in order), is read by this word's op itself, at the
  // same point in time. The op takes the name from the operand's slot: a
  // read held back is the newest one held, and a read by an op is taken
  // back out of the code, its name put in the slot.
  auto readInPlace = [this](TVornSlot& slot) {
    if (slot.IsHeldRead()) {
      --heldCount_;
      return;
    }
    slot.Value = TakeRead(*ops_);
    slot.HoldRead();
  };
  if (pops == 2 && ReadsInPlace(*ops_, LastOp(), right)) {
    rightSource = kFromVariable;
    readInPlace(right);
    if (ReadsInPlace(*ops_, LastOp(), left)) {
      leftSource = kFromVariable;
      readInPlace(left);
    }
  } else if ((pops == 1 || rightLiteral) && ReadsInPlace(*ops_, LastOp(), left)) {
    leftSource = kFromVariable;
    readInPlace(left);
  }

  size_t emitted = Emit(FormOf(word, leftSource, rightSource));
  if (mayEnd) [[unlikely]]
    NoteEndingOp(level, emitted, first);
  TVornOp& op = (*ops_)[emitted];
  if (leftSource != kFromStack) left.MoveOperandTo(op.A);
  if (pops == 2 && rightSource != kFromStack) right.MoveOperandTo(op.B);
  // The operands leave the stack, for the result if there is one.
  if (!pushes) {
    level.DropFrom(first);
    return;
  }
  // A word that pushes its right operand as it is ("=" its value), both
  // operands literals: the result is that literal, which can stay held
  // back, in the slot the left operand leaves.
  if (info.PushesRight && leftSource == kFromLiteral && rightSource == kFromLiteral) {
    stack.pop_back();
    left.Value = op.B;
    return;
  }
  level.ReplaceFrom(first, partBase_ + emitted);
}

// A word the host defined. Its operands that are literals, or reads of
// variables with no op after them, are held by its call (see
// TVornHostSite); the others, and the literals beneath them, go on the
// stack. It may run code (which changes no literal) and may end the run,
// whose result is then the top beneath its operands: a literal there stays
// held back (see TVornHeldBack).
void TVornCompiler::HostWord(TLevel& level, int32_t index) {
  const TVornHostWord& word = runtime_.HostWords->At(static_cast<size_t>(index));
  TVornSlotStack& stack = level.Stack;
  if (stack.size() < word.Pops) [[unlikely]]
    FillMissingOperands(level, word.Pops);
  const size_t first = stack.size() - word.Pops;
  // Reads held back in another level, or beneath the operands, come first.
  if (heldCount_ && heldLevel_ != &level) EmitHeldReads();
  while (heldCount_ > 0 && held_[0] < first)
    EmitOldestHeldRead();
  // From the top down, the operands the call can hold: reads held back are
  // the newest ones, and a read just before is taken back out of the code.
  TVornHostSite site;
  site.Word = static_cast<uint32_t>(index);
  site.Pops = word.Pops;
  site.Pushes = word.Pushes;
  size_t fromStack = word.Pops;
  for (; fromStack > 0; --fromStack) {
    TVornSlot& slot = stack[first + fromStack - 1];
    if (slot.IsHeldRead()) {
      --heldCount_;
    } else if (ReadJustBefore(*ops_, LastOp(), slot)) {
      slot.Value = TakeRead(*ops_);
      slot.HoldRead();
    } else if (!slot.IsLiteral()) {
      break;
    }
  }
  site.FromStack = static_cast<uint8_t>(fromStack);
  site.First = static_cast<uint32_t>(program_->HostOperands.size());
  const size_t firstHeld = first + fromStack;
  for (size_t i = firstHeld; i < stack.size(); ++i) {
    if (stack[i].IsHeldRead()) site.Variables |= static_cast<uint8_t>(1u << (i - firstHeld));
    stack[i].MoveOperandTo(program_->HostOperands.emplace_back());
  }
  // Off the stack before the literals beneath them go on it: a held read
  // counts as on the stack, which this one will never be.
  level.DropFrom(firstHeld);
  for (size_t i = first; i < firstHeld; ++i)
    level.MaterialiseNearTop(*ops_, i);
  size_t emitted = Emit(word.General ? TVornOpCode::HostCall : TypedCallForm(site));
  (*ops_)[emitted].A = TVornObject(static_cast<int32_t>(program_->HostSites.size()));
  site.Lift = program_->Scopes[(*ops_)[emitted].Scope].Lift;
  program_->HostSites.push_back(site);
  NoteHeldBack(level, emitted, first, /*whenStopped=*/word.Pushes == 0);
  NoteSite(level, emitted);
  level.DropFrom(first);
  for (size_t i = 0; i < word.Pushes; ++i)
    level.PushComputed(partBase_ + emitted);
}

bool TVornCompiler::CanInline(const TVornObject& code) const {
  if (depth_ >= kMaxInlineDepth || program_->Scopes.size() >= kMaxScopes) return false;
  // Under a host's allowance every run starts where it is counted.
  if (runtime_.CountsRuns()) return false;
  // A string is no part of this program's text, in which its ops' errors
  // are placed: it runs as the text of its own that it is.
  if (code.Kind == vkString) return false;
  if (code.Kind == vkBlock) return code.Text.size() <= kMaxInlineBytes;
  return true;
}

// Compiles the run of `code`'s source text in place, in a scope of its own:
// Enter, its ops, Leave.
size_t TVornCompiler::InlineRun(TLevel& outer, uint8_t kind, const TVornObject& code) {
  TVornText text = code.AsSource();
  TLevel nested(text, text.View(), /*copyBlocks=*/false);
  nested.Inline = true;
  nested.Kind = kind;
  nested.Offset = outer.Offset + static_cast<uint32_t>(outer.OnStack);
  nested.Scope = static_cast<uint16_t>(program_->Scopes.size());
  std::string_view top = top_.Text.View();
  std::less<const char*> before;
  bool outerInTop =
      outer.At && !before(outer.At, top.data()) && before(outer.At, top.data() + top.size());
  nested.Anchor = outerInTop ? outer.At : outer.Anchor;
  ++depth_;
  TVornScope& scope = program_->Scopes.emplace_back();
  scope.Parent = outer.Scope;
  scope.Kind = kind;
  scope.Counted = guarded_ ? 1 : 0;
  scope.Lift = guarded_ ? 0 : static_cast<uint32_t>(depth_);
  scope.Offset = nested.Offset;
  if (scope.Lift > program_->MaxLift) program_->MaxLift = scope.Lift;
  current_ = &nested;
  if (guarded_) Emit(TVornOpCode::Enter);
  while (Step(nested)) {
  }
  current_ = &outer;
  --depth_;
  return nested.ResultProducer;
}

// The test of "if", "?" or "while" on the value computed last (by the op
// `producer`, when known): folded into that op where it can be.
size_t TVornCompiler::EmitJumpIfZero(size_t producer, TVornOpCode test) {
  if (!ops_->empty() && producer == LastOp() && FoldsJump(ops_->back())) {
    ops_->back().Delivery = kJumpsIfZero;
    return ops_->size() - 1;
  }
  return Emit(test);
}

void TVornCompiler::RunWord(TLevel& level) {
  const TVornSlot& code = level.Peek(0);
  if (code.IsLiteral() && CanInline(code.Value)) {
    TVornSlot taken = level.Pop();
    InlineRun(level, TVornFrame::PushResult, taken.Value);
  } else {
    level.MaterialiseTop(*ops_, 1);
    level.Pop();
    Emit(TVornOpCode::RunCode);
  }
  level.PushComputed(SIZE_MAX);
}

// A condition converted by "if" or "?": a literal that is no block is
// known now; a block runs when it is converted, so it goes on the stack.
namespace {
bool KnownCondition(const TVornSlot& condition) {
  return condition.IsLiteral() && condition.Value.Kind != vkBlock;
}
} // namespace

void TVornCompiler::IfWord(TLevel& level) {
  // "if" pushes nothing and may run code.
  level.MaterialiseBelow(*ops_, 2);
  const TVornSlot& body = level.Peek(1);
  if (!(body.IsLiteral() && CanInline(body.Value))) {
    level.MaterialiseTop(*ops_, 2);
    level.Pop();
    level.Pop();
    Emit(TVornOpCode::IfRun);
    return;
  }
  if (!KnownCondition(level.Peek(0))) level.MaterialiseTop(*ops_, 1);
  TVornSlot condition = level.Pop();
  TVornSlot taken = level.Pop();
  if (condition.IsLiteral()) {
    if (PlainAsInt(condition.Value) != 0) InlineRun(level, TVornFrame::DropResult, taken.Value);
    return;
  }
  size_t skip = EmitJumpIfZero(condition.Producer(), TVornOpCode::JumpIfZero);
  InlineRun(level, TVornFrame::DropResult, taken.Value);
  PatchToHere(skip);
}

void TVornCompiler::ChooseWord(TLevel& level) {
  const TVornSlot& whenFalse = level.Peek(1);
  const TVornSlot& whenTrue = level.Peek(2);
  if (!(whenTrue.IsLiteral() && whenFalse.IsLiteral() && CanInline(whenTrue.Value) &&
        CanInline(whenFalse.Value))) {
    level.MaterialiseTop(*ops_, 3);
    for (int i = 0; i < 3; ++i)
      level.Pop();
    Emit(TVornOpCode::ChooseRun);
    level.PushComputed(SIZE_MAX);
    return;
  }
  if (!KnownCondition(level.Peek(0))) level.MaterialiseTop(*ops_, 1);
  TVornSlot condition = level.Pop();
  TVornSlot falseBranch = level.Pop();
  TVornSlot trueBranch = level.Pop();
  if (condition.IsLiteral()) {
    bool holds = PlainAsInt(condition.Value) != 0;
    InlineRun(level, TVornFrame::PushResult, holds ? trueBranch.Value : falseBranch.Value);
  } else {
    size_t toFalse = EmitJumpIfZero(condition.Producer(), TVornOpCode::ChooseIfZero);
    InlineRun(level, TVornFrame::PushResult, trueBranch.Value);
    size_t toEnd = Emit(TVornOpCode::Jump);
    PatchToHere(toFalse);
    InlineRun(level, TVornFrame::PushResult, falseBranch.Value);
    PatchToHere(toEnd);
  }
  level.PushComputed(SIZE_MAX);
}

void TVornCompiler::WhileWord(TLevel& level) {
  // "while" pushes nothing and runs code.
  level.MaterialiseBelow(*ops_, 2);
  const TVornSlot& condition = level.Peek(0);
  const TVornSlot& body = level.Peek(1);
  if (!(condition.IsLiteral() && body.IsLiteral() && CanInline(condition.Value) &&
        CanInline(body.Value))) {
    level.MaterialiseTop(*ops_, 2);
    level.Pop();
    level.Pop();
    Emit(TVornOpCode::WhileRun);
    return;
  }
  TVornSlot test = level.Pop();
  TVornSlot pass = level.Pop();
  // The body comes first and the test after it, which a jump reaches first:
  // a pass is then the body and a test that jumps back to it. The
  // condition's text always runs, whatever its kind; a refused run of it
  // ends the loop (the engine follows the test after it).
  size_t toTest = Emit(TVornOpCode::Jump);
  const size_t bodyStart = ops_->size();
  InlineRun(level, TVornFrame::DropResult, pass.Value);
  PatchToHere(toTest);
  size_t producer = InlineRun(level, TVornFrame::LoopTest, test.Value);
  // An op that may end the condition's run goes on after the run's ops when
  // it does, so the test must be an op of its own there: the loop tests what
  // the ended run gives.
  if (!ops_->empty() && producer == LastOp() && FoldsJump(ops_->back()) &&
      !InfoOf(WordOfOp(ops_->back().Code)).Ends) {
    ops_->back().Delivery = kJumpsBackUnlessZero;
    ops_->back().Jump = static_cast<int32_t>(bodyStart) - static_cast<int32_t>(ops_->size() - 1);
    return;
  }
  size_t exit = Emit(TVornOpCode::JumpIfZero);
  size_t back = Emit(TVornOpCode::Jump);
  (*ops_)[back].Jump = static_cast<int32_t>(bodyStart) - static_cast<int32_t>(back);
  PatchToHere(exit);
}

TVornProgram* CompileProgram(TVornRuntime& runtime, const TVornText& text, bool keptWithText,
                             bool guarded, size_t arguments) {
  auto program = std::make_unique<TVornProgram>();
  // Room for the ops of a short text at once, rather than grown op by op:
  // most code kept with a text is a small block.
  program->Ops.reserve(kOpsOfShortCode);
  TVornCompiler compiler(runtime, text, keptWithText, guarded, arguments);
  compiler.Compile(*program, SIZE_MAX);
  // Kept for as long as the text: room left over goes back, unless it is
  // no more than a short text's room (moving the ops costs more).
  if (program->Ops.capacity() - program->Ops.size() > kOpsOfShortCode) program->Ops.shrink_to_fit();
  program->Scopes.shrink_to_fit();
  return program.release();
}

} // namespace vorn
