// TVornText: the byte strings that values carry.
//
// Values are copied on every push, pop, store and nested run, so a text is an
// immutable, reference-counted byte buffer: copying one is a counter increment,
// and since no one can change the bytes in place, sharing is observably the
// same as every owner holding its own copy.
//
// A text is either an owner (its bytes follow its header) or a view of part of
// an owner's bytes. Views let a block literal refer to its script without a
// copy, and let "." append to a string in place when the left operand ends
// where its owner's written bytes end: the old value still sees only its own
// length, so nothing it can observe changes.
//
// Each text also caches what it converts to (its integer and floating readings,
// its compiled code, the variable it names), because the same literal is
// converted over and over in a loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace vorn {

class TVornBraceIndex;
struct TVornVariableEntry;

// What a text compiles to, kept with the text that owns it. The compiler
// defines the code; a text only frees it, through Destroy, when it goes.
struct TVornCompiledCode {
  void (*Destroy)(TVornCompiledCode* code) = nullptr;
};

// The shared representation. Only TVornText manipulates the reference count.
struct TextRep {
  uint32_t Refs = 1;
  uint32_t Flags = 0; // which caches below are valid (TextRep::Has*)
  size_t Length = 0;
  const char* Data = nullptr;
  TextRep* Owner = nullptr; // the rep that owns Data's bytes (itself for owners)
  size_t Capacity = 0;      // owners: bytes allocated after the header
  size_t Used = 0;          // owners: bytes written, for appends in place
  int32_t CachedInt = 0;
  double CachedFloat = 0.0;
  TVornCompiledCode* Code = nullptr; // compiled form, owned by this rep
  TVornBraceIndex* Braces = nullptr; // owners: matching braces, built on demand
  uint64_t VariableRuntime = 0;      // id of the runtime VariableEntry belongs to
  TVornVariableEntry* VariableEntry = nullptr;
  uint32_t Runs = 0; // how often this text has run as code

  static constexpr uint32_t HasInt = 1;
  static constexpr uint32_t HasFloat = 2;
  // Known to hold no zero byte (block texts the tokenizer cut out), so a run
  // need not search it for one.
  static constexpr uint32_t ZeroFree = 4;
};

// Small texts are made and dropped once per token of a script run once, so
// while one of these lives on a thread, the memory of the small texts freed
// there is kept for the next ones instead of going back to malloc (and all
// of it goes back when the last one on the thread ends). A thread that runs
// scripts makes one before it runs any; scopes may nest.
class TVornThreadTexts {
public:
  TVornThreadTexts() noexcept;
  ~TVornThreadTexts();
  TVornThreadTexts(const TVornThreadTexts&) = delete;
  TVornThreadTexts& operator=(const TVornThreadTexts&) = delete;
};

class TVornText {
public:
  TVornText() noexcept = default;
  TVornText(std::string_view bytes);
  TVornText(const char* bytes) : TVornText(std::string_view(bytes)) {}
  // Copies, moves and releases are always inline: the op loop makes and
  // drops values in every step, and a call would cost more than the count.
  [[gnu::always_inline]] TVornText(const TVornText& other) noexcept : rep_(other.rep_) {
    if (rep_) ++rep_->Refs;
  }
  [[gnu::always_inline]] TVornText(TVornText&& other) noexcept : rep_(other.rep_) {
    other.rep_ = nullptr;
  }
  [[gnu::always_inline]] TVornText& operator=(const TVornText& other) noexcept {
    TextRep* rep = other.rep_; // `other` may be this text
    if (rep) ++rep->Refs;
    Release();
    rep_ = rep;
    return *this;
  }
  [[gnu::always_inline]] TVornText& operator=(TVornText&& other) noexcept {
    if (this != &other) {
      Release();
      rep_ = other.rep_;
      other.rep_ = nullptr;
    }
    return *this;
  }
  [[gnu::always_inline]] ~TVornText() { Release(); }
  // Trades texts with `other`: no count changes.
  void Swap(TVornText& other) noexcept { std::swap(rep_, other.rep_); }
  // Lets go of the text: this one is then empty.
  void Clear() noexcept { Release(); }

  // An owner with room for `capacity` bytes and none written; fill it with
  // AppendInPlace before anyone else sees it.
  static TVornText WithCapacity(size_t capacity);
  // A view of [offset, offset + length) of this text's bytes.
  TVornText Slice(size_t offset, size_t length) const;
  // This text followed by `tail`; reuses this text's owner when it can.
  static TVornText Concat(const TVornText& head, std::string_view tail);
  // Appends to a text that no one else holds yet (used while building one).
  void AppendInPlace(std::string_view bytes);
  // For filling such a text in place (a file read straight into it): the
  // bytes allocated after its written ones, and how many there are. Commit
  // then makes the first `count` of them part of the text.
  char* SpareBytes(size_t& room) noexcept;
  void CommitSpare(size_t count) noexcept;

  const char* data() const noexcept { return rep_ ? rep_->Data : ""; }
  size_t size() const noexcept { return rep_ ? rep_->Length : 0; }
  bool empty() const noexcept { return size() == 0; }
  std::string_view View() const noexcept { return {data(), size()}; }
  TextRep* Rep() const noexcept { return rep_; }

  friend bool operator==(const TVornText& a, const TVornText& b) { return a.View() == b.View(); }
  friend bool operator==(const TVornText& a, std::string_view b) { return a.View() == b; }

private:
  explicit TVornText(TextRep* rep) noexcept : rep_(rep) {}
  [[gnu::always_inline]] void Release() noexcept {
    if (rep_ && --rep_->Refs == 0) Destroy(rep_);
    rep_ = nullptr;
  }
  static void Destroy(TextRep* rep) noexcept;

  TextRep* rep_ = nullptr;
};

} // namespace vorn
