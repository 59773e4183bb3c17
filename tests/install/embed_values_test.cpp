// Values from every integer type, and what converts to no value at all.
#include <vorn/vorn.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace vorn {
namespace {

// Types such as long and long long are distinct even where they have the same width, so each needs
// its own check; a constructor set that missed one would fail here when the test is compiled.
static_assert(std::is_constructible_v<Value, short> && std::is_constructible_v<Value, long> &&
              std::is_constructible_v<Value, long long> &&
              std::is_constructible_v<Value, unsigned> &&
              std::is_constructible_v<Value, unsigned long long> &&
              std::is_constructible_v<Value, int8_t> && std::is_constructible_v<Value, uint8_t> &&
              std::is_constructible_v<Value, size_t> && std::is_constructible_v<Value, bool>);
// Characters are text in C++: 'a' is no integer 97, and no one-byte string
// either; a null pointer constant is no value.
static_assert(!std::is_constructible_v<Value, char> && !std::is_constructible_v<Value, wchar_t> &&
              !std::is_constructible_v<Value, char16_t> &&
              !std::is_constructible_v<Value, char32_t> &&
              !std::is_constructible_v<Value, std::nullptr_t>);

TEST(EmbedIntegers, EveryTypeInRangeConverts) {
  // This line and the next use the two ends of the 32-bit range, -2147483648 and 2147483647, which
  // must still convert from wider types.
  EXPECT_EQ(Value(int64_t{-2147483648LL}), Value(std::numeric_limits<int32_t>::min()));
  EXPECT_EQ(Value(uint64_t{2147483647}), Value(std::numeric_limits<int32_t>::max()));
  EXPECT_EQ(Value(size_t{7}), Value(7));
  EXPECT_EQ(Value(static_cast<unsigned short>(65535)), Value(65535));
  EXPECT_EQ(Value(int8_t{-5}), Value(-5));
  EXPECT_EQ(Value(uint8_t{200}), Value(200));
  EXPECT_EQ(Value(true), Value(1));
  EXPECT_EQ(Value(false), Value(0));
  Runtime runtime{Runtime::OutputCallback()};
  // The suffixes pass long and unsigned long, whose width differs between platforms, straight to
  // SetVariable. The product 3 * 4 shows that the stored values work as ordinary integers in a
  // script.
  runtime.SetVariable("n", 3L);
  runtime.SetVariable("m", 4UL);
  EXPECT_EQ(runtime.RunText("n $ m $ *"), 12);
}

TEST(EmbedIntegers, OutsideThirtyTwoBitsIsRefusedNotWrapped) {
  // The first three values lie one step outside the range. Cast to 32 bits, 2147483648 would
  // typically become -2147483648, so an exception is the only result that keeps the number from
  // changing silently. The cast to void discards the unused value.
  EXPECT_THROW(static_cast<void>(Value(int64_t{2147483648LL})), std::out_of_range);
  EXPECT_THROW(static_cast<void>(Value(int64_t{-2147483649LL})), std::out_of_range);
  EXPECT_THROW(static_cast<void>(Value(uint32_t{2147483648u})), std::out_of_range);
  EXPECT_THROW(static_cast<void>(Value(std::numeric_limits<uint64_t>::max())), std::out_of_range);
  EXPECT_THROW(static_cast<void>(Value(std::numeric_limits<int64_t>::min())), std::out_of_range);
  Runtime runtime{Runtime::OutputCallback()};
  EXPECT_THROW(runtime.SetVariable("n", size_t{1} << 40), std::out_of_range);
  // A variable that was never set reads as null, so this shows that the failed call left no entry
  // for n.
  EXPECT_TRUE(runtime.GetVariable("n").IsNull()) << "nothing stored";
}

TEST(EmbedFloats, EveryTypeConverts) {
  // 2.5 has an exact binary form in float, double and long double, so these comparisons do not
  // depend on rounding.
  EXPECT_EQ(Value(2.5f), Value(2.5));
  EXPECT_EQ(Value(2.5L), Value(2.5));
  EXPECT_EQ(Value(2.5L).GetKind(), Kind::Float);
}

TEST(EmbedVersion, TheLibraryIsTheHeadersVersion) {
  // The functions report what the linked library was built as, while the macros come from the
  // header this test includes. A header paired with a different library fails here.
  Version version = LibraryVersion();
  EXPECT_EQ(version.Major, VORN_VERSION_MAJOR);
  EXPECT_EQ(version.Minor, VORN_VERSION_MINOR);
  EXPECT_EQ(version.Patch, VORN_VERSION_PATCH);
  EXPECT_EQ(std::string(LibraryVersionText()), std::to_string(VORN_VERSION_MAJOR) + "." +
                                                   std::to_string(VORN_VERSION_MINOR) + "." +
                                                   std::to_string(VORN_VERSION_PATCH));
}

} // namespace
} // namespace vorn
