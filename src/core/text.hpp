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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A text is one word: the address of a counted TextRep (whose low bit is 0,
// as every allocation's), or a short text, whose bytes live in the word
// itself: its low byte is the length times two plus one, the bytes follow.
// The empty text is the short text of no bytes, so that telling a counted
// text from any other, on every copy and release, is one test of one bit.
// Short texts are made while a script runs (a number's digits, a name built
// with "."). A short text needs no memory of its own, so building and dropping
// one costs no allocation; it keeps no caches (no code, no remembered
// variable), which is why texts that are code or names a program holds are
// always counted reps (see IsShort and Shared).
class TVornText {
public:
  // The longest text a word holds.
  static constexpr size_t kShortBytes = sizeof(uintptr_t) - 1;

  TVornText() noexcept = default;
  // A counted text holding `bytes` (an empty text when there are none).
  TVornText(std::string_view bytes);
  TVornText(const char* bytes) : TVornText(std::string_view(bytes)) {}
  // A text holding `bytes`, short when they fit: for texts made while a
  // script runs, which are mostly short and mostly dropped soon.
  static TVornText Made(std::string_view bytes) {
    if (bytes.size() - 1 < kShortBytes) return Short(bytes);
    return TVornText(bytes);
  }
  // Copies, moves and releases are inline (where the compiler finds it
  // worth it: forcing them into every step of the op loop costs a quarter
  // more to compile it, and no instruction less).
  TVornText(const TVornText& other) noexcept : word_(other.word_) {
    if (IsCounted()) ++AsRep()->Refs;
  }
  TVornText(TVornText&& other) noexcept : word_(other.word_) { other.word_ = kEmpty; }
  TVornText& operator=(const TVornText& other) noexcept {
    const uintptr_t word = other.word_; // `other` may be this text
    if ((word & 1) == 0) ++reinterpret_cast<TextRep*>(word)->Refs;
    Release();
    word_ = word;
    return *this;
  }
  [[gnu::always_inline]] TVornText& operator=(TVornText&& other) noexcept {
    if (this != &other) {
      Release();
      word_ = other.word_;
      other.word_ = kEmpty;
    }
    return *this;
  }
  ~TVornText() { Release(); }
  // Trades texts with `other`: no count changes.
  void Swap(TVornText& other) noexcept { std::swap(word_, other.word_); }
  // Lets go of the text: this one is then empty.
  void Clear() noexcept { Release(); }
  // Whether the text holds anything at all (a short text or a rep).
  bool Holds() const noexcept { return word_ != kEmpty; }
  // Whether its bytes live in the text itself.
  bool IsShort() const noexcept { return (word_ & 1) != 0; }
  // The same text as a counted rep, which can keep code and remember a
  // variable (a short text is copied into one; others are themselves).
  TVornText Shared() const { return IsShort() ? TVornText(View()) : *this; }

  // An owner with room for `capacity` bytes and none written; fill it with
  // AppendInPlace before anyone else sees it.
  static TVornText WithCapacity(size_t capacity);
  // A view of [offset, offset + length) of this text's bytes.
  TVornText Slice(size_t offset, size_t length) const;
  // This text followed by `tail`; reuses this text's owner when it can, and
  // is short when it fits.
  static TVornText Concat(const TVornText& head, std::string_view tail);
  // The bytes of `head` followed by `tail`, for heads that are no text yet
  // (a number's spelling): short when they fit.
  static TVornText Joined(std::string_view head, std::string_view tail) {
    const size_t length = head.size() + tail.size();
    if (length - 1 >= kShortBytes) return Concat(Made(head), tail);
    unsigned char word[sizeof(uintptr_t)] = {};
    word[kLengthByte] = static_cast<unsigned char>(length << 1 | 1);
    CopyFew(word + kFirstByte, head.data(), head.size());
    CopyFew(word + kFirstByte + head.size(), tail.data(), tail.size());
    TVornText text;
    std::memcpy(&text.word_, word, sizeof word);
    return text;
  }
  // Appends to a text that no one else holds yet (used while building one).
  void AppendInPlace(std::string_view bytes);
  // For filling such a text in place (a file read straight into it): the
  // bytes allocated after its written ones, and how many there are. Commit
  // then makes the first `count` of them part of the text.
  char* SpareBytes(size_t& room) noexcept;
  void CommitSpare(size_t count) noexcept;

  const char* data() const noexcept { return IsShort() ? ShortBytes() : AsRep()->Data; }
  size_t size() const noexcept { return IsShort() ? (word_ & 0xFF) >> 1 : AsRep()->Length; }
  bool empty() const noexcept { return size() == 0; }
  std::string_view View() const noexcept { return {data(), size()}; }
  // The counted rep, or null for an empty or a short text.
  TextRep* Rep() const noexcept { return IsCounted() ? AsRep() : nullptr; }
  // The text's word. For a short text that is its length and its bytes, the
  // rest zero, so two short texts hold the same bytes exactly when their
  // words are equal.
  uintptr_t Word() const noexcept { return word_; }
  // The rep of a text known to be counted (a name a program holds).
  TextRep* CountedRep() const noexcept { return AsRep(); }

  friend bool operator==(const TVornText& a, const TVornText& b) { return a.View() == b.View(); }
  friend bool operator==(const TVornText& a, std::string_view b) { return a.View() == b; }

private:
  explicit TVornText(TextRep* rep) noexcept : word_(reinterpret_cast<uintptr_t>(rep)) {}
  static constexpr uintptr_t kEmpty = 1;
  static TVornText Short(std::string_view bytes) noexcept {
    TVornText text;
    unsigned char word[sizeof(uintptr_t)] = {};
    word[kLengthByte] = static_cast<unsigned char>(bytes.size() << 1 | 1);
    CopyFew(word + kFirstByte, bytes.data(), bytes.size());
    std::memcpy(&text.word_, word, sizeof word);
    return text;
  }
  // Copies at most kShortBytes bytes with moves of fixed sizes that may
  // overlap, where a memcpy of a size known only at run time is a call.
  static void CopyFew(unsigned char* to, const char* from, size_t count) noexcept {
    if (count >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + count - 4, from + count - 4, 4);
    } else if (count >= 2) {
      std::memcpy(to, from, 2);
      std::memcpy(to + count - 2, from + count - 2, 2);
    } else if (count == 1) {
      *to = static_cast<unsigned char>(*from);
    }
  }
  // Where the length and the bytes lie in the word's memory: the length in
  // its lowest byte, whichever end that is.
  static constexpr size_t kLengthByte =
      std::endian::native == std::endian::little ? 0 : sizeof(uintptr_t) - 1;
  static constexpr size_t kFirstByte = std::endian::native == std::endian::little ? 1 : 0;
  const char* ShortBytes() const noexcept {
    return reinterpret_cast<const char*>(&word_) + kFirstByte;
  }
  bool IsCounted() const noexcept { return (word_ & 1) == 0; }
  TextRep* AsRep() const noexcept { return reinterpret_cast<TextRep*>(word_); }
  [[gnu::always_inline]] void Release() noexcept {
    if (IsCounted() && --AsRep()->Refs == 0) Destroy(AsRep());
    word_ = kEmpty;
  }
  static void Destroy(TextRep* rep) noexcept;

  uintptr_t word_ = kEmpty;
};

} // namespace vorn
