// The documents a client has open: their text as the client holds it, and
// the checker's reading of it, made again after each change on first need.
#pragma once

#include "kit/analysis.hpp"
#include "kit/lsp/positions.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::kit::lsp {

class TLspDocument {
public:
  TLspDocument(std::string uri, std::string text, int64_t version, TLspEncoding encoding);
  TLspDocument(const TLspDocument&) = delete;
  TLspDocument& operator=(const TLspDocument&) = delete;

  const std::string& Uri() const { return uri_; }
  std::string_view Text() const { return text_; }
  int64_t Version() const { return version_; }
  const TKitAnalysis& Analysis();
  const TLspLines& Lines();

  // The text replaced whole, or the bytes of a range of it (in the
  // positions of the text as it is before this change).
  void Replace(std::string text);
  void Edit(TLspRange range, std::string_view text);
  void SetVersion(int64_t version) { version_ = version; }

private:
  void Changed();

  std::string uri_;
  std::string text_;
  int64_t version_;
  TLspEncoding encoding_;
  std::optional<TLspLines> lines_;
  std::optional<TKitAnalysis> analysis_;
};

class TLspDocuments {
public:
  explicit TLspDocuments(TLspEncoding encoding = TLspEncoding::Utf16) : encoding_(encoding) {}
  void SetEncoding(TLspEncoding encoding) { encoding_ = encoding; }
  TLspEncoding Encoding() const { return encoding_; }

  // Opening a document that is open already replaces it.
  TLspDocument& Open(const std::string& uri, std::string text, int64_t version);
  bool Close(const std::string& uri);
  TLspDocument* Find(const std::string& uri);

private:
  TLspEncoding encoding_;
  std::map<std::string, TLspDocument> open_;
};

} // namespace vorn::kit::lsp
