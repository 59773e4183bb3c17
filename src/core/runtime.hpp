// TVornRuntime: everything that the runs of one script share.
//
// The variable table, the output stream, the operand stacks of all active runs
// (one vector; each run owns the part above its base), and the nesting state.
// A host makes one runtime per script; tests make a fresh one per case.
#pragma once

#include "core/output.hpp"
#include "core/value.hpp"
#include "core/value_stack.hpp"
#include "core/variables.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#ifndef VORN_MAX_NESTING_DEPTH
#define VORN_MAX_NESTING_DEPTH 1000000
#endif

namespace vorn {

// The most nested runs that may be active at once; the top-level run is
// depth 0. A run that would start beyond it is refused (see StopForNesting).
inline constexpr size_t kMaxNestingDepth = VORN_MAX_NESTING_DEPTH;

// A nested run of a compiled text that the op loop entered in place instead
// of recursing (see TVornInterpreter::RunProgram): where the caller goes on,
// where the caller's stack starts, and the text, held so its ops stay alive.
// A "while" entered in place has two frames, beneath the runs of its
// condition and body: they are no runs, so they count no depth. (Two small
// frames rather than one larger kind keep every call's frame at 32 bytes.)
struct TVornOp;
struct TVornFrame {
  enum Kinds : uint8_t {
    DropResult, // "if"
    PushResult, // "!" and "?"
    LoopBody,   // "while", lower frame: Code is the body
    Loop,       // "while", upper frame: Code is the condition
  };
  enum Phases : uint8_t { Testing, AfterTest, AfterPass };

  const TVornOp* Resume;
  size_t CallerBase; // for a loop: the size of the caller's stack
  TVornText Code;
  uint8_t Kind;
  uint8_t Phase = Testing;
  uint8_t Asked = 0; // how often the loop was asked whether it is simple
};

inline constexpr std::string_view kStackErrorMessage = "StackError: nesting too deep\n";
inline constexpr std::string_view kMemoryErrorMessage = "MemoryError: out of memory\n";

class TVornRuntime {
public:
  TVornRuntime();
  explicit TVornRuntime(TVornOutput::Sink sink);
  TVornRuntime(const TVornRuntime&) = delete;
  TVornRuntime& operator=(const TVornRuntime&) = delete;

  // Runs a whole script at top level and returns its exit status: the integer
  // conversion of its result, made while the top-level run still exists.
  int32_t RunScript(const TVornText& script);

  // After nesting too deep or running out of memory: the message is written
  // once, every active run ends at its next token, and every run asked for
  // from then on gives the default value without running.
  void StopForNesting();
  void StopForMemory();
  // Stops the same way without a message (for hosts that cancel a script).
  void Stop() { stopping_ = true; }
  bool Stopping() const { return stopping_; }

  // True when the native stack has less room left than one more level needs.
  bool NativeStackExhausted() const {
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < NativeStackLimit;
  }

  TVornOutput Output;
  TVornVariables Variables;
  TVornValueStack Stack;
  // The runs entered in place, innermost last; their depth counts in Depth.
  std::vector<TVornFrame> Frames;
  size_t Depth = 0;
  size_t MaxDepth = kMaxNestingDepth;
  // Lowest native stack address a new level may start below; 0 checks nothing.
  uintptr_t NativeStackLimit = 0;
#ifdef VORN_FUZZING
  // Fuzz builds only: ops left to run before the runtime stops quietly, so
  // that endless loops end instead of counting as findings.
  uint64_t StepBudget = UINT64_MAX;
#endif

private:
  bool stopping_ = false;
};

} // namespace vorn
