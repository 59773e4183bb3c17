// Reading every token of a script. A block's contents are tokenized anew
// when it runs, so they are read here as a text of their own: a brace in a
// quoted string of a block ends the block, a string inside it may hold what
// the outer reading took for braces.
#include "kit/tokens.hpp"

#include "core/text.hpp"
#include "core/tokenizer.hpp"

#include <algorithm>
#include <string_view>

namespace vorn::kit {

namespace {

class TTokenWalk {
public:
  explicit TTokenWalk(const TKitSource& source)
      : source_(source), owner_(source.Text()), bytes_(owner_.View()) {}

  std::vector<TKitToken> Walk();

private:
  struct TText {
    size_t Begin;
    size_t Length;
    bool InComment;
  };

  void WalkText(const TText& text);
  // Whether the tokens after a block are the word 0 and the word if, which
  // make the block the language's comment.
  bool CommentFollows(TVornScanner scanner, size_t base) const;
  TKitToken& Add(TKitTokenKind kind, size_t begin, size_t end, bool inComment);

  const TKitSource& source_;
  // The text in a runtime text of its own, so that the tokenizer's index of
  // braces serves long blocks (see TVornScanner).
  TVornText owner_;
  std::string_view bytes_;
  std::vector<TText> pending_;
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

void TTokenWalk::WalkText(const TText& text) {
  const size_t base = text.Begin;
  const std::string_view view = bytes_.substr(text.Begin, text.Length);
  TVornScanner scanner(view, &owner_);
  size_t commentWords = 0; // the 0 and if after a comment block still to mark
  for (;;) {
    const size_t before = scanner.Position();
    TVornScannedToken token;
    const TokenKind kind = scanner.Next(token);
    const size_t at = base + token.Begin;
    const size_t viewEnd = base + view.size();
    switch (kind) {
    case tkError: {
      // A string cut by a backslash that escapes nothing: it runs from its
      // quote to the end of the text, where the run stops.
      size_t quote = base + before;
      while (quote < viewEnd && static_cast<unsigned char>(bytes_[quote]) <= 32)
        ++quote;
      Add(TKitTokenKind::String, quote, viewEnd, text.InComment).Closed = false;
      return;
    }
    case tkString:
    case tkBlock: {
      const bool closed = token.Begin + token.Length < view.size();
      const bool block = kind == tkBlock;
      TKitToken& added = Add(block ? TKitTokenKind::Block : TKitTokenKind::String, at - 1,
                             closed ? at + token.Length + 1 : viewEnd, text.InComment);
      added.Closed = closed;
      if (!block) continue;
      const bool comment = !text.InComment && CommentFollows(scanner, base);
      if (comment) {
        added.Comment = TKitComment::Is;
        commentWords = 2;
      }
      pending_.push_back(TText{at, token.Length, text.InComment || comment});
      continue;
    }
    case tkWord: break;
    }
    if (token.Length == 0) return; // the end of the text
    TKitToken& word = Add(TKitTokenKind::Word, at, at + token.Length, text.InComment);
    word.Keyword = KeywordOf(bytes_.substr(at, token.Length));
    if (commentWords > 0) {
      word.Comment = TKitComment::Is;
      --commentWords;
    }
  }
}

std::vector<TKitToken> TTokenWalk::Walk() {
  pending_.push_back(TText{0, bytes_.size(), false});
  while (!pending_.empty()) {
    const TText text = pending_.back();
    pending_.pop_back();
    WalkText(text);
  }
  std::sort(tokens_.begin(), tokens_.end(),
            [](const TKitToken& a, const TKitToken& b) { return a.Span.Begin < b.Span.Begin; });
  return std::move(tokens_);
}

} // namespace

std::vector<TKitToken> TokensOf(const TKitSource& source) {
  return TTokenWalk(source).Walk();
}

} // namespace vorn::kit
