// Shared texts: slices view an owner's bytes, and Concat writes into an
// owner's spare room when the head ends where the owner's written bytes end.
// Whatever is shared, no holder may ever see its bytes change.
#include "core/literal_cache.hpp"
#include "core/text.hpp"
#include "core/value.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

std::string Str(const TVornText& text) {
  return std::string(text.View());
}

enum class Op { Concat, Slice };
enum class Sharing { SameOwner, NewOwner };

struct TextStep {
  Op Kind;
  size_t From; // index of the text the step starts from (0 is the first)
  std::string Tail;
  size_t Offset = 0, Length = 0;
  std::string Want;
  Sharing Owner = Sharing::SameOwner;
};

struct TextCase {
  std::string Name;
  size_t Capacity;
  std::string First;
  std::vector<TextStep> Steps;
};

TextStep Append(size_t from, std::string tail, std::string want, Sharing owner) {
  return {Op::Concat, from, std::move(tail), 0, 0, std::move(want), owner};
}

TextStep Cut(size_t from, size_t offset, size_t length, std::string want) {
  return {Op::Slice, from, "", offset, length, std::move(want), Sharing::SameOwner};
}

// Each step makes a new text from an earlier one; after every step all texts
// made so far must still read as they did when they were made.
TEST(TextSharing, EveryHolderKeepsItsBytes) {
  const Sharing same = Sharing::SameOwner, fresh = Sharing::NewOwner;
  const std::vector<TextCase> cases = {
      {"ChainOfAppends",
       64,
       "abc",
       {Append(0, "def", "abcdef", same), Append(1, "ghi", "abcdefghi", same),
        Append(0, "XYZ", "abcXYZ", fresh), Append(1, "!", "abcdef!", fresh),
        Append(2, "jkl", "abcdefghijkl", same)}},
      {"SiblingHeads",
       64,
       "abc",
       {Append(0, "1", "abc1", same), Append(0, "2", "abc2", fresh), Append(1, "3", "abc13", same),
        Append(2, "4", "abc24", same), Append(1, "5", "abc15", fresh)}},
      {"FullOwnerCopies",
       4,
       "abcd",
       {Append(0, "e", "abcde", fresh), Append(1, "f", "abcdef", same)}},
      {"SlicesAndConcat",
       64,
       "abcdef",
       {Cut(0, 1, 3, "bcd"), Cut(1, 1, 2, "cd"), Append(1, "X", "bcdX", fresh), Cut(0, 3, 3, "def"),
        Append(4, "G", "defG", same), Append(0, "H", "abcdefH", fresh),
        Append(5, "I", "defGI", same)}},
      {"WholeAndEmptySlices",
       16,
       "abc",
       {Cut(0, 0, 3, "abc"), Cut(0, 1, 0, ""), Append(1, "d", "abcd", same)}},
      {"EmptyTail", 16, "abc", {Append(0, "", "abc", same), Append(1, "d", "abcd", same)}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVornText first = TVornText::WithCapacity(c.Capacity);
    first.AppendInPlace(c.First);
    std::vector<TVornText> texts = {first};
    std::vector<std::string> wants = {c.First};
    for (size_t i = 0; i < c.Steps.size(); ++i) {
      const TextStep& step = c.Steps[i];
      SCOPED_TRACE("step " + std::to_string(i + 1));
      const TVornText& from = texts[step.From];
      TVornText made = step.Kind == Op::Concat ? TVornText::Concat(from, step.Tail)
                                               : from.Slice(step.Offset, step.Length);
      EXPECT_EQ(Str(made), step.Want);
      // A joined text that fits a text's own word is short, with no owner;
      // longer ones are appended in place where they can be (never to a
      // short head, which has no owner).
      const bool short_ = step.Kind == Op::Concat && !step.Tail.empty() &&
                          step.Want.size() <= TVornText::kShortBytes;
      if (!made.empty()) {
        EXPECT_EQ(made.IsShort(), short_ || (made.IsShort() && from.IsShort()));
      }
      if (!made.empty() && !made.IsShort()) {
        bool sameOwner = from.Rep() && made.Rep()->Owner == from.Rep()->Owner;
        EXPECT_EQ(sameOwner, step.Owner == Sharing::SameOwner && from.Rep() != nullptr);
      }
      texts.push_back(made);
      wants.push_back(step.Want);
      for (size_t j = 0; j < texts.size(); ++j)
        EXPECT_EQ(Str(texts[j]), wants[j]) << "text " << j << " changed";
    }
  }
}

// Joined copies a few bytes with moves that overlap: every split of every
// length around the short limit must give exactly the bytes joined.
TEST(TextSharing, JoinedGivesEveryByteAtEverySplit) {
  const std::string bytes = "abcdefghij";
  for (size_t length = 0; length <= bytes.size(); ++length) {
    for (size_t split = 0; split <= length; ++split) {
      SCOPED_TRACE(std::to_string(split) + " + " + std::to_string(length - split));
      std::string_view head(bytes.data(), split), tail(bytes.data() + split, length - split);
      TVornText joined = TVornText::Joined(head, tail);
      EXPECT_EQ(Str(joined), bytes.substr(0, length));
      EXPECT_EQ(joined.IsShort(), length <= TVornText::kShortBytes); // the empty text too
    }
  }
}

TEST(TextSharing, ViewsKeepTheirOwnerAlive) {
  TVornText view, joined;
  {
    TVornText owner = TVornText::WithCapacity(32);
    owner.AppendInPlace("hello world");
    view = owner.Slice(6, 5);
    joined = TVornText::Concat(owner, "!");
  }
  EXPECT_EQ(Str(view), "world");
  EXPECT_EQ(Str(joined), "hello world!");
  TVornText inner = view.Slice(1, 3);
  view = TVornText();
  EXPECT_EQ(Str(inner), "orl");
}

TEST(TextSharing, AssignmentToItselfKeepsTheText) {
  TVornText text("abc");
  TVornText& alias = text;
  text = alias;
  EXPECT_EQ(Str(text), "abc");
  text = std::move(alias);
  EXPECT_EQ(Str(text), "abc");
}

// Readings are kept with each text; an extension made in place is another
// text and must be read afresh, while the head keeps its own reading.
TEST(TextSharing, CachedReadingsBelongToOneText) {
  struct Case {
    std::string Head, Tail;
    int32_t HeadInt, JoinedInt;
    double HeadFloat, JoinedFloat;
  };
  // (Heads long enough that the joined text is no short one, which keeps
  // no readings at all.)
  for (const Case& c :
       {Case{"00000012", "3", 12, 123, 12.0, 123.0}, Case{"000001.5", "e2", 1, 1, 1.5, 150.0},
        Case{"       -", "7", 0, -7, 0.0, -7.0}}) {
    SCOPED_TRACE(c.Head + c.Tail);
    TVornText head = TVornText::WithCapacity(16);
    head.AppendInPlace(c.Head);
    TVornObject headValue(head);
    EXPECT_EQ(PlainAsInt(headValue), c.HeadInt);
    EXPECT_EQ(PlainAsFloat(headValue), c.HeadFloat);
    TVornObject joined(TVornText::Concat(head, c.Tail));
    ASSERT_EQ(joined.Text.Rep()->Owner, head.Rep()) << "expected an append in place";
    EXPECT_EQ(PlainAsInt(joined), c.JoinedInt);
    EXPECT_EQ(PlainAsFloat(joined), c.JoinedFloat);
    EXPECT_EQ(PlainAsInt(headValue), c.HeadInt);
    EXPECT_EQ(PlainAsFloat(headValue), c.HeadFloat);
  }
}

// The literal cache matches short literals by a packed key and grows while
// it misses: whatever it gives back must hold exactly the bytes asked for,
// before and after it grew, and equal literals asked in a row share a text.
TEST(LiteralCache, GivesBackExactlyTheBytesAskedForAsItGrows) {
  TVornLiteralCache cache;
  // Every literal of up to ten bytes over two letters: any two of one length
  // differ in some byte, which the key must tell apart.
  std::vector<std::string> literals = {""};
  for (size_t i = 0; i < literals.size() && literals[i].size() < 10; ++i)
    for (char letter : {'a', 'b'})
      literals.push_back(literals[i] + letter);
  for (std::string bytes : {std::string(9, 'a'), std::string(9, 'a') + 'b', std::string(100, 'x'),
                            std::string(99, 'x') + 'y'})
    literals.push_back(bytes); // and some longer ones
  auto expectAll = [&] {
    for (const std::string& bytes : literals) {
      TVornText first = cache.Get(bytes);
      ASSERT_EQ(Str(first), bytes);
      EXPECT_EQ(cache.Get(bytes).Rep(), first.Rep()) << "\"" << bytes << "\" not shared";
    }
  };
  expectAll();
  // Many new literals, as a long script of numbers has: the cache grows to
  // its largest.
  for (size_t i = 0; i < 8 * kSharedLiteralSlots; ++i) {
    const std::string number = std::to_string(i);
    ASSERT_EQ(Str(cache.Get(number)), number);
  }
  expectAll();
  // Renew gives a new text of the same bytes, which Get gives from then on.
  TVornText held = cache.Get("abcd");
  TVornText renewed = cache.Renew("abcd");
  EXPECT_NE(renewed.Rep(), held.Rep());
  EXPECT_EQ(Str(renewed), "abcd");
  EXPECT_EQ(cache.Get("abcd").Rep(), renewed.Rep());
}

// Texts made while a script runs live in the text itself while they fit
// (no allocation, no caches) and behave as any other: their bytes, copies,
// joins past the short length, and the counted copy that code is kept with.
TEST(TextSharing, ShortTextsBehaveAsCountedOnes) {
  for (const std::string& bytes :
       std::vector<std::string>{"a", "u1999", "1234567", "12345678", std::string("a\0b", 3)}) {
    SCOPED_TRACE(bytes);
    TVornText made = TVornText::Made(bytes);
    EXPECT_EQ(made.IsShort(), bytes.size() <= TVornText::kShortBytes);
    EXPECT_EQ(Str(made), bytes);
    TVornText copy = made;
    TVornText moved = std::move(copy);
    EXPECT_EQ(Str(moved), bytes);
    EXPECT_TRUE(copy.empty());
    TVornText shared = made.Shared();
    ASSERT_NE(shared.Rep(), nullptr);
    EXPECT_EQ(Str(shared), bytes);
    EXPECT_EQ(Str(TVornText::Concat(made, "xyz")), bytes + "xyz");
    EXPECT_EQ(Str(TVornText::Concat(TVornText("q"), made.View())), "q" + bytes);
    TVornText appended = made;
    appended.AppendInPlace("!");
    EXPECT_EQ(Str(appended), bytes + "!");
    EXPECT_EQ(Str(made), bytes) << "an append to a copy changed the original";
    EXPECT_EQ(Str(made.Slice(1, bytes.size() - 1)), bytes.substr(1));
  }
  EXPECT_EQ(StringAsInt(TVornText::Made("-42x")), -42);
  EXPECT_EQ(StringAsFloat(TVornText::Made("2.5")), 2.5);
  EXPECT_FALSE(TVornText::Made("").Holds());
}

} // namespace
} // namespace vorn
