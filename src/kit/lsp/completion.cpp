// Completion of keywords and of the document's variable names.
#include "kit/lsp/features.hpp"

namespace vorn::kit::lsp {

namespace {

// The protocol's kinds of completion items.
constexpr int kKindFunction = 3;
constexpr int kKindVariable = 6;
constexpr int kKindKeyword = 14;

// Where the word that ends at `offset` begins: words end at whitespace,
// and a block or a string literal ends before the next word begins.
size_t WordStart(std::string_view text, size_t offset) {
  size_t begin = offset;
  while (begin > 0) {
    const unsigned char byte = static_cast<unsigned char>(text[begin - 1]);
    if (byte <= 32 || byte == '{' || byte == '}' || byte == '"') break;
    --begin;
  }
  return begin;
}

TJson Documentation(std::string text, TLspMarkup markup) {
  return {{"kind", markup == TLspMarkup::Markdown ? "markdown" : "plaintext"},
          {"value", std::move(text)}};
}

TJson Item(std::string_view label, int kind, std::string detail, TJson documentation,
           const TJson& range) {
  return {{"label", label},
          {"kind", kind},
          {"detail", std::move(detail)},
          {"documentation", std::move(documentation)},
          {"textEdit", {{"range", range}, {"newText", label}}}};
}

} // namespace

TJson Completion(TLspDocument& document, TLspPosition position, const TLspClient& client) {
  const TLspLines& lines = document.Lines();
  const TKitAnalysis& analysis = document.Analysis();
  const std::string_view text = document.Text();
  const size_t offset = lines.OffsetOf(position);
  TJson items = TJson::array();
  // Inside a string literal nothing is a word (its closing quote is not
  // part of what it holds).
  if (const TKitToken* token = analysis.TokenAt(offset > 0 ? offset - 1 : 0);
      token && token->Kind == TKitTokenKind::String && token->Span.Begin < offset &&
      (offset < token->Span.End || !token->Closed))
    return items;
  const TJson range = ToJson(lines.RangeOf(TKitSpan{WordStart(text, offset), offset}));
  for (const TVornWordInfo& info : kWords) {
    if (info.Spelling.empty()) continue; // the end of a text, which no one writes
    const TVornWord word = KeywordOf(info.Spelling);
    const std::string effect = EffectOf(word);
    items.push_back(Item(info.Spelling, kKindKeyword, effect.empty() ? "keyword" : effect,
                         Documentation(std::string(info.Summary), client.Documentation), range));
  }
  for (const TKitVariable& variable : analysis.Variables) {
    // As the text writes it, quotes and escapes included.
    const TKitSpan name = variable.Sites.front().Name;
    const std::string_view written = text.substr(name.Begin, name.End - name.Begin);
    const TKitSite* store = variable.FirstStore();
    const bool block = variable.HoldsBlock();
    items.push_back(Item(
        written, block ? kKindFunction : kKindVariable,
        block ? "variable holding a block" : "variable",
        Documentation(DescribeVariable(variable, written, store, text, lines, client.Documentation),
                      client.Documentation),
        range));
  }
  return items;
}

} // namespace vorn::kit::lsp
