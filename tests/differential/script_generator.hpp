// Well-formed scripts for checking the compiled engine against the plain
// reading: statements over a few variables, blocks nested a few deep, every
// control word, and runs that end early (token errors, "return", division by
// zero) right after an update, where a shortcut is most likely to go wrong.
//
// Every generated script ends on its own: each loop counts with a variable of
// its own that nothing else writes; recursion through the block g is bounded
// by a depth variable that only goes down; any other recursion runs into the
// nesting bound; and no run's result is a block read from a variable or what
// a variable's code gave, so a result's text is always shorter than the code
// that gave it, and converting a block (which runs it, and runs its result
// again while that is a block) comes to an end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn::differential {

// Where the generator's decisions come from: a seed, or the bytes of a fuzz
// input, one byte per decision, so that a mutated byte changes one decision.
class TChoices {
public:
  explicit TChoices(uint64_t seed) : state_(seed), seeded_(true) {}
  TChoices(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // A number below `count` (at least 1). Fuzz bytes that have run out give
  // 0, which is always the simplest choice, so every input makes a script.
  unsigned Below(unsigned count);

private:
  uint64_t state_ = 0;
  bool seeded_ = false;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// A script made by the choices; a few hundred to a few thousand bytes.
std::string GenerateScript(TChoices& choices);

} // namespace vorn::differential
