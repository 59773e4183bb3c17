// vornkit trace: runs a script by the plain token-by-token reading and
// writes a line for every token it runs to standard error.
#include "kit/cat.hpp"
#include "kit/commands.hpp"
#include "kit/lines.hpp"
#include "kit/script_input.hpp"
#include "kit/value_text.hpp"

#include "core/native_stack.hpp"
#include "core/runtime.hpp"
#include "engine/interpreter.hpp"
#include "engine/script_run.hpp"
#include "platform/platform.hpp"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <unistd.h>

namespace vorn::kit {

namespace {

// Values shown from the top of the stack, and bytes of each.
constexpr size_t kShownValues = 4;
constexpr size_t kValueBytes = 24;

// Turns each call of the runtime's token watch into one line of text, gathered in a buffer. The
// watch holds the tracer's own address, so the tracer must stay where it was made while the
// runtime points to it, and the script's bytes must outlive it.
class TTracer {
public:
  TTracer(std::string_view script, std::string name, uint64_t limit, size_t fromLine)
      : script_(script), name_(std::move(name)), lines_(script), left_(limit), fromLine_(fromLine) {
    watch_.Before = &TTracer::Before;
    watch_.Context = this;
  }
  const TVornTokenWatch& Watch() const { return watch_; }
  void Finish() { Flush(); }

private:
  // The watch takes a plain function and a context pointer, so this static function gets the
  // tracer back from the context.
  static void Before(void* context, const TVornInterpreter& interpreter, std::string_view text,
                     const char* at, TokenKind kind) {
    static_cast<TTracer*>(context)->Line(interpreter, text, at, kind);
  }

  void Line(const TVornInterpreter& interpreter, std::string_view text, const char* at,
            TokenKind kind) {
    // Once the limit is used up the run goes on unseen. A limit of 0 writes nothing at all, not
    // even the closing note, which comes only with the last counted line.
    if (left_ == 0) return;
    if (kind == tkWord && interpreter.Token.View().empty()) return; // the end of the text
    // A string's or a block's place is that of its quote or brace.
    if (kind == tkString || kind == tkBlock) --at;
    // The token may lie in a text apart from the script. The built-in < on pointers into different
    // arrays promises no order, while std::less does.
    std::less<const char*> before;
    const bool inScript = !script_.empty() && !before(at, script_.data()) &&
                          before(at, script_.data() + script_.size());
    std::string line;
    if (inScript) {
      TKitPlace place = lines_.PlaceOf(static_cast<size_t>(at - script_.data()));
      // Tokens are held back until one stands on the first wanted line or later. From then on all
      // are shown, also those of earlier lines that run again.
      if (!started_ && place.Line < fromLine_) return;
      line = name_ + ":" + std::to_string(place.Line) + ":" + std::to_string(place.Column);
    } else {
      // Code outside the script has no script line to compare, so it cannot start the trace, only
      // appear in one already begun.
      if (!started_) return;
      TKitLines code(text);
      TKitPlace place = code.PlaceOf(static_cast<size_t>(at - text.data()));
      // The place counts from the start of this text, so a cut of the text itself stands where the
      // script's name would.
      line = "(code " + ShowString(text, kValueBytes) + "):" + std::to_string(place.Line) + ":" +
             std::to_string(place.Column);
    }
    started_ = true;
    line += ": [" + std::to_string(interpreter.Runtime.Depth) + "] " + Token(interpreter, kind);
    line += "  " + ShowStack(interpreter.Stack, kShownValues, kValueBytes) + "\n";
    out_ += line;
    // With a limit of 2, the second line takes the count to 0 and the note follows it; the third
    // token returns at the top.
    if (--left_ == 0) out_ += name_ + ": the trace stops here (--limit); the run goes on\n";
    if (out_.size() >= kBufferBytes || interactive_) Flush();
  }

  static std::string Token(const TVornInterpreter& interpreter, TokenKind kind) {
    switch (kind) {
    case tkString: return ShowString(interpreter.Token.View(), kValueBytes);
    case tkBlock: return ShowBlock(interpreter.Token.View(), kValueBytes);
    case tkError: return "(a string ending in a backslash)";
    case tkWord: break;
    }
    return std::string(interpreter.Token.View());
  }

  // Emptying the buffer lets the last call from Finish write just what is still waiting.
  void Flush() {
    std::fwrite(out_.data(), 1, out_.size(), stderr);
    out_.clear();
  }

  static constexpr size_t kBufferBytes = 1 << 16;

  std::string_view script_;
  std::string name_;
  TKitLines lines_;
  uint64_t left_;
  size_t fromLine_;
  bool started_ = fromLine_ <= 1;
  // At a terminal every line goes at once, in step with the script's output.
  bool interactive_ = isatty(2) != 0;
  std::string out_;
  TVornTokenWatch watch_;
};

// The whole text must be digits: "12x" stops at the x and is refused, as are a sign, an empty text
// and a number too large for 64 bits.
std::optional<uint64_t> NumberOf(std::string_view text) {
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

} // namespace

int TraceCommand(const TKitArguments& arguments) {
  uint64_t limit = UINT64_MAX;
  uint64_t fromLine = 1;
  const TKitCommandLine line = SplitArguments(arguments);
  for (const TKitCommandLine::TOption& option : line.Options) {
    // Parsed before the name is known; an unknown option still ends in the last branch, whatever
    // its value.
    std::optional<uint64_t> value = NumberOf(option.Value);
    if (option.Name == "--limit" && value)
      limit = *value;
    else if (option.Name == "--from" && value)
      fromLine = *value;
    else if (option.Name == "--limit" || option.Name == "--from")
      return UsageError("trace", Cat(option.Name, " takes a number"));
    else
      return UsageError("trace", Cat("no option ", option.Name));
  }
  if (line.Operands.empty()) return UsageError("trace", "no script to trace");
  if (line.Operands.size() > 1) return UsageError("trace", "one script at a time");
  const std::string_view path = line.Operands.front();

  platform::PrepareHostProcess();
  TVornRuntime runtime;
  // The plain reading runs every token of every run as a token, so each
  // one is seen where it is read.
  runtime.Reading = TVornReading::Reference;
  std::optional<TVornText> script = LoadScript(runtime, path);
  if (!script) {
    runtime.Output.Flush();
    return 1;
  }
  TTracer tracer(script->View(), ScriptName(path), limit, fromLine);
  // The runtime keeps a pointer into the tracer, so it is cleared as soon as the run is over.
  runtime.TokenWatch = &tracer.Watch();
  int32_t status = 0;
  RunWithNativeStack(runtime, [&] { status = RunScript(runtime, *script); });
  runtime.TokenWatch = nullptr;
  tracer.Finish();
  runtime.Output.Flush();
  return status;
}

} // namespace vorn::kit
