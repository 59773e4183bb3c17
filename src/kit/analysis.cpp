// The checker's reading of a script, gathered for editors.
#include "kit/analysis.hpp"

#include "kit/checker.hpp"
#include "kit/lines.hpp"
#include "kit/tokens.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace vorn::kit {

// Turns one pass of the checker over a script into sorted tables that an editor can query by name
// or by text offset. Analyze fills the tables: named sites reported by CheckSource are grouped
// into variables, and the tokens are listed beside them. The lookups depend on that order, and
// return pointers into the tables, or null when nothing matches.
const TKitSite* TKitVariable::FirstStore() const {
  for (const TKitSite& site : Sites)
    if (site.Kind == TKitSiteKind::Store) return &site;
  return nullptr;
}

// Judged by the earliest store in the text alone; a later store of another kind changes nothing,
// and a variable never stored gives false.
bool TKitVariable::HoldsBlock() const {
  const TKitSite* store = FirstStore();
  return store && store->Block;
}

// The binary search needs Variables sorted by Name, as GroupByName leaves them.
const TKitVariable* TKitAnalysis::VariableNamed(std::string_view name) const {
  auto found = std::lower_bound(
      Variables.begin(), Variables.end(), name,
      [](const TKitVariable& variable, std::string_view key) { return variable.Name < key; });
  return found != Variables.end() && found->Name == name ? &*found : nullptr;
}

std::pair<const TKitVariable*, const TKitSite*> TKitAnalysis::SiteAt(size_t offset) const {
  for (const TKitVariable& variable : Variables) {
    auto site = std::find_if(variable.Sites.begin(), variable.Sites.end(),
                             [&](const TKitSite& s) { return s.Name.Holds(offset); });
    if (site != variable.Sites.end()) return {&variable, &*site};
  }
  return {nullptr, nullptr};
}

const TKitToken* TKitAnalysis::TokenAt(size_t offset) const {
  // Words and strings never overlap: the one that begins last at or before
  // the offset is the only one that may hold it.
  auto after =
      std::upper_bound(Tokens.begin(), Tokens.end(), offset,
                       [](size_t at, const TKitToken& token) { return at < token.Span.Begin; });
  while (after != Tokens.begin()) {
    const TKitToken& token = *--after;
    if (token.Kind != TKitTokenKind::Block) return token.Span.Holds(offset) ? &token : nullptr;
    // A block answers only for its first byte; an empty block that ends before the offset is
    // passed over, and the walk goes on to an earlier token.
    if (token.Span.Begin == offset) return &token;
    if (token.Span.Holds(offset)) return nullptr; // between the tokens of a block
  }
  return nullptr;
}

namespace {

std::vector<TKitVariable> GroupByName(std::vector<TKitNamedSite> sites) {
  std::vector<TKitVariable> variables;
  std::unordered_map<std::string_view, size_t> index;
  for (TKitNamedSite& named : sites) {
    // The index keeps positions because push_back may move the variables. For names b, a, b, the
    // third site joins position 0; the final sort then makes those positions stale.
    auto [found, added] = index.try_emplace(named.Name, variables.size());
    if (added) variables.push_back(TKitVariable{named.Name, {}});
    variables[found->second].Sites.push_back(named.Site);
  }
  for (TKitVariable& variable : variables)
    std::sort(variable.Sites.begin(), variable.Sites.end(),
              [](const TKitSite& a, const TKitSite& b) { return a.Name.Begin < b.Name.Begin; });
  std::sort(variables.begin(), variables.end(),
            [](const TKitVariable& a, const TKitVariable& b) { return a.Name < b.Name; });
  return variables;
}

} // namespace

TKitAnalysis Analyze(std::string_view text) {
  TKitSource source(text);
  TKitAnalysis analysis;
  std::vector<TKitNamedSite> sites;
  // Must run before the grouping, which consumes the sites collected here.
  analysis.Diagnostics = CheckSource(source, &sites);
  analysis.Variables = GroupByName(std::move(sites));
  analysis.Tokens = TokensOf(source);
  return analysis;
}

} // namespace vorn::kit
