// Finding silencing markers.
#include "kit/markers.hpp"

#include <algorithm>
#include <optional>

namespace vorn::kit {

namespace {

constexpr std::string_view kMarker = "vornkit:";
constexpr std::string_view kIgnore = "ignore";

bool IsBlank(char byte) {
  return static_cast<unsigned char>(byte) - 1u < 32u;
}

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && IsBlank(text[at]))
    ++at;
  return at;
}

// The word starting at `at` (up to a blank or a close brace), and where it ends.
std::string_view WordAt(std::string_view text, size_t at, size_t& end) {
  end = at;
  while (end < text.size() && !IsBlank(text[end]) && text[end] != '}')
    ++end;
  return text.substr(at, end - at);
}

// The checks a marker names, after "vornkit:" at `at`, when the marker is
// whole: "ignore", check names, and then the close brace, a 0 and "if".
std::optional<uint32_t> ReadMarker(std::string_view text, size_t at) {
  size_t end = 0;
  if (WordAt(text, SkipBlanks(text, at), end) != kIgnore) return std::nullopt;
  uint32_t checks = 0;
  for (;;) {
    at = SkipBlanks(text, end);
    if (at >= text.size()) return std::nullopt;
    if (text[at] == '}') break;
    std::optional<TKitCheck> check = CheckNamed(WordAt(text, at, end));
    if (!check) return std::nullopt;
    checks |= 1u << static_cast<unsigned>(*check);
  }
  // "} 0 if": the block is never run.
  at = SkipBlanks(text, at + 1);
  if (WordAt(text, at, end) != "0" || end == at) return std::nullopt;
  at = SkipBlanks(text, end);
  if (WordAt(text, at, end) != "if") return std::nullopt;
  if (end < text.size() && !IsBlank(text[end])) return std::nullopt;
  return checks;
}

} // namespace

std::vector<TKitMarker> FindMarkers(const TKitSource& source) {
  std::string_view text = source.Text();
  std::vector<TKitMarker> markers;
  for (size_t at = text.find(kMarker); at != std::string_view::npos;
       at = text.find(kMarker, at + 1)) {
    // The marker opens its block: only blanks between the brace and it.
    size_t brace = at;
    while (brace > 0 && IsBlank(text[brace - 1]))
      --brace;
    if (brace == 0 || text[brace - 1] != '{') continue;
    std::optional<uint32_t> checks = ReadMarker(text, at + kMarker.size());
    if (!checks) continue;
    markers.push_back(TKitMarker{source.PlaceOf(brace - 1).Line, *checks});
  }
  return markers;
}

void ApplyMarkers(const std::vector<TKitMarker>& markers,
                  std::vector<TKitDiagnostic>& diagnostics) {
  if (markers.empty()) return;
  auto silenced = [&](const TKitDiagnostic& diagnostic) {
    auto [first, last] =
        std::equal_range(markers.begin(), markers.end(), TKitMarker{diagnostic.Begin.Line, 0},
                         [](const TKitMarker& a, const TKitMarker& b) { return a.Line < b.Line; });
    return std::any_of(first, last,
                       [&](const TKitMarker& marker) { return marker.Silences(diagnostic.Check); });
  };
  diagnostics.erase(std::remove_if(diagnostics.begin(), diagnostics.end(), silenced),
                    diagnostics.end());
}

} // namespace vorn::kit
