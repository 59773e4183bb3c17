// vorn embedding API: run vorn scripts inside a C++ program.
//
// This is the only header an embedder needs; it compiles as C++17 or later.
// Link the `vorn::vorn` target of the CMake package (find_package(vorn)) or
// use `pkg-config --cflags --libs vorn`. docs/embedding.md is the guide.
//
//   std::string text;
//   vorn::Runtime runtime([&](std::string_view bytes) { text.append(bytes); });
//   runtime.SetVariable("n", 20);
//   int32_t status = runtime.RunText("n $ 2 * println n $ 1 +");
//   // text == "40\r\n", status == 21
//
// A runtime holds what the scripts it runs share: the variable table, the
// output stream and the words the host defined. Every run on the same
// runtime sees the variables earlier runs left behind.
//
// Output: everything a script writes, error messages included, arrives in
// order, with every line feed sent as a carriage return followed by a line
// feed ("a\n" println arrives as "a\r\n\r\n") unless the host asks for plain
// line feeds. Output is buffered and handed over in chunks of any size, at
// the latest when the run returns (or at Flush).
//
// Threads: a run takes place on the thread that asks for it, and so do the
// output callback, the error sink and every host word it calls. A nested
// block may be a nested native call: a run that nests deeper than the
// calling thread's stack allows goes on, in place, on a side stack the
// runtime keeps. Use a runtime from one thread at a time (a second thread
// that calls in while a run goes on gets std::logic_error); Interrupt is the
// one call any thread may make at any time. Code that runs inside a run (a
// host word, the output callback) may call the runtime again: that is a
// nested run, counted against the nesting bound. Separate runtimes are
// independent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "vorn/word_frame.hpp"

// The version of this header. LibraryVersion() gives the version of the
// library actually linked.
#define VORN_VERSION_MAJOR 0
#define VORN_VERSION_MINOR 1
#define VORN_VERSION_PATCH 0

// The shared library exports only what is marked so.
#if defined(_WIN32)
#define VORN_API
#elif defined(__GNUC__)
#define VORN_API __attribute__((visibility("default")))
#else
#define VORN_API
#endif

namespace vorn {

struct Version {
  int Major;
  int Minor;
  int Patch;
};
VORN_API Version LibraryVersion() noexcept;
// "major.minor.patch"
VORN_API const char* LibraryVersionText() noexcept;

// What a value is. The numbers are the language's own kind tags.
enum class Kind : int32_t { Null = 0, Int = 1, Float = 2, String = 3, Block = 4 };

// A type of host object (see Value::Object): its objects' conversions, each
// given the object's pointer. Where the language converts a value (the
// arithmetic, comparison and conversion words, ".", conditions, names, "!"
// for its text), an object converts through these; a conversion left null
// converts as the default value does (0, 0.0, "nullpo"). They must not
// throw (what one throws is taken for the default value's conversion) nor
// run code of the runtime whose script is converting (such a call throws
// std::logic_error). The type's address is its tag: define each type once,
// as an object that outlives every value of it.
struct ObjectType {
  const char* Name = "";
  int32_t (*AsInt)(const void* object) = nullptr;
  double (*AsFloat)(const void* object) = nullptr;
  std::string (*AsString)(const void* object) = nullptr;
};

namespace detail {
// The library's box around a host object, shared by every value holding
// it.
struct ObjectBox;
VORN_API void RetainObject(ObjectBox* box) noexcept;
VORN_API void ReleaseObject(ObjectBox* box) noexcept;
} // namespace detail

namespace detail {
// Character types hold text in C++, not numbers: they convert to no Value,
// so that 'a' is never quietly the integer 97. (signed char and unsigned
// char, int8_t and uint8_t, are small integers and convert as integers.)
template <class T>
inline constexpr bool kIsCharacter = std::is_same_v<T, char> || std::is_same_v<T, wchar_t> ||
                                     std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>
#if defined(__cpp_char8_t)
                                     || std::is_same_v<T, char8_t>
#endif
    ;
template <class T> inline constexpr bool kIsInteger = std::is_integral_v<T> && !kIsCharacter<T>;

// The language's integers have 32 bits: an integer outside them is refused
// with std::out_of_range, never wrapped (a count or a size that quietly
// wrapped would be a wrong number). bool gives 0 or 1.
template <class Integer> int32_t CheckedInt(Integer value) {
  if constexpr (std::is_same_v<Integer, bool>) {
    return value ? 1 : 0;
  } else {
    using Limits = std::numeric_limits<int32_t>;
    if constexpr (std::is_signed_v<Integer>) {
      if (static_cast<long long>(value) < Limits::min() ||
          static_cast<long long>(value) > Limits::max())
        throw std::out_of_range("integer outside 32 bits");
    } else {
      if (static_cast<unsigned long long>(value) > static_cast<unsigned long long>(Limits::max()))
        throw std::out_of_range("integer outside 32 bits");
    }
    return static_cast<int32_t>(value);
  }
}
} // namespace detail

// One value of the language, held by the embedder as plain data.
//
// The conversions follow the language's rules and never fail: text that is no
// number gives 0, the default value gives 0, 0.0 and "nullpo", floating
// numbers are written with six significant digits. A block is code, and the
// language converts it by running it; a Value never runs anything, so a block
// gives 0, 0.0 and its own source text here. Runtime::Evaluate runs it. A
// host object converts through its type.
class VORN_API Value {
public:
  // The default value, which stands for nothing.
  Value() noexcept = default;
  // Integers of every type. The language's integers have 32 bits: a value
  // outside [-2147483648, 2147483647] is refused with std::out_of_range
  // (never wrapped: a count or a size that quietly wrapped would be a wrong
  // number). bool gives 0 or 1. Character types are refused at compile time.
  template <class Integer, std::enable_if_t<detail::kIsInteger<Integer>, int> = 0>
  Value(Integer value) : kind_(Kind::Int), int_(detail::CheckedInt(value)) {}
  template <class Character, std::enable_if_t<detail::kIsCharacter<Character>, int> = 0>
  Value(Character) = delete;
  // Floating numbers are single precision in the language: the value is
  // rounded once, as the language rounds every floating result.
  Value(double value) noexcept;
  Value(float value) noexcept : Value(static_cast<double>(value)) {}
  Value(long double value) noexcept : Value(static_cast<double>(value)) {}
  Value(std::string text) noexcept;
  Value(std::string_view text);
  // A null pointer gives the default value (nothing), not a string.
  Value(const char* text);
  Value(std::nullptr_t) = delete;
  // A code block with the given source: the text between its braces.
  static Value Block(std::string_view source);
  // A host object: `pointer`, of `type`, which `destroy` (if not null) is
  // given once the last value holding it goes, on whatever thread drops it
  // last. Scripts store, pass and give back such a value as any other, and
  // cannot make one. Its kind is the default value's (Kind::Null) for every
  // word that asks a kind; where a word converts it, it converts through
  // `type`. If the box cannot be made, `destroy` is given the pointer and
  // std::bad_alloc thrown.
  static Value Object(const ObjectType& type, void* pointer, void (*destroy)(void*));
  // The same for an object the value owns, deleted with the last value.
  template <class T> static Value Object(const ObjectType& type, std::unique_ptr<T> object) {
    return Object(type, object.release(), [](void* pointer) { delete static_cast<T*>(pointer); });
  }

  Kind GetKind() const noexcept { return kind_; }
  // The default value, which stands for nothing (a host object is
  // something).
  bool IsNull() const noexcept { return kind_ == Kind::Null && !object_; }
  bool IsObject() const noexcept { return object_ != nullptr; }
  // A host object's type, or null for any other value.
  const ObjectType* GetObjectType() const noexcept;
  // A host object's pointer when it is of `type`, else null (whatever it
  // is): a host word cannot mistake one type of object for another.
  void* ObjectOf(const ObjectType& type) const noexcept;
  template <class T> T* ObjectOf(const ObjectType& type) const noexcept {
    return static_cast<T*>(ObjectOf(type));
  }

  Value(const Value& other)
      : kind_(other.kind_), int_(other.int_), float_(other.float_), text_(other.text_),
        object_(other.object_) {
    if (object_) detail::RetainObject(object_);
  }
  Value(Value&& other) noexcept
      : kind_(other.kind_), int_(other.int_), float_(other.float_), text_(std::move(other.text_)),
        object_(other.object_) {
    other.object_ = nullptr;
  }
  Value& operator=(const Value& other) {
    if (this != &other) *this = Value(other);
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    kind_ = other.kind_;
    int_ = other.int_;
    float_ = other.float_;
    text_ = std::move(other.text_);
    std::swap(object_, other.object_);
    return *this;
  }
  ~Value() {
    if (object_) detail::ReleaseObject(object_);
  }

  int32_t AsInt() const noexcept;
  double AsFloat() const noexcept;
  std::string AsString() const;
  // The bytes of a string or the source of a block; empty for other kinds.
  const std::string& Text() const noexcept { return text_; }

  // Same kind and same payload (floating numbers compare as numbers); host
  // objects are equal when they are the same object.
  friend bool operator==(const Value& a, const Value& b) noexcept {
    return a.kind_ == b.kind_ && a.int_ == b.int_ && a.float_ == b.float_ && a.text_ == b.text_ &&
           a.object_ == b.object_;
  }
  friend bool operator!=(const Value& a, const Value& b) noexcept { return !(a == b); }

private:
  friend struct ValueAccess;
  Kind kind_ = Kind::Null;
  int32_t int_ = 0;
  double float_ = 0.0;
  std::string text_;
  detail::ObjectBox* object_ = nullptr; // a host object's, with kind Null
};

// What ended a run.
enum class Ending : int32_t {
  Finished,       // it ran to its end (or to "return")
  TokenError,     // a string literal that cannot be completed ended it
  DivideByZero,   // an integer division by zero ended it
  HostError,      // a host word ended it with its own error
  NestingTooDeep, // nesting past the bound stopped the runtime
  OutOfMemory,    // memory (or the runtime's memory cap) ran out: stopped
  Interrupted,    // Interrupt() stopped the runtime
  BudgetSpent,    // the run allowance of SetRunBudget was used up: stopped
  NotDefined,     // CallVariable of a name that holds nothing: nothing ran
};
// "Finished", "TokenError", ... as spelled above.
VORN_API const char* EndingName(Ending ending) noexcept;

// Where an error took place.
struct Location {
  bool Known = false;
  // In the script the host ran (RunText, RunFile, Run): its name; in the
  // script of a run that a host word asked for: the name that run was given
  // (its first bytes in Code); otherwise "block" for code of another text (a
  // block value, a string run as code, a string built while the script ran),
  // whose first bytes are in Code.
  std::string Text;
  std::string Code;
  // Bytes from the start of that text as it was read (a script's carriage
  // returns are dropped when it is read), and the 1-based line and column
  // (in bytes) there.
  size_t Offset = 0;
  size_t Line = 0;
  size_t Column = 0;
};

// One error message a run wrote.
struct Error {
  Ending Kind = Ending::Finished;
  // The message line as written, without its line feed:
  // "MathError: Devide by zero", "HostError: open: no such file", ...
  std::string Message;
  Location Where;
  // The runs that led to it, innermost first, each placed where its code
  // was written: the blocks around Where, every block or text run by "!",
  // "if", "?" or "while" (and the blocks around it there), and the scripts
  // that host words ran. At most 16; a run nested inside a word (a block
  // operand it converts) shows only through the runs it starts itself.
  std::vector<Location> Chain;
};

// What a run did, apart from its output.
struct RunResult {
  // What ended the run the host asked for. A run nested inside it that ended
  // by an error is not what ended it (the error is in Errors); a stop ends
  // every run.
  Ending Ended = Ending::Finished;
  // The message and place of what ended it (empty for Finished).
  Error Reason;
  // The exit status as the vorn program gives it (RunText's return value;
  // for calls of blocks, the integer conversion of Result without running
  // anything more).
  int32_t Status = 0;
  // The value left on top of the run's stack (the default value when none).
  Value Result;
  // Every error message the run wrote, its nested runs' included, in order:
  // the first 64 of them; ErrorCount counts them all.
  std::vector<Error> Errors;
  size_t ErrorCount = 0;

  bool Finished() const noexcept { return Ended == Ending::Finished; }
};

class Runtime;

// What a host word sees of the run that calls it: its own operands and
// room for its own results, nothing else of the run's stack.
class VORN_API WordCall {
public:
  // Operands are taken as the built-in words take them: from the top, the
  // right (last pushed) operand first. Past the word's operand count, the
  // default value, as popping an empty stack gives it.
  Value Pop();
  // The language's conversions. A block operand runs (a nested run on this
  // thread) and its result is converted, as the built-in words do it.
  int32_t PopInt();
  double PopFloat();
  std::string PopString();
  // Results, in the order they go on the stack; results not pushed are the
  // default value. Pushing more than the word's result count throws
  // std::logic_error.
  void Push(const Value& value);
  // The same for one kind of value, without making a Value first: a float
  // is rounded to single precision as Value(double) rounds it.
  void PushInt(int32_t value);
  void PushFloat(double value);
  void PushString(std::string_view value);
  // Ends the innermost run once the word returns, with the message line
  // "HostError: <word>: <message>" and Ending::HostError reported to the
  // host. Results are not pushed then. Throwing any std::exception from the
  // word does the same with its what().
  void Fail(std::string message);
  // The runtime, for nested runs, variables and output.
  Runtime& GetRuntime() noexcept { return runtime_; }
  // The word's name.
  std::string_view Name() const noexcept;

private:
  friend class Runtime;
  WordCall(Runtime& runtime, void* call) noexcept : runtime_(runtime), call_(call) {}
  Runtime& runtime_;
  void* call_;
};

namespace detail {

// The parameters and result of a typed word's function (see
// Runtime::DefineWord), from its call operator or its function type.
template <class Result, class... Operands> struct WordShape {
  using Return = Result;
  static constexpr size_t Count = sizeof...(Operands);
};
template <class Function> struct ShapeOf : ShapeOf<decltype(&Function::operator())> {};
template <class R, class... A> struct ShapeOf<R (*)(A...)> : WordShape<R, A...> {};
template <class R, class... A> struct ShapeOf<R (*)(A...) noexcept> : WordShape<R, A...> {};
template <class C, class R, class... A> struct ShapeOf<R (C::*)(A...)> : WordShape<R, A...> {};
template <class C, class R, class... A>
struct ShapeOf<R (C::*)(A...) noexcept> : WordShape<R, A...> {};
template <class C, class R, class... A>
struct ShapeOf<R (C::*)(A...) const> : WordShape<R, A...> {};
template <class C, class R, class... A>
struct ShapeOf<R (C::*)(A...) const noexcept> : WordShape<R, A...> {};

template <class T> using Bare = std::remove_cv_t<std::remove_reference_t<T>>;
template <class T>
inline constexpr bool kIsText =
    std::is_same_v<Bare<T>, std::string_view> || std::is_same_v<Bare<T>, std::string>;

// An operand is taken by value or by const reference: a signed integer of
// 32 bits or more, a double, or a text.
template <class T> constexpr WordSlot OperandSlot() {
  using U = Bare<T>;
  if constexpr (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>)
    return WordSlot::None;
  else if constexpr (std::is_same_v<U, double>)
    return WordSlot::Float;
  else if constexpr (kIsText<U>)
    return WordSlot::Text;
  else if constexpr (kIsInteger<U> && !std::is_same_v<U, bool> && std::is_signed_v<U> &&
                     sizeof(U) >= sizeof(int32_t))
    return WordSlot::Int;
  else
    return WordSlot::None;
}

// The result is nothing (void), an integer or bool, a floating number or a
// text.
template <class R>
constexpr bool kIsWordResult =
    std::is_void_v<R> || kIsInteger<Bare<R>> || std::is_floating_point_v<Bare<R>> || kIsText<R>;
template <class R> constexpr WordSlot ResultSlot() {
  if constexpr (std::is_void_v<R>)
    return WordSlot::None;
  else if constexpr (kIsInteger<Bare<R>>)
    return WordSlot::Int;
  else if constexpr (std::is_floating_point_v<Bare<R>>)
    return WordSlot::Float;
  else
    return WordSlot::Text;
}

// By value: a parameter taken by const reference binds to it.
template <class T> Bare<T> OperandAs(const WordValue& value) {
  using U = Bare<T>;
  if constexpr (std::is_same_v<U, double>)
    return value.Float;
  else if constexpr (kIsText<U>)
    return U(value.Text.Data, value.Text.Size);
  else
    return static_cast<U>(value.Int);
}

template <class R> void SetResult(WordFrame& frame, R&& result) {
  using U = Bare<R>;
  if constexpr (kIsInteger<U>) {
    frame.Result.Int = CheckedInt(result);
  } else if constexpr (std::is_floating_point_v<U>) {
    frame.Result.Float = static_cast<double>(result);
  } else {
    const std::string_view text(result);
    frame.SetText(frame, text.data(), text.size());
  }
}

// The code made for each typed word: its signature, and the function the
// library calls with the frame.
template <class Function, class Shape, class Indices> struct TypedWord;
template <class Function, class R, class... A, size_t... I>
struct TypedWord<Function, WordShape<R, A...>, std::index_sequence<I...>> {
  static constexpr bool kTakesInts = sizeof...(A) <= 2 &&
                                     ((OperandSlot<A>() == WordSlot::Int) && ...) &&
                                     (std::is_void_v<R> || kIsInteger<Bare<R>>);
  static int32_t InvokeInts(void* function, int32_t left, int32_t right) {
    const int32_t operands[2] = {left, right};
    (void)operands;
    if constexpr (!kTakesInts) {
      (void)function;
      return 0;
    } else if constexpr (std::is_void_v<R>) {
      (*static_cast<Function*>(function))(static_cast<Bare<A>>(operands[I])...);
      return 0;
    } else {
      return CheckedInt((*static_cast<Function*>(function))(static_cast<Bare<A>>(operands[I])...));
    }
  }
  static constexpr WordSignature Signature = {static_cast<uint8_t>(sizeof...(A)),
                                              {OperandSlot<A>()...},
                                              ResultSlot<R>(),
                                              kTakesInts ? &InvokeInts : nullptr};
  static void Invoke(void* function, WordFrame& frame) {
    Function& call = *static_cast<Function*>(function);
    if constexpr (std::is_void_v<R>)
      call(OperandAs<A>(frame.Operands[I])...);
    else
      SetResult(frame, call(OperandAs<A>(frame.Operands[I])...));
  }
  static void Destroy(void* function) noexcept { delete static_cast<Function*>(function); }
};

template <class R, class... A> constexpr bool IsTypedWord(WordShape<R, A...>) {
  return sizeof...(A) <= kMaxWordOperands && kIsWordResult<R> &&
         ((OperandSlot<A>() != WordSlot::None) && ...);
}

} // namespace detail

class VORN_API Runtime {
public:
  // Receives output bytes. If it throws, the rest of that run's output is
  // dropped, the run goes on to its end, and the exception comes out of the
  // call that ran it; later runs are heard again.
  using OutputCallback = std::function<void(std::string_view bytes)>;
  // A host word's function; see WordCall.
  using Word = std::function<void(WordCall& call)>;

  // Output goes to standard output: file descriptor 1, written directly, not
  // through std::cout. Flush std::cout before a run if both are in use.
  Runtime();
  // Output goes to `out`, which must outlive the runtime. A stream that
  // fails makes the rest of that run's output be dropped.
  explicit Runtime(std::ostream& out);
  // An empty callback discards the output.
  explicit Runtime(OutputCallback output);
  ~Runtime();
  // A runtime moved from may only be destroyed or assigned to.
  Runtime(Runtime&& other) noexcept;
  Runtime& operator=(Runtime&& other) noexcept;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // --- Running scripts ---

  // Runs a script and says what it did. The text is read as a script file
  // is: carriage returns are dropped, a byte 26 ends it, and a zero byte
  // ends it for the tokenizer. `name` names it in error locations. Errors in
  // the script are written to its output and reported here; they never
  // throw.
  RunResult Run(std::string_view script, std::string_view name = "script");
  // The same, giving only the status: the integer conversion of the value
  // the script leaves on top of its stack (a block left there is run once
  // more for it, as the vorn program does for its exit status).
  int32_t RunText(std::string_view script);
  // Runs a script file the same way (named by its path); nothing when it
  // cannot be opened (no message is written and nothing runs).
  std::optional<int32_t> RunFile(const std::filesystem::path& path);

  // What the last run asked for by the host (Run, RunText, RunFile,
  // Evaluate, Call) did. Runs nested in host code do not change it.
  const RunResult& LastRun() const noexcept;
  // The value the last RunText, RunFile or Run left on top of its stack (the
  // default value for an empty stack, or before any run). A block stays a
  // block here.
  const Value& Result() const noexcept;

  // Runs a block value, and the block it returns, and so on, until the result
  // is something else, which is returned; other values are returned as they
  // are. Converting that result gives what a script's conversion of the block
  // would give. Output and variable changes happen as in any run.
  Value Evaluate(const Value& value);

  // Runs code as "!" runs it (a block's source, or any other value's text)
  // with `arguments` on the new run's stack, first argument lowest, and
  // returns what it did; its result is the top of its stack, a block
  // included.
  RunResult Call(const Value& code, std::initializer_list<Value> arguments = {});
  RunResult Call(const Value& code, const std::vector<Value>& arguments);
  // Calls the value of a variable the same way. A variable that holds
  // nothing (never set, or the default value) is an error the host sees:
  // Ending::NotDefined, with the message "NameError: <name> is not
  // defined" in Reason (nothing runs and nothing is written). The code
  // stored in the variable is compiled once, however long, and kept while
  // the variable holds it.
  RunResult CallVariable(std::string_view name, std::initializer_list<Value> arguments = {});
  RunResult CallVariable(std::string_view name, const std::vector<Value>& arguments);

  // --- Variables ---

  // A copy of a variable's value; the default value for a name never set.
  Value GetVariable(std::string_view name) const;
  // Sets a variable, as the word "=" does. Integers, floating numbers and
  // strings convert to a Value implicitly: SetVariable("n", 5).
  void SetVariable(std::string_view name, const Value& value);
  // Whether a variable holds something. The default value stands for
  // nothing: a name never set holds it, and so does one set to it (by the
  // host or a script, or deleted); a script tells them apart no more.
  bool HasVariable(std::string_view name) const;
  // The names of the variables that hold something, in name order (bytes
  // compared as unsigned, a name before every longer one it begins).
  std::vector<std::string> VariableNames() const;
  // Makes a variable hold nothing, as if it had never been set; whether it
  // held something.
  bool DeleteVariable(std::string_view name);

  // --- Sandboxing ---

  // Withholds built-in words from this runtime's scripts: each of `words`,
  // a keyword of the language, is from then on a word like any other, which
  // scripts push as a string, or a word the host defines by that name
  // (DefineWord takes it then). Withhold({"print", "println"}) leaves
  // scripts no way to write. Code compiled before is compiled again. The
  // empty word, which ends a text, and any word that is no keyword give
  // std::invalid_argument, and nothing is withheld. Between runs.
  void Withhold(std::initializer_list<std::string_view> words);
  // Gives every withheld word back: it reads as its keyword again, before
  // any host word of its name.
  void WithholdNone();

  // --- Host words ---

  // Defines a word that scripts call by name: `function` takes `operands`
  // values off the stack and pushes `results` values (each at most 8), a
  // fixed effect as every built-in word has. The name must be one word of
  // the language (no blanks, not starting with '"' or '{') and none of its
  // keywords; otherwise std::invalid_argument. Defining a name again
  // replaces its function; code compiled before relies on the word's effect
  // on the stack, so the counts must stay as they were (std::invalid_argument
  // otherwise). Code compiled before a name is defined (a block that already
  // ran) keeps reading that name as a string.
  void DefineWord(std::string_view name, int operands, int results, Word function);
  // A word written as a plain C++ function of typed operands:
  //
  //   runtime.DefineWord("plus", [](int32_t left, int32_t right) { return left + right; });
  //
  // Its operands are its parameters, left first, each by value or const
  // reference: int32_t (or a wider signed integer), double, std::string_view
  // or std::string. They are converted by the language's conversions before
  // the function runs, the right one first as words pop them (a block
  // operand runs); a std::string_view is valid until the function returns.
  // Its result is what it returns: nothing (void); an integer (outside 32
  // bits it is the word's error, as Value refuses it) or bool (1 or 0); a
  // floating number, rounded to single precision; or a std::string or
  // std::string_view. It ends the innermost run with an error by throwing a
  // std::exception, whose what() is the message. This is the quickest kind
  // of host word: the operands and the result pass as plain data. The
  // rules of names and redefinitions are those of the form above.
  template <class Function> void DefineWord(std::string_view name, Function function) {
    using Callable = std::decay_t<Function>;
    using Shape = detail::ShapeOf<Callable>;
    static_assert(detail::IsTypedWord(Shape()),
                  "a typed word takes at most 8 operands of int32_t, double, std::string_view "
                  "or std::string, and returns void, an integer, bool, a floating number or a "
                  "text; use DefineWord(name, operands, results, function) for a WordCall");
    using Typed = detail::TypedWord<Callable, typename Shape::WordShape,
                                    std::make_index_sequence<Shape::Count>>;
    // (src/embed/typed_word.hpp makes words the same way.)
    DefineTypedWord(name, Typed::Signature, new Callable(std::move(function)), &Typed::Destroy,
                    &Typed::Invoke);
  }

  // --- Limits ---

  // Stops the run in progress at its next step (the next block run or pass
  // of a loop; code with neither finishes its current part of at most a few
  // hundred words), as an orderly stop: Ending::Interrupted. Any thread may
  // call it at any time, also while no run goes on; the runtime then stays
  // stopped until Restart.
  void Interrupt() noexcept;
  // Every run the host asks for may start at most `runs` block runs (every
  // "!", "if" or "?" body, every pass of a loop's condition and body, every
  // block a conversion runs); past that the runtime stops with
  // Ending::BudgetSpent. Unlimited by default; kNoBudget lifts it. Under a
  // budget every run starts where it is counted, so code runs slower: the
  // runs of blocks are not compiled into the code around them.
  static constexpr uint64_t kNoBudget = std::numeric_limits<uint64_t>::max();
  void SetRunBudget(uint64_t runs);
  // Runs nested deeper than `depth` stop the runtime with
  // Ending::NestingTooDeep (the top-level run is depth 0; host code that runs
  // code counts one level). The default and the most is 1000000; the side
  // stacks a deep run grows onto are reserved for what is left of it.
  void SetMaxNesting(size_t depth);
  // Caps the memory the runtime's values hold: texts, the stacks of its
  // runs, its variables (not the compiled code, nor the native stacks). A run that would take more
  // stops the runtime with Ending::OutOfMemory and the message line of running out of memory;
  // SetVariable past the cap throws std::bad_alloc. kNoCap (the default)
  // lifts it.
  static constexpr size_t kNoCap = std::numeric_limits<size_t>::max();
  void SetMemoryCap(size_t bytes);
  // The memory the runtime's values hold now, as the cap counts it.
  size_t MemoryInUse() const noexcept;
  // True once the runtime stopped: nesting too deep, out of memory,
  // interrupted, or its budget spent (LastRun says which). Later runs do
  // nothing and report the same ending, until Restart.
  bool Stopped() const noexcept;
  // Makes a stopped runtime usable again: what the stopped run left on its
  // stacks is dropped; the variables stay unless `keepVariables` is false.
  // Host words stay defined.
  void Restart(bool keepVariables = true);

  // --- Errors ---

  // Receives every error message a run writes (its nested runs' included),
  // with its place and the chain of runs that led to it, as soon as the
  // place is known (a stop: as it happens), on the thread of the run.
  using ErrorSink = std::function<void(const Error& error)>;
  // Sends error messages to `sink` instead of the output (or, with
  // `alsoToOutput`, as well); RunResult reports them as ever. An empty sink
  // gives them back to the output alone, the default. If the sink throws,
  // the run goes on, and the exception comes out of the call that ran it.
  void SetErrorSink(ErrorSink sink, bool alsoToOutput = false);

  // --- Output ---

  // Sends line feeds as they are instead of as CR LF.
  void SetPlainLineFeeds(bool plain);
  // Hands over what the scripts wrote so far. Between runs nothing is held
  // back; inside a host word this sends what the run wrote before it.
  void Flush();

  // The implementation's own; opaque to hosts.
  struct State;

private:
  RunResult CallWith(const Value& code, const Value* arguments, size_t count);
  RunResult CallVariableWith(std::string_view name, const Value* arguments, size_t count);

  // Takes `function` over (it is destroyed by `destroy`, also when the
  // definition is refused).
  void DefineTypedWord(std::string_view name, const detail::WordSignature& signature,
                       void* function, void (*destroy)(void*) noexcept, detail::WordInvoke invoke);

  std::unique_ptr<State> state_;
};

} // namespace vorn
