// The plain token-by-token reading.
#include "engine/interpreter.hpp"

#include "core/host_words.hpp"
#include "core/messages.hpp"
#include "words/host_call.hpp"
#include "words/stack_words.hpp"

#include <new>
#include <string>

namespace vorn {

TVornObject TVornInterpreter::Execute(TVornText source) {
  text_ = std::move(source);
  Source = CutAtZero(text_.View());
  try {
    Loop();
    return Top();
  } catch (const std::bad_alloc&) {
    Runtime.StopForMemory();
  }
  return Stack.empty() ? TVornObject() : std::move(Stack.back());
}

void TVornInterpreter::Loop() {
  for (;;) {
    if (Runtime.Stopping()) return;
#ifdef VORN_FUZZING
    if (Runtime.StepBudget == 0) {
      Runtime.Stop();
      return;
    }
    --Runtime.StepBudget;
#endif
    if (!Step(NextToken())) return;
  }
}

// Runs one token; false when the run ends.
bool TVornInterpreter::Step(TokenKind kind) {
  if (const TVornTokenWatch* watch = Runtime.TokenWatch) [[unlikely]]
    watch->Before(watch->Context, *this, text_.View(), tokenAt_, kind);
  switch (kind) {
  case tkError:
    Runtime.ReportError(TVornMessage::TokenError, Token.View());
    Runtime.ReportSite(text_.View(), tokenAt_);
    return false;
  case tkString: Push(TVornObject(vkString, Token)); return true;
  case tkBlock: Push(TVornObject(vkBlock, Token)); return true;
  case tkWord: break;
  }
  TVornWord word = KeywordOf(Token.View());
  if ((Runtime.WithheldWords >> static_cast<unsigned>(word)) & 1) word = TVornWord::None;
  switch (word) {
  case TVornWord::None: return PlainWord();
  case TVornWord::Clear: Stack.clear(); return true;
  case TVornWord::Return:
  case TVornWord::End: return false;
  default: break;
  }
  if (InfoOf(word).Role == TVornRole::Control) return ControlWord(word);
  if (RunValueWord(word, *this, Runtime)) return true;
  Runtime.ReportSite(text_.View(), tokenAt_);
  return false;
}

// A word that is no keyword: a host's word when the host defined one of
// that name, else pushed as a string.
bool TVornInterpreter::PlainWord() {
  int32_t host = Runtime.HostWords ? Runtime.HostWords->Find(Token.View()) : -1;
  if (host < 0) {
    Push(TVornObject(vkString, Token));
    return true;
  }
  if (RunHostWord(Runtime, static_cast<size_t>(host), *this)) return true;
  Runtime.ReportSite(text_.View(), tokenAt_);
  return false;
}

bool TVornInterpreter::ControlWord(TVornWord word) {
  switch (word) {
  case TVornWord::Run: {
    TVornObject code = Pop();
    Push(ExecuteNested(Runtime, code.AsSource()));
    return true;
  }
  case TVornWord::If: {
    TVornObject condition = Pop();
    TVornObject body = Pop();
    if (condition.AsInt(Runtime) != 0) ExecuteNested(Runtime, body.AsSource());
    return true;
  }
  case TVornWord::While: {
    TVornObject condition = Pop();
    TVornObject body = Pop();
    TVornText test = condition.AsSource();
    TVornText pass = body.AsSource();
    while (ExecuteNested(Runtime, test).AsInt(Runtime) != 0)
      ExecuteNested(Runtime, pass);
    return true;
  }
  case TVornWord::Choose: {
    TVornObject condition = Pop();
    TVornObject whenFalse = Pop();
    TVornObject whenTrue = Pop();
    const TVornObject& chosen = condition.AsInt(Runtime) != 0 ? whenTrue : whenFalse;
    Push(ExecuteNested(Runtime, chosen.AsSource()));
    return true;
  }
  default: return true;
  }
}

TokenKind TVornInterpreter::NextToken() {
  // A zero byte ends the text; an error leaves Source exactly as it was.
  TVornScanner scanner(CutAtZero(Source));
  TVornScannedToken token;
  TokenKind kind = scanner.Next(token);
  tokenAt_ = Source.data() + token.Begin;
  switch (kind) {
  case tkError: {
    // The error is at the token, after the blanks before it.
    std::string_view rest = Source;
    while (!rest.empty() && static_cast<unsigned char>(rest.front()) - 1u < 32u)
      rest.remove_prefix(1);
    tokenAt_ = rest.data();
    Token = TVornText(kUnterminatedEscape);
    return kind;
  }
  case tkString: {
    std::string decoded;
    DecodeString(scanner.Bytes(token), decoded);
    Token = TVornText(decoded);
    break;
  }
  case tkBlock:
    // A view of the text, as the compiler makes it: a host told where an
    // error in the block took place learns the same place from both.
    Token = BlockToken(scanner.Bytes(token));
    break;
  default: Token = TVornText(scanner.Bytes(token)); break;
  }
  Source = scanner.Rest();
  return kind;
}

TVornText TVornInterpreter::BlockToken(std::string_view bytes) const {
  if (!text_.Rep()) return TVornText(bytes);
  return text_.Slice(static_cast<size_t>(bytes.data() - text_.data()), bytes.size());
}

TVornObject ExecuteNested(TVornRuntime& runtime, const TVornText& text) {
  if (!runtime.CanStartRun()) {
    runtime.RefuseRun(); // says nothing when the runtime already stops
    return TVornObject();
  }
  ++runtime.Depth;
  TVornObject result;
  {
    TVornInterpreter nested(runtime);
    result = nested.Execute(text);
  }
  --runtime.Depth;
  return result;
}

} // namespace vorn
