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

// An item; its edit is the list's, where the client takes one for all.
TJson Item(std::string_view label, int kind, std::string detail, const TJson* range) {
  TJson item = {{"label", label}, {"kind", kind}, {"detail", std::move(detail)}};
  if (range) item["textEdit"] = {{"range", *range}, {"newText", label}};
  return item;
}

// A variable's name as the text first writes it, quotes and escapes
// included.
std::string_view Written(std::string_view text, const TKitVariable& variable) {
  const TKitSpan name = variable.Sites.front().Name;
  return text.substr(name.Begin, name.End - name.Begin);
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
  const TJson* edit = client.CompletionDefaults ? nullptr : &range;
  for (const TVornWordInfo& info : kWords) {
    if (info.Spelling.empty()) continue; // the end of a text, which no one writes
    const TVornWord word = KeywordOf(info.Spelling);
    const std::string effect = EffectOf(word);
    TJson item = Item(info.Spelling, kKindKeyword, effect.empty() ? "keyword" : effect, edit);
    item["documentation"] = Documentation(std::string(info.Summary), client.Documentation);
    items.push_back(std::move(item));
  }
  // A variable's documentation, which reads all its sites, is made when
  // the client shows the item (ResolveCompletion): a long script has
  // thousands of variables.
  for (const TKitVariable& variable : analysis.Variables) {
    const bool block = variable.HoldsBlock();
    TJson item = Item(Written(text, variable), block ? kKindFunction : kKindVariable,
                      block ? "variable holding a block" : "variable", edit);
    item["data"] = variable.Name;
    items.push_back(std::move(item));
  }
  if (!client.CompletionDefaults) return items;
  return {{"isIncomplete", false}, {"itemDefaults", {{"editRange", range}}}, {"items", items}};
}

TJson ResolveCompletion(TJson item, TLspDocument* document, const TLspClient& client) {
  auto name = item.find("data");
  if (!document || name == item.end() || !name->is_string()) return item;
  const TKitVariable* variable =
      document->Analysis().VariableNamed(name->get_ref<const std::string&>());
  if (!variable) return item; // changed since
  const std::string_view written = Written(document->Text(), *variable);
  item["documentation"] =
      Documentation(DescribeVariable(*variable, written, variable->FirstStore(), document->Text(),
                                     document->Lines(), client.Documentation),
                    client.Documentation);
  return item;
}

} // namespace vorn::kit::lsp
