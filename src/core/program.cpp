// Keyword recognition and compilation of texts to op lists.
#include "core/program.hpp"

#include <array>
#include <memory>
#include <string>

namespace vorn {

namespace {

// Turns a program text into a list of ops. Compile makes one op per token through TokenToOp, then
// four passes rewrite the list in place, reading at i and writing at out, which never gets ahead
// of i. Their order matters: FuseLiterals makes the GetLiteral and literal words that
// FuseVariables joins into VariableWithLiteral, which the last two passes look for in turn.
// Compile takes the test_ and update_ pointers last, when the list no longer moves.
struct Keyword {
  std::string_view Word;
  OpCode Code;
};

// Feeds Keywords() alone: Compile recognises words through the switch in KeywordOp, so a keyword
// added here must be added there too.
constexpr Keyword kKeywords[] = {
    {";", OpCode::Clear},
    {"$", OpCode::Get},
    {"+", OpCode::Add},
    {"-", OpCode::Subtract},
    {"*", OpCode::Multiply},
    {"/", OpCode::Divide},
    {".", OpCode::Concat},
    {"!", OpCode::Run},
    {"=", OpCode::Set},
    {"<", OpCode::Less},
    {"<=", OpCode::LessEqual},
    {">", OpCode::Greater},
    {">=", OpCode::GreaterEqual},
    {"==", OpCode::Equal},
    {"!=", OpCode::NotEqual},
    {"===", OpCode::StrictEqual},
    {"!==", OpCode::StrictNotEqual},
    {"if", OpCode::If},
    {"while", OpCode::While},
    {"?", OpCode::Choose},
    {"print", OpCode::Print},
    {"println", OpCode::PrintLine},
    {"int", OpCode::ToInt},
    {"float", OpCode::ToFloat},
    {"string", OpCode::ToString},
    {"return", OpCode::Return},
    {"", OpCode::End},
    {"HelloWorld", OpCode::HelloWorld},
};

// The fused op of a string literal followed by `word`, or Push if none.
OpCode FusedWithLiteral(OpCode word) {
  switch (word) {
  case OpCode::Get: return OpCode::GetLiteral;
  case OpCode::Add: return OpCode::AddLiteral;
  case OpCode::Subtract: return OpCode::SubtractLiteral;
  case OpCode::Multiply: return OpCode::MultiplyLiteral;
  case OpCode::Divide: return OpCode::DivideLiteral;
  case OpCode::Concat: return OpCode::ConcatLiteral;
  case OpCode::Less: return OpCode::LessLiteral;
  case OpCode::LessEqual: return OpCode::LessEqualLiteral;
  case OpCode::Greater: return OpCode::GreaterLiteral;
  case OpCode::GreaterEqual: return OpCode::GreaterEqualLiteral;
  case OpCode::Equal: return OpCode::EqualLiteral;
  case OpCode::NotEqual: return OpCode::NotEqualLiteral;
  case OpCode::StrictEqual: return OpCode::StrictEqualLiteral;
  case OpCode::StrictNotEqual: return OpCode::StrictNotEqualLiteral;
  default: return OpCode::Push;
  }
}

// Joins a string literal with the word right after it: "5 3 +" is Push 5, Push 3, Add and becomes
// Push 5, AddLiteral 3. The left operand stays a push. Blocks are left out, because converting one
// runs its code.
void FuseLiterals(std::vector<TVornOp>& ops) {
  size_t out = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (i + 1 < ops.size() && ops[i].Code == OpCode::Push && ops[i].Value.Kind == vkString) {
      OpCode fused = FusedWithLiteral(ops[i + 1].Code);
      if (fused != OpCode::Push) {
        ops[i].Code = fused;
        ops[i].LiteralInt = PlainAsInt(ops[i].Value);
        ops[out++] = std::move(ops[i++]);
        continue;
      }
    }
    if (out != i) ops[out] = std::move(ops[i]);
    ++out;
  }
  ops.resize(out);
}

// Rests on the order of OpCode: GetLiteral stands just before AddLiteral and so falls outside the
// range.
bool IsLiteralWord(OpCode code) {
  return code >= OpCode::AddLiteral && code <= OpCode::StrictNotEqualLiteral;
}

bool UpdatesInPlace(OpCode code) {
  return code == OpCode::AddLiteral || code == OpCode::SubtractLiteral ||
         code == OpCode::MultiplyLiteral || code == OpCode::ConcatLiteral;
}

// Second pass: "name $" followed by a literal word, and then the assignment
// of that result to the same name.
void FuseVariables(std::vector<TVornOp>& ops) {
  size_t out = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (i + 1 < ops.size() && ops[i].Code == OpCode::GetLiteral && IsLiteralWord(ops[i + 1].Code)) {
      TVornOp fused;
      fused.Code = OpCode::VariableWithLiteral;
      fused.Word = ops[i + 1].Code;
      fused.Value = std::move(ops[i].Value);
      fused.Extra = std::move(ops[i + 1].Value);
      fused.LiteralInt = ops[i + 1].LiteralInt;
      // The name's earlier push is sought at out - 1, the last op written, since ops[i - 1] may
      // already have been moved away. In "i i $ 1 + =" the first pass leaves Push i, GetLiteral i,
      // AddLiteral 1, Set; here out and i are both 1, so UpdateVariable replaces ops[0] and i
      // skips past Set.
      bool update = out > 0 && i + 2 < ops.size() && ops[i + 2].Code == OpCode::Set &&
                    UpdatesInPlace(fused.Word) && ops[out - 1].Code == OpCode::Push &&
                    ops[out - 1].Value.Kind == vkString &&
                    ops[out - 1].Value.Text == fused.Value.Text;
      if (update) {
        fused.Code = OpCode::UpdateVariable;
        ops[out - 1] = std::move(fused);
        i += 2;
      } else {
        ops[out++] = std::move(fused);
        i += 1;
      }
      continue;
    }
    if (out != i) ops[out] = std::move(ops[i]);
    ++out;
  }
  ops.resize(out);
}

// Third pass: control words whose operands are literals and variables.
void FuseControl(std::vector<TVornOp>& ops) {
  // False past the end, so the patterns below can look ahead without bounds checks of their own.
  auto is = [&](size_t at, OpCode code) { return at < ops.size() && ops[at].Code == code; };
  size_t out = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    if (is(i, OpCode::GetLiteral) && is(i + 1, OpCode::Run)) {
      ops[i].Code = OpCode::RunVariable;
      ops[out++] = std::move(ops[i++]);
      continue;
    }
    // Only the integer of the condition survives: "code 1 if" becomes one IfLiteral with
    // LiteralInt 1. A block as condition has to run first, so it is not matched; the code itself
    // may be either kind.
    if (is(i, OpCode::Push) && is(i + 1, OpCode::Push) && ops[i + 1].Value.Kind == vkString &&
        is(i + 2, OpCode::If)) {
      ops[i].Code = OpCode::IfLiteral;
      ops[i].LiteralInt = PlainAsInt(ops[i + 1].Value);
      ops[out++] = std::move(ops[i]);
      i += 2;
      continue;
    }
    if (is(i, OpCode::Push) && is(i + 1, OpCode::VariableWithLiteral) && is(i + 2, OpCode::If)) {
      ops[i].Code = OpCode::IfVariable; // TEST and "if" stay after it
    } else if (is(i, OpCode::Push) && is(i + 1, OpCode::Push) &&
               is(i + 2, OpCode::VariableWithLiteral) && is(i + 3, OpCode::Choose)) {
      // Both pushes go into one head, so four ops become three and i steps over the second push.
      ops[i].Code = OpCode::ChooseVariable;
      ops[i].Extra = std::move(ops[i + 1].Value);
      ops[out++] = std::move(ops[i++]); // TEST and "?" stay after it
      continue;
    }
    if (out != i) ops[out] = std::move(ops[i]);
    ++out;
  }
  ops.resize(out);
}

bool IsPairWord(OpCode code) {
  return (code >= OpCode::Add && code <= OpCode::Divide) ||
         (code >= OpCode::Less && code <= OpCode::StrictNotEqual);
}

// Each of these pushes one value and takes nothing from the stack, so the name pushed before it is
// still right below when the assignment comes.
bool ProducesOneValue(OpCode code) {
  return code == OpCode::Push || code == OpCode::GetLiteral ||
         code == OpCode::VariableWithLiteral || code == OpCode::VariablePair;
}

// Fourth pass: assignment statements.
void FuseAssignments(std::vector<TVornOp>& ops) {
  auto is = [&](size_t at, OpCode code) { return at < ops.size() && ops[at].Code == code; };
  size_t out = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    // By now "x $ y $ +" is GetLiteral x, GetLiteral y, Add, since the first pass fused the names;
    // the three become one VariablePair with Word Add, Value x and Extra y.
    if (is(i, OpCode::GetLiteral) && is(i + 1, OpCode::GetLiteral) && i + 2 < ops.size() &&
        IsPairWord(ops[i + 2].Code)) {
      ops[i].Code = OpCode::VariablePair;
      ops[i].Word = ops[i + 2].Code;
      ops[i].Extra = std::move(ops[i + 1].Value);
      ops[out++] = std::move(ops[i]);
      i += 2;
      continue;
    }
    if (is(i, OpCode::Set) && is(i + 1, OpCode::Clear)) {
      ops[i].Code = OpCode::SetClear;
      ops[out++] = std::move(ops[i++]);
      continue;
    }
    if (out != i) ops[out] = std::move(ops[i]);
    ++out;
  }
  ops.resize(out);
  // Heads go on the name's own op; the ops after it stay as they are.
  for (size_t i = 0; i + 2 < ops.size(); ++i) {
    if (ops[i].Code == OpCode::Push && ops[i].Value.Kind == vkString &&
        ProducesOneValue(ops[i + 1].Code) && ops[i + 2].Code == OpCode::SetClear)
      ops[i].Code = OpCode::Assign;
  }
}

} // namespace

const std::vector<std::string_view>& Keywords() {
  static const std::vector<std::string_view> words = [] {
    std::vector<std::string_view> list;
    for (const Keyword& keyword : kKeywords)
      list.push_back(keyword.Word);
    return list;
  }();
  return words;
}

// Writes Code and Value only, so Word, Extra and LiteralInt keep what the op held before; Compile
// passes a fresh op each time.
void TokenToOp(const TVornScanner& scanner, const TVornScannedToken& token, const TVornText& owner,
               bool copyBlocks, TVornOp& op) {
  std::string_view bytes = scanner.Bytes(token);
  switch (token.Kind) {
  case tkWord: WordToOp(bytes, KeywordOp(bytes), op); return;
  case tkString:
    op.Code = OpCode::Push;
    if (token.HasEscapes) {
      std::string decoded;
      DecodeString(bytes, decoded);
      op.Value = TVornObject(vkString, TVornText(decoded));
    } else {
      op.Value = TVornObject(vkString, TVornText(bytes));
    }
    return;
  case tkBlock: {
    // A view lets nested blocks share one buffer and its brace index.
    op.Code = OpCode::Push;
    if (copyBlocks) {
      op.Value = TVornObject(vkBlock, TVornText(bytes));
    } else {
      // The offset means something only if the scanned bytes lie inside owner's buffer.
      size_t offset = static_cast<size_t>(bytes.data() - owner.data());
      op.Value = TVornObject(vkBlock, owner.Slice(offset, bytes.size()));
    }
    if (TextRep* rep = op.Value.Text.Rep()) rep->Flags |= TextRep::ZeroFree;
    return;
  }
  case tkError:
    op.Code = OpCode::TokenError;
    op.Value = TVornObject();
    return;
  }
}

TVornProgram* TVornProgram::Compile(const TVornText& owner, std::string_view code) {
  auto program = std::make_unique<TVornProgram>();
  TVornScanner scanner(code, &owner);
  TVornScannedToken token;
  for (;;) {
    scanner.Next(token);
    // Added before the check for the end, so the list is never empty and ops[0] below is valid.
    TVornOp& op = program->ops_.emplace_back();
    TokenToOp(scanner, token, owner, /*copyBlocks=*/true, op);
    if (op.Code == OpCode::Return || op.Code == OpCode::End || op.Code == OpCode::TokenError) break;
  }
  FuseLiterals(program->ops_);
  FuseVariables(program->ops_);
  FuseControl(program->ops_);
  FuseAssignments(program->ops_);
  program->ops_.shrink_to_fit();
  const std::vector<TVornOp>& ops = program->ops_;
  // Both pointers go into the vector's storage, so they must be taken after the passes and
  // shrink_to_fit, which may move it. Size 2 counts the op that ended compilation: "i $ 10 <" is
  // VariableWithLiteral and End.
  if (ops.size() == 2 && ops[0].Code == OpCode::VariableWithLiteral &&
      ops[0].Word != OpCode::ConcatLiteral)
    program->test_ = &ops[0];
  if (ops[0].Code == OpCode::UpdateVariable &&
      (ops.size() == 2 || (ops.size() == 3 && ops[1].Code == OpCode::Clear)))
    program->update_ = &ops[0];
  return program.release();
}

} // namespace vorn
