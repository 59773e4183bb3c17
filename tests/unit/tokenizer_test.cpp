// The tokenizer as the interpreter exposes it: NextToken moves one token from
// Source into Token. Also the long-block path of the scanner, where matching
// braces come from an index kept with the owning text.
#include "core/runtime.hpp"
#include "core/text.hpp"
#include "core/tokenizer.hpp"
#include "engine/interpreter.hpp"
#include "words/word_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {
namespace {

using namespace std::string_literals;

const std::string kEscapeError(kUnterminatedEscape);

struct TokenStep {
  TokenKind Kind;
  std::string Token;
  std::string Source; // what is left unread after the call
};

struct TokenCase {
  std::string Name;
  std::string Text;
  std::vector<TokenStep> Steps;
  // Most texts are read to their end; then every further call must give an
  // empty word and leave both strings empty.
  bool ReachesEnd = true;
};

// Prints only the name, so that failures of binary cases stay readable.
void PrintTo(const TokenCase& c, std::ostream* out) {
  *out << c.Name;
}

// Walks `text` with NextToken of an interpreter that has nothing else to do.
class TokenWalker {
public:
  explicit TokenWalker(std::string text) : text_(std::move(text)), in_(runtime_) {
    in_.Source = text_;
  }
  TokenKind Next() { return in_.NextToken(); }
  std::string Token() const { return std::string(in_.Token.View()); }
  std::string Source() const { return std::string(in_.Source); }

private:
  std::string text_;
  TVornRuntime runtime_{[](std::string_view) { return true; }};
  TVornInterpreter in_;
};

void ExpectSteps(TokenWalker& walker, const std::vector<TokenStep>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i + 1));
    TokenKind kind = walker.Next();
    EXPECT_EQ(kind, steps[i].Kind);
    EXPECT_EQ(walker.Token(), steps[i].Token);
    EXPECT_EQ(walker.Source(), steps[i].Source);
  }
}

void ExpectExhausted(TokenWalker& walker) {
  for (int extra = 0; extra < 3; ++extra) {
    SCOPED_TRACE("call after the end " + std::to_string(extra + 1));
    EXPECT_EQ(walker.Next(), tkWord);
    EXPECT_EQ(walker.Token(), "");
    EXPECT_EQ(walker.Source(), "");
  }
}

class NextTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NextTokenTest, GivesKindTokenAndRest) {
  const TokenCase& c = GetParam();
  TokenWalker walker(c.Text);
  ExpectSteps(walker, c.Steps);
  if (c.ReachesEnd) ExpectExhausted(walker);
}

const std::vector<TokenCase> kTokenCases = {
    // Words and whitespace.
    {"EmptyText", "", {}},
    {"WhitespaceOnly", " \t\n\r\x01\x1f\x0b ", {{tkWord, "", ""}}},
    {"TwoWords", "abc def", {{tkWord, "abc", " def"}, {tkWord, "def", ""}}},
    {"WordKeepsEndingWhitespace", "abc\n\ndef", {{tkWord, "abc", "\n\ndef"}, {tkWord, "def", ""}}},
    {"HighAndDeleteBytesAreWordBytes",
     "\x7f\x80z\xff \xc3\xa9",
     {{tkWord, "\x7f\x80z\xff", " \xc3\xa9"}, {tkWord, "\xc3\xa9", ""}}},
    {"CloseBraceInsideWord", "a}b", {{tkWord, "a}b", ""}}},
    {"LoneCloseBrace", "} x", {{tkWord, "}", " x"}, {tkWord, "x", ""}}},
    {"BlockInsideWord", "a{b} c", {{tkWord, "a{b}", " c"}, {tkWord, "c", ""}}},
    {"QuotesInsideWord", "a\"b\"", {{tkWord, "a\"b\"", ""}}},
    {"BackslashInsideWord", "a\\", {{tkWord, "a\\", ""}}},

    // Zero bytes end the text; nothing after one is read.
    {"ZeroByteEndsWord", "abc\0def ghi"s, {{tkWord, "abc", ""}}},
    {"ZeroByteFirst", "\0abc"s, {{tkWord, "", ""}}},
    {"ZeroByteAfterWhitespace", "a \0b"s, {{tkWord, "a", " "}, {tkWord, "", ""}}},
    {"ZeroByteEndsBlock", "{ab\0cd}"s, {{tkBlock, "ab", ""}}},
    {"ZeroByteEndsString", "\"ab\0cd\""s, {{tkString, "ab", ""}}},

    // Blocks.
    {"NestedBlock", "{a {b} c} d", {{tkBlock, "a {b} c", " d"}, {tkWord, "d", ""}}},
    {"EmptyBlock", "{}", {{tkBlock, "", ""}}},
    {"BlockKeepsBytesAsWritten", "{ \"a\\n\"\n\tx }", {{tkBlock, " \"a\\n\"\n\tx ", ""}}},
    {"BraceInQuotesCounts", "{ \"}\" }", {{tkBlock, " \"", "\" }"}, {tkString, " }", ""}}},
    {"BraceAfterBackslashCounts", "{\\}x}", {{tkBlock, "\\", "x}"}, {tkWord, "x}", ""}}},
    {"UnclosedBlock", "{ 1 2", {{tkBlock, " 1 2", ""}}},
    {"UnclosedNestedBlock", "{{}", {{tkBlock, "{}", ""}}},
    {"BlockNeedsNoWhitespaceAfter", "{a}b", {{tkBlock, "a", "b"}, {tkWord, "b", ""}}},
    {"BlockAfterBlock", "{a}{b}", {{tkBlock, "a", "{b}"}, {tkBlock, "b", ""}}},

    // Strings.
    {"PlainString", "\"a b\tc\nd\" e", {{tkString, "a b\tc\nd", " e"}, {tkWord, "e", ""}}},
    {"EmptyString", "\"\"", {{tkString, "", ""}}},
    {"LineFeedEscape", "\"a\\nb\"", {{tkString, "a\nb", ""}}},
    {"CarriageReturnEscape", "\"a\\rb\"", {{tkString, "a\rb", ""}}},
    {"OtherEscapesGiveTheByte", "\"\\\"\\\\\\t\\ \\{\\\xff\"", {{tkString, "\"\\t {\xff", ""}}},
    {"EscapedLineFeedByte", "\"a\\\nb\"", {{tkString, "a\nb", ""}}},
    {"UnclosedString", "\"abc", {{tkString, "abc", ""}}},
    {"UnclosedStringAfterEscape", "\"a\\\"", {{tkString, "a\"", ""}}},
    {"StringsNeedNoWhitespace", "\"a\"\"b\"", {{tkString, "a", "\"b\""}, {tkString, "b", ""}}},
    {"StringThenWord", "\"a\"b", {{tkString, "a", "b"}, {tkWord, "b", ""}}},

    // The one token error: a backslash with nothing after it. Source is left
    // as it was, so asking again gives the same error.
    {"BackslashLastByte",
     "\"abc\\",
     {{tkError, kEscapeError, "\"abc\\"}, {tkError, kEscapeError, "\"abc\\"}},
     false},
    {"BackslashLastByteAfterWord",
     "7 \"abc\\",
     {{tkWord, "7", " \"abc\\"}, {tkError, kEscapeError, " \"abc\\"}},
     false},
    {"BackslashBeforeZeroByte", "\"abc\\\0xyz"s, {{tkError, kEscapeError, "\"abc\\\0xyz"s}}, false},
};

INSTANTIATE_TEST_SUITE_P(Tokenizer, NextTokenTest, ::testing::ValuesIn(kTokenCases),
                         [](const auto& info) { return info.param.Name; });

// Every byte from 1 to 32 separates words; every byte from 33 up belongs to
// the word it stands in, braces and quotes included when not first.
TEST(NextTokenBytes, EveryByteInsideAWord) {
  for (int byte = 1; byte <= 255; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    const std::string text = {'x', char(byte), 'y'};
    TokenWalker walker(text);
    if (byte <= 32) {
      ExpectSteps(walker, {{tkWord, "x", text.substr(1)}, {tkWord, "y", ""}});
    } else {
      ExpectSteps(walker, {{tkWord, text, ""}});
    }
    ExpectExhausted(walker);
  }
}

TEST(NextTokenBytes, EveryByteAtTheStart) {
  for (int byte = 1; byte <= 255; ++byte) {
    if (byte == '{' || byte == '"') continue; // these start blocks and strings
    SCOPED_TRACE("byte " + std::to_string(byte));
    std::string text = std::string(1, char(byte)) + "z";
    TokenWalker walker(text);
    ExpectSteps(walker, {{tkWord, byte <= 32 ? "z" : text, ""}});
    ExpectExhausted(walker);
  }
}

// The scanner against a plain byte-by-byte reading of the token rules, on
// every short text over bytes that matter to them: texts that end inside a
// word and texts that end in whitespace or a zero byte take different loops.
struct PlainToken {
  TokenKind Kind = tkWord;
  size_t Begin = 0;
  size_t Length = 0;
  size_t Next = 0; // where the scan goes on; unchanged after an error
};

PlainToken PlainNext(std::string_view text, size_t at) {
  const size_t end = text.size();
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  size_t i = at;
  while (i < end && byte(i) >= 1 && byte(i) <= 32)
    ++i;
  if (i < end && text[i] == '{') {
    size_t depth = 1;
    size_t j = i + 1;
    for (; j < end; ++j) {
      if (text[j] == '{') ++depth;
      if (text[j] == '}' && --depth == 0) break;
    }
    return {tkBlock, i + 1, j - i - 1, j < end ? j + 1 : end};
  }
  if (i < end && text[i] == '"') {
    size_t j = i + 1;
    for (; j < end && text[j] != '"'; ++j) {
      if (text[j] != '\\') continue;
      if (j + 1 >= end) return {tkError, 0, 0, at};
      ++j;
    }
    return {tkString, i + 1, j - i - 1, j < end ? j + 1 : end};
  }
  size_t j = i;
  while (j < end && byte(j) > 32)
    ++j;
  return {tkWord, i, j - i, j};
}

// Reads the whole of `text` with the scanner and with the plain reading. The
// bytes are copied to a buffer of exactly their size, so that a read past the
// end shows under AddressSanitizer.
void ExpectAgreesWithPlainReading(const std::string& text) {
  std::vector<char> bytes(text.begin(), text.end());
  std::string_view view(bytes.data(), bytes.size());
  TVornScanner scanner(view);
  TVornScannedToken token;
  for (size_t calls = 0; calls <= text.size() + 1; ++calls) {
    PlainToken want = PlainNext(view, scanner.Position());
    TokenKind kind = scanner.Next(token);
    ASSERT_EQ(kind, want.Kind) << "text \"" << text << "\", call " << calls;
    if (kind != tkError) {
      ASSERT_EQ(token.Begin, want.Begin) << "text \"" << text << "\", call " << calls;
      ASSERT_EQ(token.Length, want.Length) << "text \"" << text << "\", call " << calls;
    }
    ASSERT_EQ(scanner.Position(), want.Next) << "text \"" << text << "\", call " << calls;
    if (kind == tkError || want.Next == text.size()) break;
  }
}

TEST(Scanner, AgreesWithPlainReadingOnAllShortTexts) {
  const std::string alphabet = "a\xff \n{}\"\\"s + '\0';
  std::string text;
  std::vector<size_t> digits;
  for (size_t length = 0; length <= 5; ++length) {
    digits.assign(length, 0);
    for (bool more = true; more;) {
      text.clear();
      for (size_t digit : digits)
        text.push_back(alphabet[digit]);
      ExpectAgreesWithPlainReading(text);
      if (HasFatalFailure()) return;
      // The next text: count up in base alphabet.size().
      more = false;
      for (size_t& digit : digits) {
        if (++digit < alphabet.size()) {
          more = true;
          break;
        }
        digit = 0;
      }
    }
  }
}

// Bytes that mean nothing inside strings and blocks, among them neighbours of
// quote, backslash and braces (one bit or one step away) and bytes with the
// high bit set, which scans that test many bytes at once could mistake.
std::string Filler(size_t length) {
  const std::string bytes = "a#!\xa2[]|~z\xdc\xfb\xfd\x01\x7f \x03"s + '\0';
  std::string filler;
  for (size_t i = 0; i < length; ++i)
    filler.push_back(bytes[i % bytes.size()]);
  return filler;
}

// Strings and blocks whose quotes, backslashes and braces fall at every
// distance from where the scan starts and from the end of the text.
TEST(Scanner, AgreesWithPlainReadingAtEveryDistanceFromStartAndEnd) {
  const std::vector<std::string> openers = {"\"", "{", "{{", "x{"};
  const std::vector<std::string> middles = {
      "\"", "\\\"", "\\", "\\\\\"", "\\\\", "\"\"", "}", "{}", "{}}", "}}", "{\"}\"}", "\\}",
  };
  for (const std::string& opener : openers)
    for (const std::string& middle : middles)
      for (size_t before = 0; before <= 17; ++before)
        for (size_t after = 0; after <= 17; ++after) {
          ExpectAgreesWithPlainReading(opener + Filler(before) + middle + Filler(after));
          if (HasFatalFailure()) return;
        }
}

// Escapes decoded against a plain reading of their rule.
std::string PlainDecode(std::string_view raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      out.push_back(raw[i]);
      continue;
    }
    char next = raw[++i];
    out.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next);
  }
  return out;
}

TEST(DecodeString, ReplacesEscapes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"plain", "plain"},
      {"a\\nb", "a\nb"},
      {"\\r\\n", "\r\n"},
      {"\\\\", "\\"},
      {"\\\"quoted\\\"", "\"quoted\""},
      {"\\q\\N\\R", "qNR"},
      {"end\\", "end\\"},                   // a last backslash escapes nothing
      {"\\\\\\", "\\\\"},                   // an escaped backslash, then a last one
      {"\\\xff\\"s + '\0', "\xff"s + '\0'}, // any byte may be escaped
  };
  for (const auto& [raw, want] : cases) {
    std::string out = "left over from before";
    DecodeString(raw, out);
    EXPECT_EQ(out, want) << "raw \"" << raw << "\"";
  }
}

TEST(DecodeString, AgreesWithPlainDecodingAtEveryDistanceFromStartAndEnd) {
  const std::vector<std::string> escapes = {"\\n", "\\r", "\\\\", "\\\"", "\\", "\\n\\r", "\\\\\\"};
  for (const std::string& escape : escapes)
    for (size_t before = 0; before <= 17; ++before)
      for (size_t after = 0; after <= 17; ++after) {
        const std::string raw = Filler(before) + escape + Filler(after);
        std::vector<char> bytes(raw.begin(), raw.end());
        std::string out;
        DecodeString(std::string_view(bytes.data(), bytes.size()), out);
        ASSERT_EQ(out, PlainDecode(raw)) << "raw \"" << raw << "\"";
      }
}

// The keyword lookup against a plain search of the word table.
TVornWord PlainKeywordOf(std::string_view word) {
  for (size_t i = 0; i < kWordCount; ++i)
    if (kWords[i].Spelling == word) return static_cast<TVornWord>(i);
  return TVornWord::None;
}

void ExpectKeywordOf(std::string_view word) {
  EXPECT_EQ(KeywordOf(word), PlainKeywordOf(word)) << "word \"" << word << "\"";
}

TEST(KeywordOf, AgreesWithPlainSearch) {
  ExpectKeywordOf("");
  // Every word of one and two bytes, keywords among them.
  for (int first = 0; first < 256; ++first) {
    ExpectKeywordOf(std::string(1, char(first)));
    for (int second = 0; second < 256; ++second)
      ExpectKeywordOf(std::string{char(first), char(second)});
  }
  // Near misses of every keyword: each byte changed, a byte added or taken
  // away anywhere, and the keyword's end bytes around a middle made 32 or 256
  // bytes longer (the slot sees only some low bits of a word's length).
  for (std::string_view spelling : Keywords()) {
    const std::string keyword(spelling);
    ExpectKeywordOf(keyword);
    for (size_t at = 0; at <= keyword.size(); ++at) {
      for (char byte : {'\0', 'a', '=', '!', '\xff'}) {
        if (at < keyword.size()) {
          std::string changed = keyword;
          changed[at] = changed[at] == byte ? char(byte + 1) : byte;
          ExpectKeywordOf(changed);
        }
        ExpectKeywordOf(keyword.substr(0, at) + byte + keyword.substr(at));
      }
      if (at < keyword.size()) ExpectKeywordOf(keyword.substr(0, at) + keyword.substr(at + 1));
    }
    if (keyword.empty()) continue;
    for (size_t longer : {size_t{32}, size_t{256}}) {
      const std::string middle(keyword.size() + longer - 2, keyword.size() > 2 ? keyword[1] : 'x');
      ExpectKeywordOf(keyword.front() + middle + keyword.back());
    }
  }
}

// Long blocks: beyond the direct scan's reach the scanner asks the brace index
// of the text that owns the bytes. Its answers must be those of a plain scan.

struct ScanResult {
  TokenKind Kind;
  std::string Token;
  std::string Rest;
};

ScanResult ScanFirst(std::string_view text, const TVornText* owner) {
  TVornScanner scanner(text, owner);
  TVornScannedToken token;
  TokenKind kind = scanner.Next(token);
  return {kind, std::string(scanner.Bytes(token)), std::string(scanner.Rest())};
}

void ExpectScan(const ScanResult& got, const ScanResult& want) {
  EXPECT_EQ(got.Kind, want.Kind);
  // Whole texts of many kilobytes make useless messages; sizes and a
  // comparison say enough.
  EXPECT_EQ(got.Token.size(), want.Token.size());
  EXPECT_TRUE(got.Token == want.Token);
  EXPECT_EQ(got.Rest.size(), want.Rest.size());
  EXPECT_TRUE(got.Rest == want.Rest);
}

// A body longer than the direct scan's reach, with balanced nested blocks,
// quotes and backslashes spread through it.
std::string LongBody(size_t length) {
  std::string body;
  while (body.size() < length)
    body += " x {y {\"z\\\"} w} ";
  return body;
}

struct LongBlockCase {
  std::string Name;
  std::string Text;
  ScanResult Want;
};

std::vector<LongBlockCase> LongBlockCases() {
  const std::string body = LongBody(70000);
  return {
      {"Closed", "{" + body + "} tail", {tkBlock, body, " tail"}},
      {"Unclosed", "{" + body, {tkBlock, body, ""}},
      {"InnerBraceLeftOpen", "{{" + body + "}", {tkBlock, "{" + body + "}", ""}},
      {"CloseBraceAfterZeroByte", "{" + body + "\0}"s, {tkBlock, body, ""}},
      {"LeadingWhitespace", "\n\t {" + body + "}}", {tkBlock, body, "}"}},
  };
}

TEST(LongBlock, OwnerIndexAgreesWithPlainScan) {
  for (const LongBlockCase& c : LongBlockCases()) {
    SCOPED_TRACE(c.Name);
    TVornText owner(c.Text);
    std::string_view code = CutAtZero(owner.View());
    {
      SCOPED_TRACE("scanned through the owner");
      ExpectScan(ScanFirst(code, &owner), c.Want);
    }
    {
      SCOPED_TRACE("scanned without an owner");
      ExpectScan(ScanFirst(code, nullptr), c.Want);
    }
    {
      SCOPED_TRACE("NextToken");
      TokenWalker walker(c.Text);
      ScanResult got{walker.Next(), walker.Token(), walker.Source()};
      ExpectScan(got, c.Want);
    }
  }
}

// Nesting deeper than the direct scan's reach. Entering the text at any depth
// must find the brace that matches the one there, not some other level's.
TEST(LongBlock, DeepNestingEnteredAtAnyDepth) {
  constexpr size_t kDepth = 100000;
  const std::string text = std::string(kDepth, '{') + "x" + std::string(kDepth, '}') + " tail";
  TVornText owner(text);
  for (size_t depth : {size_t(0), size_t(1), size_t(2), kDepth / 2, kDepth - 2, kDepth - 1}) {
    SCOPED_TRACE("entered at depth " + std::to_string(depth));
    size_t inner = kDepth - depth - 1;
    ScanResult want{tkBlock, std::string(inner, '{') + "x" + std::string(inner, '}'),
                    std::string(depth, '}') + " tail"};
    std::string_view code = owner.View().substr(depth);
    ExpectScan(ScanFirst(code, &owner), want);
    ExpectScan(ScanFirst(code, nullptr), want);
  }
}

// Block values are views of the script; scanning one finds its place in the
// owner's bytes by its offset there.
TEST(LongBlock, NestedBlocksScannedThroughTheirViews) {
  constexpr size_t kDepth = 70000;
  const std::string prefix = "}}{{ \"{\" ";
  const std::string text =
      prefix + std::string(kDepth, '{') + "x" + std::string(kDepth, '}') + " tail";
  TVornText owner(text);
  TVornText block = owner.Slice(prefix.size(), text.size() - prefix.size());
  for (size_t level = 0; level < 3; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    size_t inner = kDepth - level - 1;
    std::string wantToken = std::string(inner, '{') + "x" + std::string(inner, '}');
    TVornScanner scanner(block.View(), &block);
    TVornScannedToken token;
    ASSERT_EQ(scanner.Next(token), tkBlock);
    ASSERT_EQ(token.Length, wantToken.size());
    ASSERT_TRUE(scanner.Bytes(token) == wantToken);
    size_t offset = static_cast<size_t>(scanner.Bytes(token).data() - block.data());
    block = block.Slice(offset, token.Length);
  }
}

// The owner's written bytes may grow by an append in place after its brace
// index was built; a scan reaching into the new bytes must see them.
TEST(LongBlock, IndexFollowsBytesAppendedInPlace) {
  const std::string body = LongBody(70000);
  TVornText head = TVornText::WithCapacity(2 * body.size());
  head.AppendInPlace("{" + body);
  ExpectScan(ScanFirst(head.View(), &head), {tkBlock, body, ""});

  TVornText grown = TVornText::Concat(head, "} tail");
  ASSERT_EQ(grown.Rep()->Owner, head.Rep()) << "the append was expected to happen in place";
  ExpectScan(ScanFirst(grown.View(), &grown), {tkBlock, body, " tail"});
  ExpectScan(ScanFirst(head.View(), &head), {tkBlock, body, ""});
}

} // namespace
} // namespace vorn
