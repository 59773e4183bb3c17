// Finding the blocks around a place, and texts left open.
#include "kit/blocks_around.hpp"

#include "core/tokenizer.hpp"

#include <algorithm>

namespace vorn::kit {

// Each pass of the outer loop scans one level of nesting and, on finding the block whose contents
// hold the offset, narrows the range to them and scans again. In "a {b {c}}" with offset 6, the
// passes push 2 and then 5, and the result is 5, 2. An offset on a brace is outside that brace's
// own block.
std::vector<size_t> BlocksAround(std::string_view text, size_t offset, size_t from, size_t to) {
  std::vector<size_t> braces;
  to = std::min(to, text.size());
  while (from < to && offset >= from && offset < to) {
    TVornScanner scanner(text.substr(from, to - from));
    TVornScannedToken token;
    bool inner = false;
    for (;;) {
      TokenKind kind = scanner.Next(token);
      if (kind == tkError || (kind == tkWord && token.Length == 0)) break;
      const size_t begin = from + token.Begin;
      const size_t end = begin + token.Length;
      if (begin > offset) break;
      if (kind == tkBlock && offset < end) {
        braces.push_back(begin - 1);
        from = begin;
        to = end;
        inner = true;
        break;
      }
      if (end > offset) break;
    }
    if (!inner) break;
  }
  std::reverse(braces.begin(), braces.end());
  return braces;
}

bool EndsOpen(std::string_view text) {
  text = CutAtZero(text);
  TVornScanner scanner(text);
  TVornScannedToken token;
  for (;;) {
    TokenKind kind = scanner.Next(token);
    if (kind == tkError) return true; // a backslash that waits for its byte
    if (kind == tkWord) {
      if (token.Length == 0) return false;
      continue;
    }
    // A closed string or block has its closing byte after its contents, so contents that reach the
    // end of the text were left open: "{a" ends at 2 of 2, "{a}" at 2 of 3.
    if (token.Begin + token.Length == text.size()) return true;
  }
}

} // namespace vorn::kit
