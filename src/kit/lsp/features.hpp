// What the server answers about a document: each function makes the
// result of one request (or the diagnostics it publishes), as JSON.
#pragma once

#include "kit/lsp/descriptions.hpp"
#include "kit/lsp/documents.hpp"
#include "kit/lsp/protocol.hpp"

namespace vorn::kit::lsp {

// What the client said at initialisation that changes the answers.
struct TLspClient {
  TLspEncoding Encoding = TLspEncoding::Utf16;
  TLspMarkup Hover = TLspMarkup::PlainText;
  TLspMarkup Documentation = TLspMarkup::PlainText;
  bool HierarchicalSymbols = false;
  // The client takes a completion list's edit range for all its items.
  bool CompletionDefaults = false;
};

// The checker's diagnostics, as Diagnostic objects.
TJson Diagnostics(TLspDocument& document);
// A Hover for the keyword or the variable at a position, or null.
TJson Hover(TLspDocument& document, TLspPosition position, const TLspClient& client);
// The stores of the variable whose name is at a position, or null.
TJson Definition(TLspDocument& document, TLspPosition position);
// Its sites, stores included or not.
TJson References(TLspDocument& document, TLspPosition position, bool stores);
// The keywords and the document's variable names that fit the word before
// a position; none inside a string.
TJson Completion(TLspDocument& document, TLspPosition position, const TLspClient& client);
// A completion item with its documentation, for a variable of `document`
// (the document of the last completion, if still open), whose name is the
// item's data; as it came otherwise.
TJson ResolveCompletion(TJson item, TLspDocument* document, const TLspClient& client);
// The variables stored in the document: those holding blocks (the
// script's procedures) as functions, the others as variables.
TJson DocumentSymbols(TLspDocument& document, const TLspClient& client);
// The blocks that span lines.
TJson FoldingRanges(TLspDocument& document);
// Semantic tokens of the whole document, and the legend their numbers
// refer to.
TJson SemanticTokens(TLspDocument& document);
TJson SemanticTokensLegend();

} // namespace vorn::kit::lsp
