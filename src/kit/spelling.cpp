// Nearest keywords and names by case and by edits.
#include "kit/spelling.hpp"

#include "words/word_table.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace vorn::kit {

namespace {

constexpr bool IsLetter(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}
constexpr unsigned char Lower(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + 32) : byte;
}

constexpr bool AllLetters(std::string_view word) {
  if (word.empty()) return false;
  for (char byte : word)
    if (!IsLetter(static_cast<unsigned char>(byte))) return false;
  return true;
}

// Edits allowed from a keyword of this length.
constexpr size_t AllowedEdits(size_t length) {
  return length >= 7 ? 2 : length >= 5 ? 1 : 0;
}

// The keywords spelt with letters only: the only ones that a slip of case
// or of typing reaches from an ordinary word.
constexpr size_t CountLetterKeywords() {
  size_t count = 0;
  for (std::string_view keyword : Keywords())
    count += AllLetters(keyword);
  return count;
}
constexpr auto kLetterKeywords = [] {
  std::array<std::string_view, CountLetterKeywords()> words{};
  size_t next = 0;
  for (std::string_view keyword : Keywords())
    if (AllLetters(keyword)) words[next++] = keyword;
  return words;
}();

constexpr size_t kLongestWord = 24;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(static_cast<unsigned char>(a[i])) != Lower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Edits between two words of at most kLongestWord bytes (optimal string
// alignment: bytes added, dropped or changed, and neighbours swapped).
size_t Edits(std::string_view a, std::string_view b, bool ignoreCase) {
  auto at = [ignoreCase](std::string_view word, size_t i) {
    const auto byte = static_cast<unsigned char>(word[i]);
    return ignoreCase ? Lower(byte) : byte;
  };
  std::array<std::array<uint8_t, kLongestWord + 1>, kLongestWord + 1> d{};
  for (size_t i = 0; i <= a.size(); ++i)
    d[i][0] = static_cast<uint8_t>(i);
  for (size_t j = 0; j <= b.size(); ++j)
    d[0][j] = static_cast<uint8_t>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const unsigned char x = at(a, i - 1);
      const unsigned char y = at(b, j - 1);
      size_t best = std::min<size_t>(
          {d[i - 1][j] + 1u, d[i][j - 1] + 1u, d[i - 1][j - 1] + (x != y ? 1u : 0u)});
      if (i > 1 && j > 1 && x == at(b, j - 2) && at(a, i - 2) == y)
        best = std::min<size_t>(best, d[i - 2][j - 2] + 1u);
      d[i][j] = static_cast<uint8_t>(best);
    }
  }
  return d[a.size()][b.size()];
}

size_t Apart(size_t a, size_t b) {
  return a > b ? a - b : b - a;
}

} // namespace

std::optional<std::string_view> NearKeyword(std::string_view word) {
  if (word.size() < 2 || word.size() > kLongestWord) return std::nullopt;
  // Every candidate is spelt with letters only, so a word with more other
  // bytes than the most edits allowed is none of them: most names and all
  // numbers leave here.
  size_t others = 0;
  for (char byte : word)
    others += !IsLetter(static_cast<unsigned char>(byte));
  if (others > AllowedEdits(SIZE_MAX)) return std::nullopt;

  std::optional<std::string_view> nearest;
  size_t fewest = SIZE_MAX;
  for (std::string_view keyword : kLetterKeywords) {
    const size_t allowed = AllowedEdits(keyword.size());
    const size_t apart = Apart(word.size(), keyword.size());
    if (apart == 0 && SameIgnoringCase(word, keyword)) return keyword;
    if (allowed == 0 || apart > allowed || others > allowed) continue;
    const size_t edits = Edits(word, keyword, /*ignoreCase=*/true);
    if (edits <= allowed && edits < fewest) {
      fewest = edits;
      nearest = keyword;
    }
  }
  return nearest;
}

std::optional<std::string_view> NearName(std::string_view name,
                                         const std::vector<std::string_view>& names) {
  if (name.empty() || name.size() > kLongestWord) return std::nullopt;
  const size_t allowed = name.size() <= 4 ? 1 : 2;
  std::optional<std::string_view> nearest;
  size_t fewest = SIZE_MAX;
  for (std::string_view other : names) {
    if (other.size() > kLongestWord || Apart(name.size(), other.size()) > allowed) continue;
    const size_t edits = Edits(name, other, /*ignoreCase=*/false);
    if (edits <= allowed && edits < fewest) {
      fewest = edits;
      nearest = other;
    }
  }
  return nearest;
}

} // namespace vorn::kit
