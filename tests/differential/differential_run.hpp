// The differential check: one script, run by the compiled engine and by the
// plain token-by-token reading, each in a fresh runtime, must give the same
// output bytes, exit status and variable table, and both runs must leave
// nothing behind (no nesting depth, no frames, no values).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::differential {

// The nesting bound of both runs: deep enough for every path to the bound,
// shallow enough that the plain reading, which recurses natively for every
// nested run, stays quick.
inline constexpr size_t kNestingBound = 200;
// The memory each run's values may take: a generated script may grow a
// text or the stack without end, and without a cap it would take all of
// the machine's memory (and the checking process with it) before both
// readings stop. A run that reaches it is not compared.
inline constexpr size_t kMemoryCap = size_t(256) << 20;
#ifdef VORN_FUZZING
// Steps each run may take in fuzz builds before it stops quietly. The two
// readings count steps differently (a token, an op), so a run that spends
// its budget is not compared.
inline constexpr uint64_t kStepBudget = 300000;
#endif

struct TVerdict {
  enum TKind {
    Same,
    // Not compared: a run spent its step budget or ran out of memory, where
    // the readings may stop at different points.
    Skipped,
    Different,
  };
  TKind Kind = Same;
  // Different: what differs, the script and both runs; Skipped:
  // why.
  std::string Report;
  // What the compiled run wrote (kept up to a cap), for tallies.
  std::string Output;
};

TVerdict CompareReadings(std::string_view script);

} // namespace vorn::differential
