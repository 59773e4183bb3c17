// The output stream hands its bytes over in pieces of its buffer's size at
// most, however long a write: its buffer is taken once and never grows, so
// that writing needs no memory when memory has run out.
#include "core/output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

std::string Translated(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(OutputStream, LongWritesGoOutInPiecesWithEveryLineEndWhole) {
  constexpr size_t kBuffer = 1 << 16; // at most
  std::string lines;
  for (int i = 0; lines.size() < 300000; ++i)
    lines += std::to_string(i) + (i % 3 ? "\n" : " x\n");
  const std::vector<std::string> writes = {std::string(1 << 20, 'a'), lines, lines + "tail"};
  for (const std::string& text : writes) {
    std::vector<std::string> pieces;
    {
      TVornOutput output([&pieces](std::string_view bytes) {
        pieces.emplace_back(bytes);
        return true;
      });
      output.Write(text);
    }
    std::string joined;
    for (const std::string& piece : pieces) {
      EXPECT_LE(piece.size(), kBuffer);
      EXPECT_NE(piece.back(), '\r') << "a line end split between two pieces";
      joined += piece;
    }
    EXPECT_EQ(joined, Translated(text));
    EXPECT_GE(pieces.size(), Translated(text).size() / kBuffer);
  }
}

} // namespace
} // namespace vorn
