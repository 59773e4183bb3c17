// The language server's framing and positions, on the byte streams and
// texts that a whole session cannot aim at exactly: every way a header part
// can be wrong, messages cut anywhere, and code units of every encoding.
// The sessions themselves are tested with real clients (tests/editor).
#include "kit/lsp/documents.hpp"
#include "kit/lsp/framing.hpp"
#include "kit/lsp/positions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorn::kit::lsp;

// What a reader makes of a stream: "body" for a message, "!" and the
// reason for a fault; fed whole, or a byte at a time.
std::vector<std::string> Frames(std::string_view stream, bool byteByByte) {
  TLspFrameReader reader;
  std::vector<std::string> out;
  auto drain = [&] {
    while (std::optional<TLspFrame> frame = reader.Next())
      out.push_back(frame->Error.empty() ? frame->Body : std::string("!").append(frame->Error));
  };
  if (byteByByte) {
    for (char byte : stream) {
      reader.Feed(std::string_view(&byte, 1));
      drain();
    }
  } else {
    reader.Feed(stream);
    drain();
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(LspFraming, SplitsMessagesAndRecoversFromFaults) {
  const std::string good = Framed("{\"a\":1}");
  const std::string large = "Content-Length: " + std::to_string(kMostBodyBytes + 1) + "\r\n\r\n";
  struct TCase {
    std::string Stream;
    Lines Expected;
  } cases[] = {
      {good + Framed("[]"), {"{\"a\":1}", "[]"}},
      {"content-length: 2\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{}",
       {"{}"}},
      {"Content-Length: 2\n\n{}", {"{}"}}, // line feeds alone
      {"\r\n" + good, {"{\"a\":1}"}},      // an empty line between messages
      {"Content-Type: x\r\n\r\n{}" + good, {"!a header part without Content-Length", "{\"a\":1}"}},
      {"Content-Length: twelve\r\n\r\n{}" + good,
       {"!a Content-Length that is no length in bytes", "{\"a\":1}"}},
      {"Content-Length: -2\r\n\r\n{}" + good,
       {"!a Content-Length that is no length in bytes", "{\"a\":1}"}},
      {"Content-Length: 2\r\nContent-Length: 3\r\n\r\n{} " + good,
       {"!a Content-Length that is no length in bytes", "{\"a\":1}"}},
      // A body with no header part, the next message right after it.
      {"{\"jsonrpc\":\"2.0\"}" + good, {"!bytes that begin no header line", "{\"a\":1}"}},
      {"hello\r\n\r\n" + good, {"!bytes that begin no header line", "{\"a\":1}"}},
      // Too long a message is skipped, and the next one read.
      {large + std::string(kMostBodyBytes + 1, ' ') + good,
       {"!a message longer than 67108864 bytes", "{\"a\":1}"}},
      {std::string(9000, 'x') + good, {"!a header part longer than 8192 bytes", "{\"a\":1}"}},
      // A length too short leaves bytes that begin no header; one too long
      // takes the next message's beginning, and its end makes no message.
      {"Content-Length: 3\r\n\r\n{}}" + good, {"{}}", "{\"a\":1}"}},
      {"Content-Length: 1\r\n\r\n{}" + good,
       {"{", "!bytes that begin no header line", "{\"a\":1}"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stream.substr(0, 80));
    EXPECT_EQ(Frames(c.Stream, false), c.Expected);
    if (c.Stream.size() < 20000) {
      EXPECT_EQ(Frames(c.Stream, true), c.Expected) << "byte by byte";
    }
  }
}

TEST(LspFraming, KnowsWhenAMessageIsCutShort) {
  TLspFrameReader reader;
  EXPECT_FALSE(reader.HoldsPart());
  reader.Feed("Content-Length: 10\r\n\r\n{\"a\"");
  EXPECT_FALSE(reader.Next());
  EXPECT_TRUE(reader.HoldsPart());
  reader.Feed(":123}\r\n");
  ASSERT_TRUE(reader.Next());
  EXPECT_FALSE(reader.HoldsPart()) << "a line break after a message is no part of one";
}

TEST(LspPositions, CountTheUnitsOfEachEncoding) {
  // "é" is two bytes of UTF-8 and one unit of UTF-16; "𝄞" four bytes, two
  // units of UTF-16, one of UTF-32.
  const std::string text = "a\xC3\xA9 \xF0\x9D\x84\x9E x\r\nnext\rlast";
  const size_t x = 9; // the byte offset of the x
  struct TCase {
    TLspEncoding Encoding;
    size_t Column;
  } cases[] = {{TLspEncoding::Utf8, 9}, {TLspEncoding::Utf16, 6}, {TLspEncoding::Utf32, 5}};
  for (const TCase& c : cases) {
    const TLspLines lines(text, c.Encoding);
    EXPECT_EQ(lines.PositionOf(x), (TLspPosition{0, c.Column}));
    EXPECT_EQ(lines.OffsetOf({0, c.Column}), x);
    EXPECT_EQ(lines.LineCount(), 3u) << "CR LF and a lone CR both end lines";
    EXPECT_EQ(lines.PositionOf(text.find("next")), (TLspPosition{1, 0}));
    EXPECT_EQ(lines.PositionOf(text.find("last") + 2), (TLspPosition{2, 2}));
    EXPECT_EQ(lines.PositionOf(x + 1), (TLspPosition{0, c.Column + 1})) << "the line's end";
    EXPECT_EQ(lines.PositionOf(x + 2), (TLspPosition{0, c.Column + 1})) << "inside CR LF";
    EXPECT_EQ(lines.OffsetOf({0, 1000}), x + 1) << "past the line's end";
    EXPECT_EQ(lines.OffsetOf({7, 0}), text.size()) << "past the last line";
  }
  // Inside a character: its start.
  EXPECT_EQ(TLspLines(text, TLspEncoding::Utf16).OffsetOf({0, 4}), 4u);
  EXPECT_EQ(TLspLines(text, TLspEncoding::Utf8).OffsetOf({0, 2}), 1u);
  // A byte that begins no character counts as one.
  EXPECT_EQ(TLspLines("\xFF\x80z", TLspEncoding::Utf16).PositionOf(2), (TLspPosition{0, 2}));
}

TEST(LspDocuments, ApplyEditsInTheirOrder) {
  TLspDocuments documents(TLspEncoding::Utf16);
  TLspDocument& document = documents.Open("file:///a.vorn", "x 1 =\n\xC3\xA9 $ println\n", 1);
  // Each edit's range is in the text as the edit before left it.
  document.Edit({{0, 2}, {0, 3}}, "22");
  document.Edit({{1, 1}, {1, 1}}, "y");
  EXPECT_EQ(document.Text(), "x 22 =\n\xC3\xA9y $ println\n");
  EXPECT_EQ(document.Analysis().Variables.size(), 2u) << "read anew after the edits";
  document.Edit({{1, 0}, {5, 0}}, "");
  EXPECT_EQ(document.Text(), "x 22 =\n");
  document.Replace("z");
  EXPECT_EQ(document.Text(), "z");
  EXPECT_EQ(documents.Find("file:///a.vorn"), &document);
  EXPECT_TRUE(documents.Close("file:///a.vorn"));
  EXPECT_EQ(documents.Find("file:///a.vorn"), nullptr);
}

} // namespace
