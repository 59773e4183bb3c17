// The embedding API's Runtime: a TVornRuntime with its output sent where the
// embedder wants it, every run made on the thread that asks for it, and what
// each run did reported beside its output.
#include "vorn/vorn.hpp"

#include "core/host_object.hpp"
#include "core/limits.hpp"
#include "core/memory_account.hpp"
#include "core/native_stack.hpp"
#include "core/run_log.hpp"
#include "core/script_loader.hpp"
#include "embed/object_bridge.hpp"
#include "embed/run_result.hpp"
#include "embed/runtime_state.hpp"
#include "engine/engine.hpp"
#include "engine/script_run.hpp"
#include "words/word_table.hpp"

#include <algorithm>
#include <exception>
#include <new>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace vorn {

Runtime::State::State(Runtime& owner) : Owner(&owner) {}

Runtime::State::State(Runtime& owner, TVornOutput::Sink writer)
    : Owner(&owner), sink(std::move(writer)),
      runtime([this](std::string_view bytes) { return Deliver(bytes); }) {}

// An exception from the embedder's callback must not unwind through the
// interpreter: it is kept, the output stream counts the write as failed (the
// rest of the run's output is dropped), and the run's caller gets it once
// the run is over.
bool Runtime::State::Deliver(std::string_view bytes) {
  try {
    return sink(bytes);
  } catch (...) {
    if (!outputFailure) outputFailure = std::current_exception();
    return false;
  }
}

namespace {

// A run the host asks for, on the calling thread: an outermost run, or one
// nested in the run in progress when the call comes from code that run
// called (a host word, the output callback). `work` gets whether it is
// nested.
template <class Work> void Dispatch(Runtime::State& state, Work&& work) {
  if (state.OnRunThread()) {
    // The words converting an object rely on no code running meanwhile.
    if (InObjectConversion())
      throw std::logic_error("vorn::Runtime: called from a host object's conversion");
    work(true);
    return;
  }
  if (state.busy.exchange(true, std::memory_order_acquire))
    throw std::logic_error("vorn::Runtime: called from another thread while a run goes on");
  state.runner.store(std::this_thread::get_id(), std::memory_order_relaxed);
  struct TRelease {
    Runtime::State& State;
    ~TRelease() {
      State.runner.store(std::thread::id(), std::memory_order_relaxed);
      State.busy.store(false, std::memory_order_release);
    }
  } release{state};
  auto outermost = [&state, &work] {
    TVornRuntime& runtime = state.runtime;
    TVornMemoryScope memory(&state.memory);
    runtime.RunsLeft = state.budget;
    std::exception_ptr failure;
    try {
      work(false);
    } catch (...) {
      failure = std::current_exception();
    }
    // Everything the run wrote goes out now, on this thread; a callback
    // that failed is heard again from the next run.
    // Runs of the output callback's own may write more while it is handed
    // the rest: all of it goes out before the call returns.
    while (runtime.Output.Pending())
      runtime.Output.Flush();
    runtime.Output.Resume();
    if (!failure) failure = std::exchange(state.outputFailure, nullptr);
    state.outputFailure = nullptr;
    if (failure) std::rethrow_exception(failure);
  };
  RunOnCallerThread(state.runtime, state.sideStacks, outermost);
}

// Variables and words may be read and changed between runs, or by code
// running inside a run (on its thread); never from another thread while a
// run goes on.
void CheckNotRacing(const Runtime::State& state) {
  if (state.busy.load(std::memory_order_acquire) && !state.OnRunThread())
    throw std::logic_error("vorn::Runtime: called from another thread while a run goes on");
}

// Code compiled before reads the words as they were: it is compiled again
// when it next runs, as after a new host word.
void SetWithheldWords(Runtime::State& state, uint64_t withheld) {
  if (state.runtime.WithheldWords == withheld) return;
  state.runtime.WithheldWords = withheld;
  ++state.runtime.HostWordsGeneration;
}

// Whether a variable holds nothing: the default value (a host object is
// something).
bool IsDefaultValue(const TVornObject& value) {
  return value.Kind == vkNull && !value.Text.Rep();
}

// What the host's error sink is told with: the outermost run's script and
// name, which places the errors.
struct TSinkContext {
  Runtime::State& State;
  std::string_view Script;
  std::string_view Name;

  static void Tell(void* held, const TVornErrorRecord& record) {
    auto& context = *static_cast<TSinkContext*>(held);
    Runtime::State& state = context.State;
    // Kept, as the output callback's are, for the caller of the run.
    try {
      state.errorSink(embed::ErrorOf(record, context.Script, context.Name));
    } catch (...) {
      if (!state.outputFailure) state.outputFailure = std::current_exception();
    }
  }
};

// Runs `body`, which gives the run's result, with a log attached (nested in
// the log of the run around it, if any), says what it did in `result`, a
// RunResult as made, but for its value, and gives that value; `depth` is
// the depth of the run it starts, `nested` whether a run goes on around it.
template <class Body>
TVornObject Perform(RunResult& result, Runtime::State& state, std::string_view script,
                    std::string_view name, bool nested, size_t depth, bool runForStatus,
                    Body&& body) {
  TVornRuntime& runtime = state.runtime;
  TVornRunLog log(script, depth);
  log.Nest(runtime.Log, name);
  log.TraceRuns(runtime);
  TSinkContext sink{state, script, name};
  if (!nested && state.errorSink) log.Observe(&TSinkContext::Tell, &sink);
  TVornRunLog* outer = std::exchange(runtime.Log, &log);
  struct TDetach {
    TVornRuntime& Runtime;
    TVornRunLog* Outer;
    ~TDetach() { Runtime.Log = Outer; }
  } detach{runtime, outer};
  TVornObject top = body();
  result.Status =
      runForStatus ? StatusOf(runtime, top) : (top.Kind == vkBlock ? 0 : PlainAsInt(top));
  log.Close();
  const TVornStop stop = runtime.StopReason();
  // (The usual run has nothing to tell, and `result` stays as made.)
  if (log.Count != 0 || stop != TVornStop::None)
    embed::FillRunResult(result, log, stop, script, name);
  return top;
}

// Keeps what a run the host asked for did, for LastRun: `result`, whose
// value is `top`. The usual run, which tells of nothing but its value and
// status, is kept as those two until LastRun asks.
inline void KeepAsLastRun(Runtime::State& state, const RunResult& result, const TVornObject& top) {
  if (result.Ended == Ending::Finished && result.ErrorCount == 0) [[likely]] {
    state.lastTop = top;
    state.lastStatus = result.Status;
    state.lastRunPending = true;
    return;
  }
  state.lastRunPending = false;
  state.lastTop = TVornObject();
  state.lastRun = result;
  state.lastRun.Result = embed::FromObject(top);
}

// The result of calling a variable that holds nothing.
RunResult NotDefined(Runtime::State& state, std::string_view name) {
  RunResult result;
  result.Ended = Ending::NotDefined;
  result.Reason.Kind = Ending::NotDefined;
  result.Reason.Message = "NameError: " + std::string(name) + " is not defined";
  if (!state.OnRunThread()) KeepAsLastRun(state, result, TVornObject());
  return result;
}

// A script run from inside a run is a nested run: it counts against the
// nesting bound.
TVornObject RunNestedScript(TVornRuntime& runtime, const TVornText& script) {
  if (!runtime.CanStartRun())
    return StartRunElsewhere(runtime, [&] { return RunNestedScript(runtime, script); });
  ++runtime.Depth;
  TVornObject top = RunScriptText(runtime, script);
  --runtime.Depth;
  return top;
}

} // namespace

Runtime::Runtime() : state_(std::make_unique<State>(*this)) {}

Runtime::Runtime(std::ostream& out)
    : state_(std::make_unique<State>(*this, [&out](std::string_view bytes) {
        return bool(out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
      })) {}

Runtime::Runtime(OutputCallback output)
    : state_(std::make_unique<State>(*this, [output = std::move(output)](std::string_view bytes) {
        if (output) output(bytes);
        return true;
      })) {}

namespace {

// Dropping the code kept with a deeply nested block recurses natively, a
// level of nesting at a time, up to some 8000 levels for the longest text
// whose code is kept (kKeepCodeBytes): of about this much stack.
constexpr size_t kTeardownStack = 640 * 1024;

} // namespace

Runtime::~Runtime() {
  if (!state_) return;
  // The values go first, where there is room for that: on a side stack when
  // the thread's own is small.
  State& state = *state_;
  auto drop = [&state] {
    TVornRuntime& runtime = state.runtime;
    TVornMemoryScope memory(&state.memory);
    runtime.Variables = TVornVariables();
    runtime.Literals.Clear();
    state.lastTop = TVornObject();
    state.lastRun = RunResult();
    state.result = Value();
  };
  try {
    RunOnCallerThread(state.runtime, state.sideStacks, drop, kTeardownStack);
  } catch (...) {
  }
}

Runtime::Runtime(Runtime&& other) noexcept : state_(std::move(other.state_)) {
  if (state_) state_->Owner = this;
}

Runtime& Runtime::operator=(Runtime&& other) noexcept {
  state_ = std::move(other.state_);
  if (state_) state_->Owner = this;
  return *this;
}

namespace {

// Runs the script `load` gives (nothing when it gives none), as a run the
// host asked for. The script is read inside the run, where its memory is the
// runtime's: a script larger than the memory cap stops the runtime as any
// run that takes too much does.
template <class Load>
std::optional<RunResult> RunLoaded(Runtime::State& state, Load&& load, std::string_view name) {
  std::optional<RunResult> result;
  Dispatch(state, [&](bool nested) {
    TVornRuntime& runtime = state.runtime;
    std::optional<TVornText> text;
    try {
      text = load();
    } catch (const std::bad_alloc&) {
      runtime.StopForMemory();
      text.emplace();
    }
    if (!text) return;
    size_t depth = runtime.Depth + (nested ? 1 : 0);
    result.emplace();
    TVornObject top =
        Perform(*result, state, text->View(), name, nested, depth, /*runForStatus=*/true, [&] {
          return nested ? RunNestedScript(runtime, *text) : RunScriptText(runtime, *text);
        });
    result->Result = embed::FromObject(top);
    if (!nested) {
      KeepAsLastRun(state, *result, top);
      state.result = result->Result;
    }
  });
  return result;
}

} // namespace

RunResult Runtime::Run(std::string_view script, std::string_view name) {
  auto load = [script]() -> std::optional<TVornText> { return ScriptFromBytes(script); };
  return *RunLoaded(*state_, load, name);
}

int32_t Runtime::RunText(std::string_view script) {
  return Run(script).Status;
}

std::optional<int32_t> Runtime::RunFile(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::optional<RunResult> result = RunLoaded(
      *state_, [&path] { return LoadScriptFile(path.c_str()); }, name);
  if (!result) return std::nullopt;
  return result->Status;
}

const RunResult& Runtime::LastRun() const noexcept {
  State& state = *state_;
  if (state.lastRunPending) {
    // Where no copy of the value can be made, it is left out.
    RunResult& last = state.lastRun;
    last = RunResult();
    last.Status = state.lastStatus;
    try {
      last.Result = embed::FromObject(state.lastTop);
    } catch (const std::bad_alloc&) {
    }
    state.lastRunPending = false;
  }
  return state.lastRun;
}

const Value& Runtime::Result() const noexcept {
  return state_->result;
}

namespace {

// Whether code the host runs is shared: a text keeps its compiled code, so
// a short block or string run again (a host evaluating or calling one block
// over and over) is the same text, through the runtime's literal cache, and
// is not compiled again (see kSharedBlockBytes).
bool SharesCode(const Value& code) {
  return (code.GetKind() == Kind::Block || code.GetKind() == Kind::String) &&
         code.Text().size() <= kSharedBlockBytes;
}

// The text of code the host runs.
TVornText CodeToRun(TVornRuntime& runtime, const Value& code) {
  if (SharesCode(code)) return runtime.Literals.Get(code.Text());
  return embed::ToObject(code).TakeSource();
}

} // namespace

Value Runtime::Evaluate(const Value& value) {
  if (value.GetKind() != Kind::Block) return value;
  State& state = *state_;
  Value evaluated;
  Dispatch(state, [&](bool nested) {
    TVornRuntime& runtime = state.runtime;
    TVornObject code;
    code.Kind = vkBlock;
    code.Text = CodeToRun(runtime, value);
    RunResult result;
    TVornObject top = Perform(result, state, {}, {}, nested, runtime.Depth + 1,
                              /*runForStatus=*/false, [&] {
                                // A loop, as the language's own conversions do it, so that a chain
                                // of blocks returning blocks does not nest deeper.
                                while (code.Kind == vkBlock) {
                                  TVornText source = std::move(code.Text);
                                  code = RunBlockText(runtime, source);
                                }
                                return code;
                              });
    if (!nested) KeepAsLastRun(state, result, top);
    evaluated = embed::FromObject(top);
  });
  return evaluated;
}

namespace {

// The values of a call's arguments, which the run moves onto its stack: a
// few, the usual case, made in place, more in memory of their own.
class TVornArgumentValues {
public:
  TVornArgumentValues(const Value* arguments, size_t count) : count_(count) {
    if (count > kKeptArgumentCounts) many_.reserve(count);
    TVornObject* values = Data();
    for (size_t i = 0; i < count; ++i) {
      if (count > kKeptArgumentCounts)
        many_.push_back(embed::ToObject(arguments[i]));
      else
        new (values + i) TVornObject(embed::ToObject(arguments[i]));
      made_ = i + 1;
    }
  }
  TVornArgumentValues(const TVornArgumentValues&) = delete;
  TVornArgumentValues& operator=(const TVornArgumentValues&) = delete;
  ~TVornArgumentValues() {
    if (count_ > kKeptArgumentCounts) return;
    for (size_t i = 0; i < made_; ++i)
      Data()[i].~TVornObject();
  }
  TVornObject* Data() {
    if (count_ > kKeptArgumentCounts) return many_.data();
    return std::launder(reinterpret_cast<TVornObject*>(few_));
  }

private:
  size_t count_;
  size_t made_ = 0;
  alignas(TVornObject) unsigned char few_[kKeptArgumentCounts * sizeof(TVornObject)];
  std::vector<TVornObject> many_;
};

// Runs `source` as "!" runs it, with `arguments` on its stack; `shared`:
// its text is the one the runtime keeps for it, and keeps the code compiled
// for this many arguments too.
RunResult CallCode(Runtime::State& state, TVornText source, bool shared, const Value* arguments,
                   size_t count) {
  RunResult result;
  Dispatch(state, [&](bool nested) {
    TVornRuntime& runtime = state.runtime;
    TVornArgumentValues values(arguments, count);
    TVornObject top =
        Perform(result, state, {}, {}, nested, runtime.Depth + 1, /*runForStatus=*/false,
                [&] { return RunWithArguments(runtime, source, values.Data(), count, shared); });
    result.Result = embed::FromObject(top);
    if (!nested) KeepAsLastRun(state, result, top);
  });
  return result;
}

} // namespace

RunResult Runtime::Call(const Value& code, std::initializer_list<Value> arguments) {
  return CallWith(code, arguments.begin(), arguments.size());
}

RunResult Runtime::Call(const Value& code, const std::vector<Value>& arguments) {
  return CallWith(code, arguments.data(), arguments.size());
}

RunResult Runtime::CallWith(const Value& code, const Value* arguments, size_t count) {
  State& state = *state_;
  const bool shared = SharesCode(code);
  return CallCode(state, CodeToRun(state.runtime, code), shared, arguments, count);
}

RunResult Runtime::CallVariable(std::string_view name, std::initializer_list<Value> arguments) {
  return CallVariableWith(name, arguments.begin(), arguments.size());
}

RunResult Runtime::CallVariable(std::string_view name, const std::vector<Value>& arguments) {
  return CallVariableWith(name, arguments.data(), arguments.size());
}

RunResult Runtime::CallVariableWith(std::string_view name, const Value* arguments, size_t count) {
  State& state = *state_;
  CheckNotRacing(state);
  const TVornVariableEntry* entry = state.runtime.Variables.Peek(name);
  if (!entry || IsDefaultValue(entry->Value)) return NotDefined(state, name);
  // The variable's own text, which keeps the code compiled for it however
  // long it is, while the variable holds it.
  // (Held here: the run may store something else in the variable.)
  const TVornObject& code = entry->Value;
  if (code.Kind == vkString || code.Kind == vkBlock)
    return CallCode(state, code.Text, /*shared=*/true, arguments, count);
  return CallCode(state, PlainAsString(code), /*shared=*/false, arguments, count);
}

Value Runtime::GetVariable(std::string_view name) const {
  CheckNotRacing(*state_);
  const TVornVariableEntry* entry = state_->runtime.Variables.Peek(name);
  return entry ? embed::FromObject(entry->Value) : Value();
}

void Runtime::SetVariable(std::string_view name, const Value& value) {
  CheckNotRacing(*state_);
  TVornMemoryScope memory(&state_->memory);
  state_->runtime.Variables.Find(name).Value = embed::ToObject(value);
}

namespace {

// Whether a variable's value is something: anything but the default value.
bool HoldsSomething(const TVornVariableEntry* entry) {
  return entry && !IsDefaultValue(entry->Value);
}

} // namespace

bool Runtime::HasVariable(std::string_view name) const {
  CheckNotRacing(*state_);
  return HoldsSomething(state_->runtime.Variables.Peek(name));
}

std::vector<std::string> Runtime::VariableNames() const {
  CheckNotRacing(*state_);
  std::vector<std::string> names;
  for (auto& [name, entry] : state_->runtime.Variables.InNameOrder())
    if (HoldsSomething(entry)) names.push_back(std::move(name));
  return names;
}

bool Runtime::DeleteVariable(std::string_view name) {
  CheckNotRacing(*state_);
  TVornVariableEntry* entry = const_cast<TVornVariableEntry*>(state_->runtime.Variables.Peek(name));
  if (!HoldsSomething(entry)) return false;
  TVornMemoryScope memory(&state_->memory);
  entry->Value = TVornObject();
  return true;
}

void Runtime::Withhold(std::initializer_list<std::string_view> words) {
  State& state = *state_;
  if (state.busy.load(std::memory_order_acquire))
    throw std::logic_error("vorn::Runtime::Withhold: a run goes on");
  uint64_t withheld = state.runtime.WithheldWords;
  for (std::string_view word : words) {
    TVornWord id = KeywordOf(word);
    if (id == TVornWord::None || id == TVornWord::End)
      throw std::invalid_argument("vorn::Runtime::Withhold: \"" + std::string(word) +
                                  "\" is no keyword that can be withheld");
    withheld |= uint64_t{1} << static_cast<unsigned>(id);
  }
  SetWithheldWords(state, withheld);
}

void Runtime::WithholdNone() {
  State& state = *state_;
  if (state.busy.load(std::memory_order_acquire))
    throw std::logic_error("vorn::Runtime::WithholdNone: a run goes on");
  SetWithheldWords(state, 0);
}

void Runtime::Interrupt() noexcept {
  if (state_) state_->runtime.Stop();
}

void Runtime::SetRunBudget(uint64_t runs) {
  CheckNotRacing(*state_);
  state_->budget = runs;
  // From inside a run, the run in progress gets the new allowance too.
  if (state_->OnRunThread()) state_->runtime.RunsLeft = runs;
}

void Runtime::SetMaxNesting(size_t depth) {
  CheckNotRacing(*state_);
  state_->runtime.MaxDepth = std::clamp<size_t>(depth, 1, kMaxNestingDepth);
}

void Runtime::SetMemoryCap(size_t bytes) {
  CheckNotRacing(*state_);
  state_->memory.Cap = bytes;
}

size_t Runtime::MemoryInUse() const noexcept {
  return state_->memory.Used();
}

bool Runtime::Stopped() const noexcept {
  return state_->runtime.Stopping();
}

void Runtime::Restart(bool keepVariables) {
  State& state = *state_;
  if (state.busy.load(std::memory_order_acquire))
    throw std::logic_error("vorn::Runtime::Restart: a run goes on");
  TVornRuntime& runtime = state.runtime;
  // A stop ends every run in order, so its stacks are normally empty
  // already; whatever is left belongs to no run.
  runtime.Stack.Truncate(0);
  while (!runtime.Frames.empty())
    runtime.Frames.pop_back();
  runtime.Depth = 0;
  // A new table has a new id: texts that remember entries of the old one
  // look their names up again.
  if (!keepVariables) {
    TVornMemoryScope memory(&state.memory);
    runtime.Variables = TVornVariables();
  }
  runtime.Output.Resume();
  runtime.ClearStop();
}

void Runtime::SetErrorSink(ErrorSink sink, bool alsoToOutput) {
  CheckNotRacing(*state_);
  state_->runtime.MessagesToOutput = !sink || alsoToOutput;
  state_->errorSink = std::move(sink);
}

void Runtime::SetPlainLineFeeds(bool plain) {
  CheckNotRacing(*state_);
  state_->runtime.Output.SetPlainLineFeeds(plain);
}

void Runtime::Flush() {
  // Between runs nothing is held back; inside one, only its own thread may
  // touch the output.
  if (state_->OnRunThread()) state_->runtime.Output.Flush();
}

} // namespace vorn
