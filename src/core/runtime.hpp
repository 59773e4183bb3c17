// TVornRuntime: everything that the runs of one script share.
//
// The variable table, the output stream, the operand stacks of all active runs
// (one vector; each run owns the part above its base), the frames of the runs
// in progress, and the nesting state. A host makes one runtime per script;
// tests make a fresh one per case. Running code is the business of the
// layers above (src/engine); this is only their shared state.
#pragma once

#include "core/growable_array.hpp"
#include "core/limits.hpp"
#include "core/literal_cache.hpp"
#include "core/memory_account.hpp"
#include "core/messages.hpp"
#include "core/output.hpp"
#include "core/value.hpp"
#include "core/value_stack.hpp"
#include "core/variables.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

namespace vorn {

struct TVornOp;
struct TVornProgram;
class TVornHostWords;
class TVornRunLog;
struct TVornTokenWatch;

// A text run as a value, in progress, that the op loop entered without
// recursing: where its caller goes on (in which program), where the caller's
// stack starts, and the text, which keeps its compiled code alive. A "while"
// whose operands are only known when it runs has two frames of its own
// beneath the runs of its condition and body: they are no runs and count no
// depth. (Runs of block literals compiled in place need no frame.)
struct TVornFrame {
  enum Kinds : uint8_t {
    PushResult, // "!" and "?": the caller gets the run's result
    DropResult, // "if" and a loop's body
    LoopTest,   // a loop's condition: its result is tested, or dropped when stopping
    Loop,       // a "while" known at run time, upper frame: Code is the condition
    LoopBody,   // a "while" known at run time, lower frame: Code is the body
  };

  const TVornOp* Resume;
  const TVornProgram* CallerProgram;
  size_t CallerBase;
  TVornText Code;
  uint8_t Kind;
  // The runs compiled in place around the word that started this run,
  // which the depth counts only while it runs (see TVornScope).
  uint32_t Lift = 0;
};

// The frames of the runs in progress, innermost last. Entering and leaving a
// run is the engine's most frequent step, so pushing a frame is a store and
// a bump while there is room. A frame and the small text it may hold are
// charged to the thread's memory account.
using TVornFrameStack =
    TVornGrowableArray<TVornFrame, 0, 256, sizeof(TVornFrame) + kChargedTextBytes>;

// Which reading runs a runtime's scripts: the compiled engine, or the plain
// token-by-token reading that the engine is checked against.
enum class TVornReading : uint8_t { Compiled, Reference };

// Why a runtime stops. Once it stops, every active run ends at its next word
// and every run asked for from then on gives the default value without
// running, until a host clears it (Restart).
enum class TVornStop : uint8_t {
  None,
  Nesting,   // nesting past the bound (message written)
  Memory,    // memory ran out, or the runtime's memory cap (message written)
  Interrupt, // a host asked it to stop, possibly from another thread
  Budget,    // the runs a host allowed are used up
};

class TVornRuntime {
public:
  TVornRuntime();
  explicit TVornRuntime(TVornOutput::Sink sink);
  TVornRuntime(const TVornRuntime&) = delete;
  TVornRuntime& operator=(const TVornRuntime&) = delete;

  // After nesting too deep or running out of memory: the message is written
  // once, every active run ends at its next word, and every run asked for
  // from then on gives the default value without running.
  void StopForNesting();
  void StopForMemory();
  // Stops the same way without a message (for hosts that cancel a script).
  // Safe to call from any thread while a run goes on.
  void Stop() { StopBecause(TVornStop::Interrupt); }
  // The first reason given wins; false when the runtime already stopped.
  bool StopBecause(TVornStop reason) {
    uint8_t none = static_cast<uint8_t>(TVornStop::None);
    return stop_.compare_exchange_strong(none, static_cast<uint8_t>(reason),
                                         std::memory_order_relaxed);
  }
  // A relaxed load: as cheap as reading a plain flag, and a stop from
  // another thread is seen at the engine's next check.
  bool Stopping() const { return stop_.load(std::memory_order_relaxed) != 0; }
  TVornStop StopReason() const {
    return static_cast<TVornStop>(stop_.load(std::memory_order_relaxed));
  }
  // Makes a stopped runtime usable again; only between runs.
  void ClearStop() { stop_.store(0, std::memory_order_relaxed); }

  // True when the native stack has less room left than one more level needs.
  bool NativeStackExhausted() const {
#ifdef __EMSCRIPTEN__
    // WebAssembly's call stack lies outside the memory a program can see, so
    // its room cannot be measured: the levels that recurse natively are
    // counted instead (see NativeLevels).
    return NativeLevels >= kMaxNativeLevels;
#else
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < NativeStackLimit;
#endif
  }
  // One more run counted against the host's allowance; false when none is
  // left. Without an allowance nothing is counted.
  bool TakeRun() {
    if (!CountsRuns()) return true;
    if (RunsLeft == 0) return false;
    --RunsLeft;
    return true;
  }
  // Whether a nested run may start now (and, if so, counts it); when not,
  // the caller refuses it with RefuseRun.
  bool CanStartRun() {
    return !Stopping() && Depth < MaxDepth && !NativeStackExhausted() && TakeRun();
  }
  // The same for a run entered with a frame, which takes no native stack.
  bool CanEnterFrame() {
    return !Stopping() && Depth < MaxDepth && TakeRun();
  }
  // Whether the host set an allowance of runs (the engine then counts the
  // runs it compiles in place; without one it spends nothing on counting).
  bool CountsRuns() const {
    return RunsLeft != UINT64_MAX;
  }
  // Stops the runtime for a run that may not start: the allowance is used
  // up, or nesting is too deep (which says nothing if it already stops).
  void RefuseRun() {
    if (RunsLeft == 0 && Depth < MaxDepth && !NativeStackExhausted())
      StopBecause(TVornStop::Budget);
    else
      StopForNesting();
  }

  // Writes the message of an error that ends the innermost run (a token
  // error, a division by zero, a host word's error), and tells the log of
  // the host's run, if any.
  void ReportError(TVornMessage message, std::string_view detail = {});
  // Where the error reported last took place: a byte of `text` (the text
  // whose code ran). Only the first place given for an error counts.
  void ReportSite(std::string_view text, const char* at);

  TVornOutput Output;
  TVornVariables Variables;
  TVornValueStack Stack;
  // The runs entered without recursing, innermost last; their depth counts
  // in Depth.
  TVornFrameStack Frames;
  TVornLiteralCache Literals;
  size_t Depth = 0;
  size_t MaxDepth = kMaxNestingDepth;
  // Runs that may still start: every block run, every pass of a loop's
  // condition and body. Hosts lower it to bound a script's work; UINT64_MAX
  // counts nothing.
  uint64_t RunsLeft = UINT64_MAX;
  // Lowest native stack address a new level may start below; 0 checks nothing.
  uintptr_t NativeStackLimit = 0;
#ifdef __EMSCRIPTEN__
  // Nested runs in progress that recurse natively (a block operand's
  // conversion runs its block from inside a word).
  size_t NativeLevels = 0;
#endif
  TVornReading Reading = TVornReading::Compiled;
  // Words an embedding host defined, or none (the vorn command has none).
  const TVornHostWords* HostWords = nullptr;
  // Counts the names the host defined after code may have been compiled:
  // code compiled before took such a name for a string, and is compiled
  // again when it next runs (see ProgramOf).
  uint64_t HostWordsGeneration = 0;
  // Where a host's run records its errors, or none.
  TVornRunLog* Log = nullptr;
  // Whether the messages of errors and stops go to the output (a host may
  // take them through its log alone).
  bool MessagesToOutput = true;
  // Keywords a host withheld from this runtime's scripts, bit i for the word
  // of id i: such a word reads as any word that is no keyword (the readings
  // test this right after they look a word up).
  uint64_t WithheldWords = 0;
  // Told of every token the plain reading is about to run, or none (see
  // engine/interpreter.hpp); the compiled engine never looks at it.
  const TVornTokenWatch* TokenWatch = nullptr;
#ifdef VORN_FUZZING
  // Fuzz builds only: steps left to run before the runtime stops quietly, so
  // that endless loops end instead of counting as findings.
  uint64_t StepBudget = UINT64_MAX;
#endif

private:
  void LogStop(TVornMessage message) noexcept;

  std::atomic<uint8_t> stop_{0};
};

} // namespace vorn
