// vorn embedding API: run vorn scripts inside a C++ program.
//
// This is the only header an embedder needs; it compiles as C++17 or later.
// Link the `vorn::vorn` target of the CMake package (find_package(vorn)) or
// use `pkg-config --cflags --libs vorn`.
//
//   std::string text;
//   vorn::Runtime runtime([&](std::string_view bytes) { text.append(bytes); });
//   runtime.SetVariable("n", 20);
//   int32_t status = runtime.RunText("n $ 2 * println n $ 1 +");
//   // text == "40\r\n", status == 21
//
// A runtime holds what the scripts it runs share: the variable table and the
// output stream. Every RunText, RunFile and Evaluate on the same runtime sees
// the variables earlier runs left behind.
//
// Output: everything a script writes, error messages included, arrives in
// order, with every line feed already sent as a carriage return followed by a
// line feed ("a\n" println arrives as "a\r\n\r\n"). Output is buffered and
// handed over in chunks of any size, at the latest when the run returns.
//
// Threads: a run needs a native stack far larger than a usual thread has,
// because every nested block is a nested call. Each run therefore takes place
// on a helper thread with a large stack while the calling thread waits; the
// output callback is called on that helper thread. Use one runtime from one
// thread at a time, and never call back into a runtime from its own output
// callback. Separate runtimes are independent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorn {

// What a value is. The numbers are the language's own kind tags.
enum class Kind : int32_t { Null = 0, Int = 1, Float = 2, String = 3, Block = 4 };

// One value of the language, held by the embedder as plain data.
//
// The conversions follow the language's rules and never fail: text that is no
// number gives 0, the default value gives 0, 0.0 and "nullpo", floating
// numbers are written with six significant digits. A block is code, and the
// language converts it by running it; a Value never runs anything, so a block
// gives 0, 0.0 and its own source text here. Runtime::Evaluate runs it.
class Value {
public:
  // The default value, which stands for nothing.
  Value() noexcept = default;
  Value(int32_t value) noexcept;
  // Floating numbers are single precision in the language: the value is
  // rounded once, as the language rounds every floating result.
  Value(double value) noexcept;
  Value(std::string text) noexcept;
  Value(std::string_view text);
  // A null pointer gives the empty string.
  Value(const char* text);
  // A code block with the given source: the text between its braces.
  static Value Block(std::string_view source);

  Kind GetKind() const noexcept { return kind_; }
  bool IsNull() const noexcept { return kind_ == Kind::Null; }

  int32_t AsInt() const noexcept;
  double AsFloat() const noexcept;
  std::string AsString() const;
  // The bytes of a string or the source of a block; empty for other kinds.
  const std::string& Text() const noexcept { return text_; }

  // Same kind and same payload (floating numbers compare as numbers).
  friend bool operator==(const Value& a, const Value& b) noexcept {
    return a.kind_ == b.kind_ && a.int_ == b.int_ && a.float_ == b.float_ && a.text_ == b.text_;
  }
  friend bool operator!=(const Value& a, const Value& b) noexcept { return !(a == b); }

private:
  Kind kind_ = Kind::Null;
  int32_t int_ = 0;
  double float_ = 0.0;
  std::string text_;
};

class Runtime {
public:
  // Receives output bytes (line feeds already sent as CR LF). If it throws,
  // the rest of the runtime's output is dropped, the run goes on to its end,
  // and the exception comes out of the RunText, RunFile or Evaluate call.
  using OutputCallback = std::function<void(std::string_view bytes)>;

  // Output goes to standard output: file descriptor 1, written directly, not
  // through std::cout. Flush std::cout before a run if both are in use.
  Runtime();
  // Output goes to `out`, which must outlive the runtime. A stream that
  // fails makes the rest of the runtime's output be dropped.
  explicit Runtime(std::ostream& out);
  // An empty callback discards the output.
  explicit Runtime(OutputCallback output);
  ~Runtime();
  // A runtime moved from may only be destroyed or assigned to.
  Runtime(Runtime&& other) noexcept;
  Runtime& operator=(Runtime&& other) noexcept;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs a script and returns its status: the integer conversion of the value
  // it leaves on top of its stack (a block left there is run once more for
  // it, as the vorn program does for its exit status). The text is read as
  // a script file is: carriage returns are dropped, a byte 26 ends it, and a
  // zero byte ends it for the tokenizer. Errors in the script are reported
  // in its output; they never throw.
  int32_t RunText(std::string_view script);
  // Runs a script file the same way; nothing when it cannot be opened (no
  // message is written and nothing runs).
  std::optional<int32_t> RunFile(const std::filesystem::path& path);

  // The value the last RunText or RunFile left on top of its stack (the
  // default value for an empty stack, or before any run). A block stays a
  // block here.
  const Value& Result() const noexcept;

  // Runs a block value, and the block it returns, and so on, until the result
  // is something else, which is returned; other values are returned as they
  // are. Converting that result gives what a script's conversion of the block
  // would give. Output and variable changes happen as in any run.
  Value Evaluate(const Value& value);

  // A copy of a variable's value; the default value for a name never set.
  Value GetVariable(std::string_view name) const;
  // Sets a variable, as the word "=" does. Integers, floating numbers and
  // strings convert to a Value implicitly: SetVariable("n", 5).
  void SetVariable(std::string_view name, const Value& value);

  // True once a script nested too deep or ran out of memory (its output says
  // which). The runtime stays stopped: later runs do nothing and give the
  // default value. Make a new runtime to go on.
  bool Stopped() const noexcept;

private:
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace vorn
