// Hover: what a keyword does, and where a variable is stored and read.
#include "kit/lsp/features.hpp"

namespace vorn::kit::lsp {

TJson Hover(TLspDocument& document, TLspPosition position, const TLspClient& client) {
  const TLspLines& lines = document.Lines();
  const TKitAnalysis& analysis = document.Analysis();
  const size_t offset = lines.OffsetOf(position);
  std::string text;
  TKitSpan span;
  // A variable's site is tried first, so a token that is also a keyword is described as the
  // variable. The site is passed on so that hovering over a later store shows that store's own
  // block.
  if (auto [variable, site] = analysis.SiteAt(offset); variable) {
    span = site->Name;
    text = DescribeVariable(*variable, document.Text().substr(span.Begin, span.End - span.Begin),
                            site, document.Text(), lines, client.Hover);
  } else if (const TKitToken* token = analysis.TokenAt(offset);
             token && token->Keyword != TVornWord::None) {
    span = token->Span;
    text = DescribeKeyword(token->Keyword, client.Hover);
  } else {
    // Becomes a JSON null, the answer when there is nothing to describe.
    return nullptr;
  }
  return {{"contents",
           {{"kind", client.Hover == TLspMarkup::Markdown ? "markdown" : "plaintext"},
            {"value", text}}},
          {"range", ToJson(lines.RangeOf(span))}};
}

} // namespace vorn::kit::lsp
