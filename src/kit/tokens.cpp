// Reading every token of a script. A block's contents are tokenized anew
// when it runs, so they are read here as a text of their own: a brace in a
// quoted string of a block ends the block, a string inside it may hold what
// the outer reading took for braces.
#include "kit/tokens.hpp"

#include "core/text.hpp"
#include "core/tokenizer.hpp"

#include <string_view>

namespace vorn::kit {

namespace {

// Reads the texts depth first, a scanner for each block that is open on
// the way, so that the tokens come in the order of the text without a
// sort, and no nesting is too deep (the scanners are on a list, not on the
// native stack).
class TTokenWalk {
public:
  explicit TTokenWalk(const TKitSource& source)
      : source_(source), owner_(source.Text()), bytes_(owner_.View()) {}

  std::vector<TKitToken> Walk();

private:
  // A text being read: the script, or a block's contents.
  struct TText {
    TVornScanner Scanner;
    size_t Base;
    size_t Size;
    bool InComment;
    size_t CommentWords = 0; // the 0 and if after a comment block still to mark
  };

  // Reads the next token of the innermost text; false at its end.
  bool Step(TText& text);
  // Whether the tokens after a block are the word 0 and the word if, which
  // make the block the language's comment.
  bool CommentFollows(TVornScanner scanner, size_t base) const;
  TKitToken& Add(TKitTokenKind kind, size_t begin, size_t end, bool inComment);

  const TKitSource& source_;
  // The text in a runtime text of its own, so that the tokenizer's index of
  // braces serves long blocks (see TVornScanner).
  TVornText owner_;
  std::string_view bytes_;
  std::vector<TText> open_;
  std::vector<TKitToken> tokens_;
};

TKitToken& TTokenWalk::Add(TKitTokenKind kind, size_t begin, size_t end, bool inComment) {
  TKitToken& token = tokens_.emplace_back();
  token.Kind = kind;
  const size_t rawBegin = source_.RawOffset(begin);
  token.Span = TKitSpan{rawBegin, end > begin ? source_.RawOffset(end - 1) + 1 : rawBegin};
  token.Comment = inComment ? TKitComment::Within : TKitComment::No;
  return token;
}

bool TTokenWalk::CommentFollows(TVornScanner scanner, size_t base) const {
  TVornScannedToken token;
  if (scanner.Next(token) != tkWord || bytes_.substr(base + token.Begin, token.Length) != "0")
    return false;
  return scanner.Next(token) == tkWord && bytes_.substr(base + token.Begin, token.Length) == "if";
}

bool TTokenWalk::Step(TText& text) {
  const size_t base = text.Base;
  const size_t end = base + text.Size;
  const size_t before = text.Scanner.Position();
  TVornScannedToken token;
  const TokenKind kind = text.Scanner.Next(token);
  const size_t at = base + token.Begin;
  switch (kind) {
  case tkError: {
    // A string cut by a backslash that escapes nothing: it runs from its
    // quote to the end of the text, where the run stops.
    size_t quote = base + before;
    while (quote < end && static_cast<unsigned char>(bytes_[quote]) <= 32)
      ++quote;
    Add(TKitTokenKind::String, quote, end, text.InComment).Closed = false;
    return false;
  }
  case tkString:
  case tkBlock: {
    const bool closed = token.Begin + token.Length < text.Size;
    const bool block = kind == tkBlock;
    TKitToken& added = Add(block ? TKitTokenKind::Block : TKitTokenKind::String, at - 1,
                           closed ? at + token.Length + 1 : end, text.InComment);
    added.Closed = closed;
    if (!block) return true;
    const bool comment = !text.InComment && CommentFollows(text.Scanner, base);
    if (comment) {
      added.Comment = TKitComment::Is;
      text.CommentWords = 2;
    }
    const bool inComment = text.InComment || comment;
    // `text` is not used after this: the list may move it.
    open_.push_back(
        TText{TVornScanner(bytes_.substr(at, token.Length), &owner_), at, token.Length, inComment});
    return true;
  }
  case tkWord: break;
  }
  if (token.Length == 0) return false; // the end of the text
  TKitToken& word = Add(TKitTokenKind::Word, at, at + token.Length, text.InComment);
  word.Keyword = KeywordOf(bytes_.substr(at, token.Length));
  if (text.CommentWords > 0) {
    word.Comment = TKitComment::Is;
    --text.CommentWords;
  }
  return true;
}

std::vector<TKitToken> TTokenWalk::Walk() {
  open_.push_back(TText{TVornScanner(bytes_, &owner_), 0, bytes_.size(), false});
  while (!open_.empty())
    if (!Step(open_.back())) open_.pop_back();
  return std::move(tokens_);
}

} // namespace

std::vector<TKitToken> TokensOf(const TKitSource& source) {
  return TTokenWalk(source).Walk();
}

} // namespace vorn::kit
