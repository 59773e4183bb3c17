// The outline of a document: its variables as symbols, and its blocks as
// folding ranges.
#include "kit/lsp/features.hpp"

#include <algorithm>

namespace vorn::kit::lsp {

namespace {

// The protocol's kinds of symbols.
constexpr int kSymbolFunction = 12;
constexpr int kSymbolVariable = 13;
// Procedures nest in the outline up to this depth; those deeper are
// listed at it, so that no script makes an answer too deep to write.
constexpr size_t kMostSymbolDepth = 32;

struct TSymbol {
  const TKitVariable* Variable;
  TKitSpan Span; // from the name to the "=", or to the end of the block stored
  TKitSpan Name;
  std::vector<size_t> Children;
};

// Editors show a symbol by its name, which may not be empty.
std::string NameOf(const TKitVariable& variable) {
  return variable.Name.empty() ? "\"\"" : variable.Name;
}

// Whether only blanks stand before `offset` in its line.
bool BeginsLine(std::string_view text, std::string_view line, size_t offset) {
  const size_t start = static_cast<size_t>(line.data() - text.data());
  for (size_t at = start; at < offset; ++at)
    if (static_cast<unsigned char>(text[at]) > 32) return false;
  return true;
}

// A symbol for each variable stored, at its first store, by place.
std::vector<TSymbol> SymbolsOf(const TKitAnalysis& analysis) {
  std::vector<TSymbol> symbols;
  for (const TKitVariable& variable : analysis.Variables) {
    const TKitSite* store = variable.FirstStore();
    if (!store) continue;
    TKitSpan span{store->Name.Begin, store->Word.End};
    if (store->Block) span.End = std::max(span.End, store->Block->End);
    symbols.push_back(TSymbol{&variable, span, store->Name, {}});
  }
  std::sort(symbols.begin(), symbols.end(),
            [](const TSymbol& a, const TSymbol& b) { return a.Span.Begin < b.Span.Begin; });
  return symbols;
}

TJson SymbolJson(const std::vector<TSymbol>& symbols, size_t index, const TLspLines& lines) {
  const TSymbol& symbol = symbols[index];
  const bool block = symbol.Variable->HoldsBlock();
  TJson json = {{"name", NameOf(*symbol.Variable)},
                {"kind", block ? kSymbolFunction : kSymbolVariable},
                {"range", ToJson(lines.RangeOf(symbol.Span))},
                {"selectionRange", ToJson(lines.RangeOf(symbol.Name))}};
  if (block) json["detail"] = "block";
  if (!symbol.Children.empty()) {
    TJson children = TJson::array();
    for (size_t child : symbol.Children)
      children.push_back(SymbolJson(symbols, child, lines));
    json["children"] = std::move(children);
  }
  return json;
}

// A store inside the block of a procedure is that procedure's child.
TJson Hierarchy(std::vector<TSymbol>& symbols, const TLspLines& lines) {
  std::vector<size_t> roots;
  std::vector<size_t> open; // the procedures around the symbol at hand
  for (size_t i = 0; i < symbols.size(); ++i) {
    while (!open.empty() && symbols[open.back()].Span.End < symbols[i].Span.End)
      open.pop_back();
    (open.empty() ? roots : symbols[open.back()].Children).push_back(i);
    if (symbols[i].Variable->HoldsBlock() && open.size() < kMostSymbolDepth) open.push_back(i);
  }
  TJson all = TJson::array();
  for (size_t root : roots)
    all.push_back(SymbolJson(symbols, root, lines));
  return all;
}

} // namespace

TJson DocumentSymbols(TLspDocument& document, const TLspClient& client) {
  const TLspLines& lines = document.Lines();
  std::vector<TSymbol> symbols = SymbolsOf(document.Analysis());
  if (client.HierarchicalSymbols) return Hierarchy(symbols, lines);
  TJson all = TJson::array();
  for (const TSymbol& symbol : symbols)
    all.push_back(
        {{"name", NameOf(*symbol.Variable)},
         {"kind", symbol.Variable->HoldsBlock() ? kSymbolFunction : kSymbolVariable},
         {"location", {{"uri", document.Uri()}, {"range", ToJson(lines.RangeOf(symbol.Span))}}}});
  return all;
}

TJson FoldingRanges(TLspDocument& document) {
  const TLspLines& lines = document.Lines();
  const std::string_view text = document.Text();
  TJson ranges = TJson::array();
  size_t lastStart = SIZE_MAX;
  for (const TKitToken& token : document.Analysis().Tokens) {
    if (token.Kind != TKitTokenKind::Block || token.Span.End == token.Span.Begin) continue;
    const size_t start = lines.PositionOf(token.Span.Begin).Line;
    size_t end = lines.PositionOf(token.Span.End - 1).Line;
    // A close brace that begins its line stays in sight, as in other
    // languages with braces.
    if (token.Closed && BeginsLine(text, lines.Line(end), token.Span.End - 1)) --end;
    // One range a line: the outermost block that starts there.
    if (end <= start || start == lastStart) continue;
    lastStart = start;
    TJson range = {{"startLine", start}, {"endLine", end}};
    if (token.Comment == TKitComment::Is) range["kind"] = "comment";
    ranges.push_back(std::move(range));
  }
  return ranges;
}

} // namespace vorn::kit::lsp
