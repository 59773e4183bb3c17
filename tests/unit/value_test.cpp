// Values and their conversions: the constructors, the four conversions of
// every kind, and block values, which run each time they are converted.
#include "captured_runtime.hpp"

#include "core/value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vorn {
namespace {

// Copies the viewed characters into a std::string, so EXPECT_EQ compares whole texts and can print
// both sides when they differ.
std::string Str(const TVornText& text) {
  return std::string(text.View());
}

// Holds a value and the exact contents expected of its four public fields. Kind is a plain int32_t
// because some rows use numbers outside the named kinds, 7 and -1.
struct FieldsCase {
  std::string Name;
  TVornObject Value;
  int32_t Kind;
  int32_t IntValue;
  double FloatValue;
  std::string Text;
};

// Every constructor fills the field of its kind and leaves the others zero
// or empty.
TEST(ValueConstruction, FillsOnlyThePayloadOfItsKind) {
  // Singles between 2^26 and 2^27 lie 8 apart, so 123456789.0f is already 123456792 before it is
  // widened. In the kind 1 row the reading skips the leading blanks and stops at the first letter,
  // giving 12.
  const std::vector<FieldsCase> cases = {
      {"default", TVornObject(), vkNull, 0, 0.0, ""},
      {"integer", TVornObject(int32_t(-7)), vkInt, -7, 0.0, ""},
      {"single widened", TVornObject(123456789.0f), vkFloat, 0, 123456792.0, ""},
      {"string", TVornObject(TVornText("abc")), vkString, 0, 0.0, "abc"},
      {"kind 1 reads an integer", TVornObject(vkInt, "  12abc"), vkInt, 12, 0.0, ""},
      // Read at full double precision, not rounded to single.
      {"kind 2 reads a double", TVornObject(vkFloat, "0.1"), vkFloat, 0, 0.1, ""},
      {"kind 3 keeps the text", TVornObject(vkString, " 1 "), vkString, 0, 0.0, " 1 "},
      {"kind 4 keeps the text", TVornObject(vkBlock, " 1 2 + "), vkBlock, 0, 0.0, " 1 2 + "},
      {"kind 0 keeps nothing", TVornObject(vkNull, "42"), vkNull, 0, 0.0, ""},
      {"unknown kind keeps nothing", TVornObject(7, "42"), 7, 0, 0.0, ""},
      {"negative kind keeps nothing", TVornObject(-1, "42"), -1, 0, 0.0, ""},
  };
  for (const FieldsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Value.Kind, c.Kind);
    EXPECT_EQ(c.Value.IntValue, c.IntValue);
    // Compared without tolerance: 0.1 read as a single and then widened would differ from the
    // double 0.1 and fail here.
    EXPECT_EQ(c.Value.FloatValue, c.FloatValue);
    EXPECT_EQ(Str(c.Value.Text), c.Text);
  }
}

struct PlainCase {
  std::string Name;
  TVornObject Value;
  int32_t Int;
  // Rows built from a float expect that float widened, as in static_cast<double>(3.9f), since 3.9L
  // is a different number.
  long double Float;
  std::string String; // also the source text of every kind but blocks
};

TEST(ValueConversion, PlainKinds) {
  // Some rows rest on arithmetic. 3e9 does not fit 32 bits and wraps: 3000000000 - 4294967296 =
  // -1294967296. 16777217 is 2^24 + 1, which a single would turn into 16777216. The text "1e5"
  // gives 1 as an integer, where reading stops at the e, but 100000 as a floating value. For -0.0f
  // only the text shows that the sign is dropped, because -0.0 == 0.0 holds.
  const std::vector<PlainCase> cases = {
      {"default value", TVornObject(), 0, 0.0L, "nullpo"},
      {"unknown kind", TVornObject(7, "42"), 0, 0.0L, "nullpo"},
      {"integer", TVornObject(int32_t(-5)), -5, -5.0L, "-5"},
      {"zero", TVornObject(int32_t(0)), 0, 0.0L, "0"},
      {"smallest integer", TVornObject(int32_t(-2147483647 - 1)), -2147483647 - 1, -2147483648.0L,
       "-2147483648"},
      // Exact: only a floating value made by a word is rounded to single.
      {"integer beyond single precision", TVornObject(int32_t(16777217)), 16777217, 16777217.0L,
       "16777217"},
      {"floating 2.5", TVornObject(2.5f), 2, 2.5L, "2.5"},
      {"floating 3.9", TVornObject(3.9f), 3, static_cast<double>(3.9f), "3.9"},
      {"floating -3.9", TVornObject(-3.9f), -3, static_cast<double>(-3.9f), "-3.9"},
      {"floating beyond 32 bits", TVornObject(3e9f), -1294967296, 3e9L, "3e+09"},
      {"floating 1e20", TVornObject(1e20f), 0, static_cast<double>(1e20f), "1e+20"},
      {"floating one tenth", TVornObject(0.1f), 0, static_cast<double>(0.1f), "0.1"},
      {"floating negative zero", TVornObject(-0.0f), 0, 0.0L, "0"},
      {"full double from text", TVornObject(vkFloat, "0.1"), 0, static_cast<long double>(0.1),
       "0.1"},
      {"string 1.5", TVornObject(TVornText("1.5")), 1, 1.5L, "1.5"},
      {"string with blanks", TVornObject(TVornText("  42abc")), 42, 42.0L, "  42abc"},
      {"string no number", TVornObject(TVornText("abc")), 0, 0.0L, "abc"},
      {"empty string", TVornObject(TVornText("")), 0, 0.0L, ""},
      {"string hexadecimal", TVornObject(TVornText("0x1A")), 0, 0.0L, "0x1A"},
      {"string with exponent", TVornObject(TVornText("1e5")), 1, 100000.0L, "1e5"},
  };
  // One runtime serves the whole table, as converting these kinds is expected to write nothing;
  // the check after the loop covers all rows at once.
  CapturedRuntime captured;
  for (const PlainCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Twice: the readings of a text are kept with it after the first time.
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(c.Value.AsInt(captured.Runtime), c.Int);
      // Follows AsInt on the same object, so for "1e5" a kept integer reading of 1 must not be
      // handed out as the floating one.
      EXPECT_EQ(c.Value.AsFloat(captured.Runtime), c.Float);
      EXPECT_EQ(Str(c.Value.AsString(captured.Runtime)), c.String);
      EXPECT_EQ(Str(c.Value.AsSource()), c.String);
    }
  }
  EXPECT_EQ(captured.TakeOutput(), "");
}

// A NaN is unequal even to itself, so these values cannot go through the EXPECT_EQ on AsFloat in
// PlainKinds; only the integer and the text are compared. The text keeps the sign of an infinity
// but not that of a NaN.
TEST(ValueConversion, FloatingNonFiniteValues) {
  CapturedRuntime captured;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float Value;
    std::string Text;
  };
  for (const Case& c :
       {Case{inf, "inf"}, Case{-inf, "-inf"}, Case{nan, "nan"}, Case{-nan, "-nan"}}) {
    SCOPED_TRACE(c.Text);
    TVornObject value(c.Value);
    EXPECT_EQ(value.AsInt(captured.Runtime), 0);
    EXPECT_EQ(Str(value.AsString(captured.Runtime)), c.Text);
  }
}

struct BlockCase {
  std::string Name;
  std::string Code;
  int32_t Int;
  long double Float;
  std::string String;
  std::string OutputPerRun; // what one run of the block writes
};

// A block converts to what its run returns; every conversion runs it again
// (the first run streams its text, later ones reuse a compiled form), and
// AsSource gives the text without running it.
TEST(ValueConversion, BlocksRunOncePerConversion) {
  const std::string tokenError = "TokenError: end of string was not found\r\n";
  // When a run returns another block, that one is run too, until a plain value is left: in "three
  // levels" the outer run yields a block that prints "in" and yields { 2 }, which yields 2. In the
  // token error row 7 is already on the stack when the unclosed string is met, so the error line
  // is written and 7 is still returned.
  const std::vector<BlockCase> cases = {
      {"sum", " 1 2 + ", 3, 3.0L, "3", ""},
      {"block returning a block", " { 5 } ", 5, 5.0L, "5", ""},
      {"three levels", " { \"in\" print { 2 } } ", 2, 2.0L, "2", "in"},
      {"top of the block's stack", " 5 6 ", 6, 6.0L, "6", ""},
      {"empty block", "", 0, 0.0L, "nullpo", ""},
      {"prints", " \"x\" print 1 ", 1, 1.0L, "1", "x"},
      {"prints a line", " \"a\" println 1.5 ", 1, 1.5L, "1.5", "a\r\n"},
      {"return ends the block", " 1 return 2 ", 1, 1.0L, "1", ""},
      {"token error ends the block", " 7 \"abc\\", 7, 7.0L, "7", tokenError},
      {"string escapes decoded when run", " \"a\\nb\" ", 0, 0.0L, "a\nb", ""},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh runtime for each row keeps output, variables and stack contents from reaching the
    // next one.
    CapturedRuntime captured;
    // Built once, outside the pass loop, so the same object goes through all nine conversions; a
    // new block in each pass would start over with a first run.
    TVornObject block(vkBlock, TVornText(c.Code));

    EXPECT_EQ(Str(block.AsSource()), c.Code);
    EXPECT_EQ(captured.TakeOutput(), "") << "AsSource must not run the block";

    for (int pass = 0; pass < 3; ++pass) {
      SCOPED_TRACE("pass " + std::to_string(pass + 1));
      EXPECT_EQ(block.AsInt(captured.Runtime), c.Int);
      // Output is taken after every single conversion, so a block that ran twice, or not at all,
      // shows up at the call that caused it.
      EXPECT_EQ(captured.TakeOutput(), c.OutputPerRun);
      EXPECT_EQ(block.AsFloat(captured.Runtime), c.Float);
      EXPECT_EQ(captured.TakeOutput(), c.OutputPerRun);
      EXPECT_EQ(Str(block.AsString(captured.Runtime)), c.String);
      EXPECT_EQ(captured.TakeOutput(), c.OutputPerRun);
    }
    EXPECT_EQ(block.Kind, vkBlock) << "converting must not change the value";
    EXPECT_EQ(Str(block.Text), c.Code);
    // Checked after nine runs: " 5 6 " returns 6, and the 5 below it must be dropped each time
    // instead of piling up.
    EXPECT_TRUE(captured.Runtime.Stack.Size() == 0u) << "a block's run leaves nothing behind";
  }
}

// Each conversion adds one to n and returns the stored result. The unset n counts as 0, so AsInt
// gives 1; AsString runs the block again and gives "2", which is also what the variable holds at
// the end.
TEST(ValueConversion, BlockEffectsReachTheVariables) {
  CapturedRuntime captured;
  TVornObject block(vkBlock, TVornText(" n n $ 1 + = "));
  EXPECT_EQ(block.AsInt(captured.Runtime), 1);
  EXPECT_EQ(Str(block.AsString(captured.Runtime)), "2");
  const TVornVariableEntry* entry = captured.Runtime.Variables.Peek("n");
  // ASSERT rather than EXPECT, because the lines below dereference the pointer.
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Value.Kind, vkInt);
  EXPECT_EQ(entry->Value.IntValue, 2);
}

TEST(ValueConversion, BlockCopiesAreIndependentOwners) {
  CapturedRuntime captured;
  TVornObject original(vkBlock, TVornText(" 4 "));
  TVornObject copy = original;
  // Overwriting the original before the copy has ever run shows that the copy still has its text
  // and can run it.
  original = TVornObject(int32_t(9));
  EXPECT_EQ(copy.Kind, vkBlock);
  EXPECT_EQ(copy.AsInt(captured.Runtime), 4);
  EXPECT_EQ(original.AsInt(captured.Runtime), 9);
}

} // namespace
} // namespace vorn
