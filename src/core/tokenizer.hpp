// The tokenizer: splits program text into words, string literals and blocks.
//
// A text is scanned one token at a time. Only a token's first byte decides its
// form: "{" starts a block (braces nest; nothing else inside matters), a
// double quote starts a string literal (backslash escapes), anything else
// starts a word that runs to the next whitespace byte (1 to 32). A zero byte
// ends a text; callers cut texts at their first zero byte before scanning.
#pragma once

#include "core/messages.hpp"
#include "core/text.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

enum TokenKind : int32_t { tkWord = 0, tkError = 1, tkBlock = 2, tkString = 3 };

// Where one token lies in the scanned text. For a string literal, Begin and
// Length cover the raw contents between the quotes (escapes not yet decoded).
// TVornScanner::Next fills every field, so a token is left unset until
// then: it is made for every token of a script.
struct TVornScannedToken {
  TokenKind Kind;
  size_t Begin;
  size_t Length;
  bool HasEscapes;
};

// Positions of matching braces in an owner's bytes, built once when a block
// scan turns out long. Nested blocks are found in their parent's text again on
// every level, so without it deeply nested blocks would cost quadratic time.
class TVornBraceIndex {
public:
  explicit TVornBraceIndex(std::string_view bytes);
  // The matching close brace of the open brace at `open`, if it is closed
  // before `limit`; otherwise `limit`.
  size_t MatchBefore(size_t open, size_t limit) const;
  size_t Covered() const { return covered_; }

private:
  std::vector<uint32_t> opens_;  // positions of "{" in order
  std::vector<uint32_t> closes_; // the matching "}" of each, or kUnmatched
  size_t covered_ = 0;
};

// A cursor over one text. `Owner`, when given, is the text whose bytes these
// are, so that long block scans can share its brace index.
class TVornScanner {
public:
  TVornScanner(std::string_view text, const TVornText* owner = nullptr)
      : text_(text), owner_(owner),
        lastByteEndsWord_(!text.empty() && EndsWord(static_cast<unsigned char>(text.back()))) {}

  // Reads the next token. At the end of the text it gives an empty word and
  // stays at the end. On an error the position is left where it was.
  // Inline: a script run once is scanned token by token as it runs.
  TokenKind Next(TVornScannedToken& token) {
    const size_t end = text_.size();
    size_t i = pos_;
    for (;; ++i) {
      if (i == end) return TakeWord(end, end, token);
      if (!IsWhitespace(ByteAt(i))) break;
    }
    const unsigned char first = ByteAt(i);
    // The scans out of line fill a token of their own: `token` (mostly a
    // local of the caller's token loop) never has its address taken, so it
    // can stay in registers.
    if (first == '{' || first == '"') {
      TVornScannedToken scanned;
      TokenKind kind = first == '{' ? ScanBlock(i, scanned) : ScanString(i, scanned);
      token = scanned;
      return kind;
    }
    return TakeWord(i, WordEnd(i), token);
  }
  size_t Position() const { return pos_; }
  std::string_view Rest() const { return text_.substr(pos_); }
  // A token always lies within the text, so its bytes need no bounds check.
  std::string_view Bytes(const TVornScannedToken& token) const {
    return std::string_view(text_.data() + token.Begin, token.Length);
  }

private:
  static bool IsWhitespace(unsigned char byte) { return byte >= 1 && byte <= 32; }
  // A word runs to the next byte of at most 32: whitespace, or a zero byte.
  static bool EndsWord(unsigned char byte) { return byte <= 32; }
  unsigned char ByteAt(size_t i) const { return static_cast<unsigned char>(text_[i]); }

  // Where the word starting at `begin` (inside the text) ends. A text whose
  // last byte ends words stops every word by itself, so the loop needs no
  // check for the end of the text: it costs one test less per byte. Most
  // texts end so (in a line feed), hence the hint.
  size_t WordEnd(size_t begin) const {
    size_t j = begin;
    if (lastByteEndsWord_) [[likely]] {
      while (!EndsWord(ByteAt(j)))
        ++j;
    } else {
      while (j < text_.size() && !EndsWord(ByteAt(j)))
        ++j;
    }
    return j;
  }

  TokenKind TakeWord(size_t begin, size_t end, TVornScannedToken& token) {
    token.Kind = tkWord;
    token.Begin = begin;
    token.Length = end - begin;
    token.HasEscapes = false;
    pos_ = end;
    return tkWord;
  }
  TokenKind ScanBlock(size_t open, TVornScannedToken& token);
  TokenKind ScanString(size_t quote, TVornScannedToken& token);
  size_t BlockEnd(size_t open) const;
  size_t ScanBlockDirectly(size_t open, size_t limit, bool& complete) const;

  std::string_view text_;
  const TVornText* owner_;
  size_t pos_ = 0;
  bool lastByteEndsWord_; // see WordEnd
};

// The contents of a string literal with its escapes replaced: backslash n is a
// line feed, backslash r a carriage return, and a backslash before any other
// byte gives that byte.
void DecodeString(std::string_view raw, std::string& out);

// The text up to its first zero byte.
std::string_view CutAtZero(std::string_view text);

} // namespace vorn
