// Words an embedding host defines: C++ functions that scripts call by name.
//
// A host word has a fixed effect on the stack, declared when it is defined,
// as every built-in word has: the compiler relies on knowing what the stack
// holds at each point. The word sees only its own operands and fills only
// its own results, so it can never reach values of the run that are not its
// own.
#pragma once

#include "core/value.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorn {

// The most operands a host word may take, and the most results it may give.
inline constexpr size_t kMaxHostOperands = 8;
inline constexpr size_t kMaxHostResults = 8;

// A few values made in place: only as many as a call needs are made and
// destroyed (a call is made for every host word a script runs).
template <size_t Capacity> class TVornFewValues {
public:
  TVornFewValues() = default;
  TVornFewValues(const TVornFewValues&) = delete;
  TVornFewValues& operator=(const TVornFewValues&) = delete;
  ~TVornFewValues() {
    for (size_t i = 0; i < size_; ++i)
      (*this)[i].~TVornObject();
  }
  // Makes `size` default values; once, on an empty set.
  void Make(size_t size) {
    for (; size_ < size; ++size_)
      new (&storage_[size_ * sizeof(TVornObject)]) TVornObject();
  }
  size_t Size() const { return size_; }
  TVornObject& operator[](size_t index) {
    return *std::launder(reinterpret_cast<TVornObject*>(&storage_[index * sizeof(TVornObject)]));
  }

private:
  alignas(TVornObject) unsigned char storage_[Capacity * sizeof(TVornObject)];
  size_t size_ = 0;
};

// One call of a host word: its operands (left operand first, as the stack
// held them), its results (default values until the word fills them), and
// the error that ends the innermost run, when the word sets one.
struct TVornHostCall {
  TVornFewValues<kMaxHostOperands> Operands;
  TVornFewValues<kMaxHostResults> Results;
  std::string_view Name;
  bool Failed = false;
  std::string Error;
};

struct TVornHostWord {
  std::string Name;
  uint8_t Pops = 0;
  uint8_t Pushes = 0;
  // May throw: std::bad_alloc stops the runtime as running out of memory
  // does; any other exception is the word's error.
  std::function<void(TVornRuntime& runtime, TVornHostCall& call)> Function;
};

class TVornHostWords {
public:
  // The index of the word spelled `name`, or -1.
  int32_t Find(std::string_view name) const {
    auto found = index_.find(name);
    return found == index_.end() ? -1 : found->second;
  }
  const TVornHostWord& At(size_t index) const { return words_[index]; }
  bool Empty() const { return words_.empty(); }
  // Defines a word, or redefines one of the same name (code compiled before
  // keeps calling the word at its index, which then runs the new function).
  void Define(TVornHostWord word);

private:
  // Looked up by the bytes of a word without making a string of them.
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept {
      return std::hash<std::string_view>()(name);
    }
  };
  std::vector<TVornHostWord> words_;
  std::unordered_map<std::string, int32_t, THash, std::equal_to<>> index_;
};

// Whether `name` can name a host word: one word of the language's text that
// is none of its keywords.
bool IsHostWordName(std::string_view name);

// Runs host word `index` on the call's operands; false when the word ended
// the innermost run (its message is written and reported).
bool CallHostWord(TVornRuntime& runtime, size_t index, TVornHostCall& call);

} // namespace vorn
