// TVornRuntime: everything that the runs of one script share.
//
// The variable table, the output stream, the operand stacks of all active runs
// (one vector; each run owns the part above its base), the frames of the runs
// in progress, and the nesting state. A host makes one runtime per script;
// tests make a fresh one per case. Running code is the business of the
// layers above (src/engine); this is only their shared state.
#pragma once

#include "core/limits.hpp"
#include "core/literal_cache.hpp"
#include "core/output.hpp"
#include "core/value.hpp"
#include "core/value_stack.hpp"
#include "core/variables.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace vorn {

struct TVornOp;
struct TVornProgram;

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
// a bump while there is room.
class TVornFrameStack {
public:
  TVornFrameStack() = default;
  TVornFrameStack(const TVornFrameStack&) = delete;
  TVornFrameStack& operator=(const TVornFrameStack&) = delete;
  ~TVornFrameStack() {
    while (!empty())
      pop_back();
    std::free(data_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  TVornFrame& back() { return data_[size_ - 1]; }
  TVornFrame& operator[](size_t index) { return data_[index]; }
  // Makes room for `count` more frames, so that pushing them cannot fail.
  void reserve_more(size_t count) {
    while (capacity_ - size_ < count)
      Grow();
  }
  [[gnu::always_inline]] void push_back(TVornFrame&& frame) {
    if (size_ == capacity_) Grow();
    new (&data_[size_]) TVornFrame(std::move(frame));
    ++size_;
  }
  [[gnu::always_inline]] void pop_back() { data_[--size_].~TVornFrame(); }

private:
  void Grow() {
    size_t capacity = capacity_ ? capacity_ * 2 : 256;
    // Frames move bit for bit: their text is only a counted pointer.
    void* grown = std::realloc(static_cast<void*>(data_), capacity * sizeof(TVornFrame));
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<TVornFrame*>(grown);
    capacity_ = capacity;
  }

  TVornFrame* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Which reading runs a runtime's scripts: the compiled engine, or the plain
// token-by-token reading that the engine is checked against.
enum class TVornReading : uint8_t { Compiled, Reference };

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
  void Stop() { stopping_ = true; }
  bool Stopping() const { return stopping_; }

  // True when the native stack has less room left than one more level needs.
  bool NativeStackExhausted() const {
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < NativeStackLimit;
  }
  // Whether a nested run may start now; when not, the caller stops the
  // runtime with StopForNesting (which says nothing if it already stops).
  bool CanStartRun() const { return !stopping_ && Depth < MaxDepth && !NativeStackExhausted(); }

  TVornOutput Output;
  TVornVariables Variables;
  TVornValueStack Stack;
  // The runs entered without recursing, innermost last; their depth counts
  // in Depth.
  TVornFrameStack Frames;
  TVornLiteralCache Literals;
  size_t Depth = 0;
  size_t MaxDepth = kMaxNestingDepth;
  // Lowest native stack address a new level may start below; 0 checks nothing.
  uintptr_t NativeStackLimit = 0;
  TVornReading Reading = TVornReading::Compiled;
#ifdef VORN_FUZZING
  // Fuzz builds only: steps left to run before the runtime stops quietly, so
  // that endless loops end instead of counting as findings.
  uint64_t StepBudget = UINT64_MAX;
#endif

private:
  bool stopping_ = false;
};

} // namespace vorn
