// The checker's diagnostics as the protocol's.
#include "kit/lsp/features.hpp"

namespace vorn::kit::lsp {

namespace {

// The protocol's severities and tags.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kTagUnnecessary = 1;

// Code that never runs and a value never read are shown faded.
bool Unnecessary(TKitCheck check) {
  return check == TKitCheck::Unreachable || check == TKitCheck::UnusedVariable;
}

} // namespace

TJson Diagnostics(TLspDocument& document) {
  TJson all = TJson::array();
  const TLspLines& lines = document.Lines();
  for (const TKitDiagnostic& diagnostic : document.Analysis().Diagnostics) {
    TJson item = {
        {"range", ToJson(lines.RangeOf(TKitSpan{diagnostic.Begin.Offset, diagnostic.End.Offset}))},
        {"severity",
         diagnostic.Severity == TKitSeverity::Error ? kSeverityError : kSeverityWarning},
        {"code", CheckName(diagnostic.Check)},
        {"source", "vornkit"},
        {"message", diagnostic.Message}};
    if (Unnecessary(diagnostic.Check)) item["tags"] = {kTagUnnecessary};
    all.push_back(std::move(item));
  }
  return all;
}

} // namespace vorn::kit::lsp
