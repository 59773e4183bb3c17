// Each value word of the table bound to its rule: one way to call any rule,
// and the one answer to whether a word can end its run.
//
// The build checks here that a word's table line and its rule agree: a rule
// returns bool exactly when its line says the word may end its run.
#pragma once

#include "words/rules.hpp"
#include "words/word_table.hpp"

#include <type_traits>

namespace vorn {

template <TVornWord Word> struct TWordRule;

#define VORN_WORD_RULE(Id, Spelling, Pops, Pushes, Role, ...)                                      \
  VORN_IF_##Role(template <>                                                                       \
                 struct TWordRule<TVornWord::Id> { static constexpr auto Rule = &Rule##Id; };)
VORN_WORDS(VORN_WORD_RULE)
#undef VORN_WORD_RULE

// Runs the rule of `Word` on `operands` (and, for a word with a result, the
// place of its result); false when the word ended its run.
template <TVornWord Word, class... Operands>
[[gnu::always_inline]] inline bool ApplyRule(TVornRuntime& runtime, Operands&&... operands) {
  constexpr auto rule = TWordRule<Word>::Rule;
  using Returns = decltype(rule(runtime, static_cast<Operands&&>(operands)...));
  static_assert(std::is_same_v<Returns, bool> == InfoOf(Word).Ends,
                "a rule returns bool (false: the run ends) exactly when its word may end the run");
  if constexpr (InfoOf(Word).Ends) {
    return rule(runtime, static_cast<Operands&&>(operands)...);
  } else {
    rule(runtime, static_cast<Operands&&>(operands)...);
    return true;
  }
}

// Whether `word` can end its run with these operands (null: not known until
// it runs): never for a word whose line says it does not end runs.
inline bool WordMayEnd(TVornWord word, const TVornObject* left, const TVornObject* right) {
  switch (word) {
#define VORN_MAY_END_CASE(Id, Spelling, Pops, Pushes, Role, ...)                                   \
  case TVornWord::Id: return InfoOf(TVornWord::Id).Ends && MayEnd<TVornWord::Id>(left, right);
    VORN_WORDS(VORN_MAY_END_CASE)
#undef VORN_MAY_END_CASE
  default: return false;
  }
}

} // namespace vorn
