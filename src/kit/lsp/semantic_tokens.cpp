// Semantic tokens: what the checker knows and a grammar cannot, such as
// which words name variables, which blocks never run (the language's
// comment), and where the strings of a block end (at a brace, as the block
// is read).
#include "kit/lsp/features.hpp"

#include <unordered_map>

namespace vorn::kit::lsp {

namespace {

// The legend: the index of each type and the bit of each modifier.
enum TType : int { kKeyword, kOperator, kString, kVariable, kFunction, kComment };
constexpr const char* kTypeNames[] = {"keyword",  "operator", "string",
                                      "variable", "function", "comment"};
constexpr int kDeclaration = 1;

// Keywords spelt with letters read as keywords, the others as operators.
TType KeywordType(TVornWord word) {
  for (char c : InfoOf(word).Spelling)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return kKeyword;
  return kOperator;
}

// Writes tokens as the protocol packs them: five numbers each, relative to
// the token before. A token over several lines is given line by line, as a
// client that cannot take one over lines needs.
class TPacker {
public:
  explicit TPacker(const TLspLines& lines) : lines_(lines) {}

  void Add(TKitSpan span, TType type, int modifiers) {
    const TLspPosition start = lines_.PositionOf(span.Begin);
    const TLspPosition end = lines_.PositionOf(span.End);
    for (size_t line = start.Line; line <= end.Line; ++line) {
      const size_t from = line == start.Line ? start.Character : 0;
      const size_t to = line == end.Line ? end.Character : lines_.Units(lines_.Line(line));
      if (to > from) Put(line, from, to - from, type, modifiers);
    }
  }
  TJson Data() { return std::move(data_); }

private:
  void Put(size_t line, size_t character, size_t length, TType type, int modifiers) {
    data_.push_back(line - line_);
    data_.push_back(line == line_ ? character - character_ : character);
    data_.push_back(length);
    data_.push_back(static_cast<int>(type));
    data_.push_back(modifiers);
    line_ = line;
    character_ = character;
  }

  const TLspLines& lines_;
  TJson data_ = TJson::array();
  size_t line_ = 0;
  size_t character_ = 0;
};

} // namespace

TJson SemanticTokensLegend() {
  return {{"tokenTypes", kTypeNames}, {"tokenModifiers", {"declaration"}}};
}

TJson SemanticTokens(TLspDocument& document) {
  const TKitAnalysis& analysis = document.Analysis();
  // The sites by the place of their names: whether they store, and whether
  // the variable holds a block.
  std::unordered_map<size_t, std::pair<bool, bool>> sites;
  for (const TKitVariable& variable : analysis.Variables)
    for (const TKitSite& site : variable.Sites)
      sites[site.Name.Begin] = {site.Kind == TKitSiteKind::Store, variable.HoldsBlock()};
  TPacker packer(document.Lines());
  for (const TKitToken& token : analysis.Tokens) {
    if (token.Comment == TKitComment::Within) continue;
    if (token.Comment == TKitComment::Is) {
      packer.Add(token.Span, kComment, 0);
      continue;
    }
    if (token.Kind == TKitTokenKind::Block) continue;
    if (auto site = sites.find(token.Span.Begin); site != sites.end()) {
      packer.Add(token.Span, site->second.second ? kFunction : kVariable,
                 site->second.first ? kDeclaration : 0);
    } else if (token.Kind == TKitTokenKind::String) {
      packer.Add(token.Span, kString, 0);
    } else if (token.Keyword != TVornWord::None) {
      packer.Add(token.Span, KeywordType(token.Keyword), 0);
    }
  }
  return {{"data", packer.Data()}};
}

} // namespace vorn::kit::lsp
