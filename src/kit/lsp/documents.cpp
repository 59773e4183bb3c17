// Keeping the open documents.
#include "kit/lsp/documents.hpp"

namespace vorn::kit::lsp {

TLspDocument::TLspDocument(std::string uri, std::string text, int64_t version,
                           TLspEncoding encoding)
    : uri_(std::move(uri)), text_(std::move(text)), version_(version), encoding_(encoding) {}

// Builds the analysis on the first call after a change and hands out the same object until then.
// The reference does not outlive the next Replace or Edit.
const TKitAnalysis& TLspDocument::Analysis() {
  if (!analysis_) analysis_ = Analyze(text_);
  return *analysis_;
}

const TLspLines& TLspDocument::Lines() {
  if (!lines_) lines_.emplace(text_, encoding_);
  return *lines_;
}

// Both caches hold offsets into the old text, so every change of text_ must end here.
void TLspDocument::Changed() {
  lines_.reset();
  analysis_.reset();
}

void TLspDocument::Replace(std::string text) {
  text_ = std::move(text);
  Changed();
}

void TLspDocument::Edit(TLspRange range, std::string_view text) {
  // Both ends are resolved before the text is touched, because they are positions in the old text.
  size_t begin = Lines().OffsetOf(range.Start);
  size_t end = Lines().OffsetOf(range.End);
  // With the ends reversed, the unsigned length below would wrap round and the replacement would
  // run to the end of the text.
  if (end < begin) std::swap(begin, end);
  text_.replace(begin, end - begin, text);
  Changed();
}

TLspDocument& TLspDocuments::Open(const std::string& uri, std::string text, int64_t version) {
  // emplace leaves an existing entry as it is, so the old document has to go first. Pointers and
  // references to it end here.
  open_.erase(uri);
  return open_
      .emplace(std::piecewise_construct, std::forward_as_tuple(uri),
               std::forward_as_tuple(uri, std::move(text), version, encoding_))
      .first->second;
}

bool TLspDocuments::Close(const std::string& uri) {
  return open_.erase(uri) > 0;
}

TLspDocument* TLspDocuments::Find(const std::string& uri) {
  auto found = open_.find(uri);
  return found == open_.end() ? nullptr : &found->second;
}

} // namespace vorn::kit::lsp
