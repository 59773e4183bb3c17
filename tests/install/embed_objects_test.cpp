// Host objects: a host's pointer carried by a value, which scripts store,
// pass and give back, which converts through its type where the language
// converts, counts as the default value's kind everywhere else, and is
// destroyed with the last value holding it.
#include "capturing_host.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vorn {
namespace {

using testing::CapturingHost;

struct TCounter {
  int32_t Count;
  int* Destroyed;
  ~TCounter() { ++*Destroyed; }
};

const ObjectType kCounterType{
    "counter",
    [](const void* object) { return static_cast<const TCounter*>(object)->Count; },
    [](const void* object) { return static_cast<const TCounter*>(object)->Count + 0.5; },
    [](const void* object) {
      return "counter " + std::to_string(static_cast<const TCounter*>(object)->Count);
    },
};
// A type that defines no conversion: its objects convert as the default
// value does.
const ObjectType kOpaqueType{"opaque"};

Value CounterObject(int32_t count, int& destroyed) {
  return Value::Object(kCounterType, std::unique_ptr<TCounter>(new TCounter{count, &destroyed}));
}

// A runtime whose variable c holds a counter.
class EmbedHeldObject : public ::testing::Test {
protected:
  void SetUp() override { runtime.SetVariable("c", CounterObject(7, destroyed)); }

  int destroyed = 0;
  CapturingHost host;
  Runtime& runtime = host.runtime;
};

TEST_F(EmbedHeldObject, ConvertThroughTheirTypeWhereTheLanguageConverts) {
  struct TCase {
    const char* Script;
    Value Result;
  };
  const TCase cases[] = {
      {"c $ int", Value(7)},
      {"c $ 1 +", Value(8)},
      {"c $ 2 *", Value(14)},
      {"c $ float", Value(7.5)},
      {"c $ string", Value("counter 7")},
      {"\"<\" c $ . \">\" .", Value("<counter 7>")},
      {"c $ 7 ==", Value(1)},
      {"c $ 8 <", Value(1)},
      {"c $ c $ ==", Value(1)},
      {"{ 1 } { 0 } c $ ?", Value("1")},
      {"c $ ! ; x $", Value()},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(runtime.Run(c.Script).Result, c.Result) << c.Script;
  // Its text run as code: "counter 7" pushes two strings.
  EXPECT_EQ(runtime.Run("c $ !").Result, Value("7"));
  EXPECT_EQ(destroyed, 0);
}

TEST_F(EmbedHeldObject, CountAsTheDefaultValuesKindForKindTests) {
  runtime.SetVariable("c", CounterObject(0, destroyed));
  runtime.SetVariable("o", Value::Object(kOpaqueType, nullptr, nullptr));
  // Strict equality asks the kind first: an object is of the default
  // value's, and then the two compare as integers.
  EXPECT_EQ(runtime.RunText("c $ nothing $ ==="), 1);
  EXPECT_EQ(runtime.RunText("c $ 0 ==="), 0) << "0 is a string";
  EXPECT_EQ(runtime.RunText("o $ int"), 0);
  EXPECT_EQ(runtime.Run("o $ string").Result, Value("nullpo"));
  EXPECT_EQ(runtime.Run("o $ 1.5 float +").Result, Value(1.5));
}

TEST_F(EmbedHeldObject, ScriptsStorePassAndGiveThemBackToHostWords) {
  runtime.DefineWord("counter", 1, 1, [this](WordCall& call) {
    call.Push(CounterObject(call.PopInt(), destroyed));
  });
  runtime.DefineWord("bump", 1, 0, [](WordCall& call) {
    Value counter = call.Pop();
    if (auto* held = counter.ObjectOf<TCounter>(kCounterType))
      ++held->Count;
    else
      call.Fail("not a counter");
  });
  RunResult result = runtime.Run(
      "a 5 counter = ; b a $ = ; { b $ bump } ! ; list { a $ } = ; list $ ! bump a $ int");
  EXPECT_EQ(result.Result, Value(7));
  EXPECT_TRUE(runtime.GetVariable("b").IsObject());
  EXPECT_EQ(runtime.GetVariable("b").GetObjectType(), &kCounterType);
  EXPECT_EQ(runtime.GetVariable("a"), runtime.GetVariable("b")) << "the same object";
  RunResult refused = runtime.Run("\"counter 7\" bump");
  EXPECT_EQ(refused.Ended, Ending::HostError) << "a string of the same text is no counter";
  EXPECT_EQ(runtime.Run("x $ bump").Ended, Ending::HostError) << "nor is the default value";
  EXPECT_EQ(Value::Object(kOpaqueType, nullptr, nullptr).ObjectOf(kCounterType), nullptr);
  EXPECT_EQ(destroyed, 0);
}

TEST(EmbedObjects, AreDestroyedWithTheLastValueHoldingThem) {
  int destroyed = 0;
  {
    CapturingHost host;
    Runtime& runtime = host.runtime;
    runtime.SetVariable("c", CounterObject(1, destroyed));
    Value kept = runtime.GetVariable("c");
    runtime.RunText("c 0 = ;");
    EXPECT_EQ(destroyed, 0) << "the host still holds it";
    kept = Value();
    EXPECT_EQ(destroyed, 1);
    runtime.SetVariable("d", CounterObject(2, destroyed));
    runtime.RunText("e d $ = ; f { 1 } = ;");
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 2) << "with the runtime's variables";
  // Copies on other threads count too.
  Value shared = CounterObject(3, destroyed);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([shared] {
      for (int j = 0; j < 10000; ++j) {
        Value copy = shared;
        EXPECT_EQ(copy.AsInt(), 3);
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  shared = Value();
  EXPECT_EQ(destroyed, 3);
}

TEST(EmbedObjects, AConversionThatThrowsOrRunsCodeGivesTheDefaultValuesConversion) {
  static Runtime* current = nullptr;
  static const ObjectType kUnruly{
      "unruly",
      [](const void*) -> int32_t { throw std::runtime_error("no"); },
      [](const void*) {
        current->RunText("1");
        return 2.0;
      },
  };
  CapturingHost host;
  current = &host.runtime;
  host.runtime.SetVariable("u", Value::Object(kUnruly, nullptr, nullptr));
  EXPECT_EQ(host.runtime.RunText("u $ 5 +"), 5);
  EXPECT_EQ(host.runtime.Run("u $ float").Result, Value(0.0));
  EXPECT_EQ(Value::Object(kUnruly, nullptr, nullptr).AsInt(), 0);
  EXPECT_EQ(host.Take(), "");
}

TEST(EmbedObjects, ValuesConvertAsInScripts) {
  int destroyed = 0;
  Value counter = CounterObject(4, destroyed);
  EXPECT_EQ(counter.GetKind(), Kind::Null);
  EXPECT_FALSE(counter.IsNull());
  EXPECT_EQ(counter.AsInt(), 4);
  EXPECT_EQ(counter.AsFloat(), 4.5);
  EXPECT_EQ(counter.AsString(), "counter 4");
  EXPECT_NE(counter, CounterObject(4, destroyed)) << "another object";
  EXPECT_EQ(counter, Value(counter));
}

// The words that write a value or name a variable with it, and the floating
// paths of the arithmetic and ordering words, have shortcuts for the default
// value's kind: an object shares that kind, so each shortcut must hand it on
// to its type's conversions rather than take it for the default value.
TEST_F(EmbedHeldObject, WritingNamingAndTheFloatingPathsConvertThroughTheType) {
  runtime.RunText("c $ println c $ 1 = ;");
  EXPECT_EQ(host.Take(), "counter 7\r\n");
  EXPECT_EQ(runtime.GetVariable("counter 7"), Value("1"));
  EXPECT_EQ(runtime.Run("c $ 1.5 float +").Result, Value(9.0));
  EXPECT_EQ(runtime.RunText("c $ 7.6 float <"), 1);
}

} // namespace
} // namespace vorn
