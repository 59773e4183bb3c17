// The variable table under names chosen to hurt it: integers in every
// spelling and in every order, names built to collide under the fixed hash
// and under the table's own key, and a memory cap that stops it part way.
#include "core/byte_hash.hpp"
#include "core/memory_account.hpp"
#include "core/text.hpp"
#include "core/variables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

std::string Numbered(size_t i) {
  return std::to_string(i);
}

// `prefix` and then the number (built by appending: GCC 12 warns wrongly
// about prefix + std::to_string).
std::string Numbered(std::string prefix, size_t i) {
  return prefix.append(std::to_string(i));
}

// Names of the form "n123" whose first slot, in a table made with `seed`,
// is the same at every size up to `slots`.
std::vector<std::string> CollidingNames(uint64_t seed, size_t slots, size_t count) {
  std::vector<std::string> names;
  for (size_t n = 0; names.size() < count; ++n) {
    std::string name = Numbered("n", n);
    if ((TVornVariables::HashOf(name, seed) & (slots - 1)) == 0) names.push_back(name);
  }
  return names;
}

TEST(VariableNames, EveryOtherSpellingOfAnIntegerIsANameOfItsOwn) {
  TVornVariables variables;
  std::vector<TVornVariableEntry*> numbered;
  for (size_t i = 0; i < 5000; ++i)
    numbered.push_back(&variables.Find(Numbered(i)));
  const std::vector<std::string> others = {
      "00",         "01",         "007",         "+1",       "-0", " 1",          "1 ",
      "1.0",        "1e3",        "0x1",         "",         "-1", "-2147483648", "2147483647",
      "2147483648", "4294967297", "99999999999", "\x31\x00"s};
  std::set<const TVornVariableEntry*> seen(numbered.begin(), numbered.end());
  for (const std::string& other : others) {
    TVornVariableEntry* entry = &variables.Find(other);
    EXPECT_TRUE(seen.insert(entry).second) << "'" << other << "' shares an entry";
    EXPECT_EQ(variables.Peek(other), entry) << other;
  }
  EXPECT_EQ(variables.Size(), numbered.size() + others.size());

  // The integers' entries stay put as more integers come after them, and a
  // text that names one remembers that very entry.
  for (size_t i = 5000; i < 70000; ++i)
    variables.Find(Numbered(i));
  for (size_t i = 0; i < 5000; i += 7)
    ASSERT_EQ(&variables.Find(Numbered(i)), numbered[i]) << i;
  TVornText seventeen("17");
  EXPECT_EQ(&variables.Find(seventeen), numbered[17]);
  EXPECT_EQ(&variables.Find(seventeen), numbered[17]);
  EXPECT_GE(variables.Shape().Dense, 70000u);

  // Listed by name as bytes, integers among the other names.
  auto listed = variables.InNameOrder();
  ASSERT_EQ(listed.size(), variables.Size());
  for (size_t i = 1; i < listed.size(); ++i)
    ASSERT_LT(listed[i - 1].first, listed[i].first);
  for (const auto& [name, entry] : listed)
    ASSERT_EQ(variables.Peek(name), entry) << name;
}

// An integer value names the variable its decimal text names, without
// being spelled first: in the dense part, beyond it, and below zero.
TEST(VariableNames, AnIntegerFindsTheVariableOfItsText) {
  TVornVariables variables;
  for (int32_t i = 0; i < 3000; ++i)
    variables.Find(Numbered(size_t(i)));
  for (int32_t number : {0, 1, 1023, 1024, 2999, 3000, 50000, -1, -2147483647 - 1, 2147483647}) {
    TVornVariableEntry& entry = variables.FindNumber(number);
    EXPECT_EQ(&entry, &variables.Find(std::to_string(number))) << number;
    EXPECT_EQ(&entry, variables.Peek(std::to_string(number))) << number;
  }
  EXPECT_EQ(variables.Size(), 3000u + 5u);
}

// Short names (built while a script runs) are found through the entries the
// table keeps by the name's word: every one finds the entry its bytes name,
// however many share a place there, and a table that replaces this one
// finds none of the old entries.
TEST(VariableNames, ShortNamesFindTheirEntryThroughTheKeptHits) {
  TVornVariables variables;
  std::vector<std::string> names;
  for (size_t i = 0; i < 3000; ++i)
    names.push_back(Numbered(i % 2 ? "q" : "up", i));
  for (int round = 0; round < 2; ++round) {
    for (const std::string& name : names) {
      TVornText text = TVornText::Made(name);
      ASSERT_TRUE(text.IsShort());
      TVornVariableEntry& entry = variables.Find(text);
      EXPECT_EQ(&entry, variables.Peek(name)) << name;
      if (round == 0) entry.Value = TVornObject(TVornText(name));
      EXPECT_EQ(entry.Value.Text.View(), name);
    }
  }
  variables.Find(TVornText::Made("q1")).Value = TVornObject(int32_t{1});
  variables = TVornVariables();
  TVornVariableEntry& fresh = variables.Find(TVornText::Made("q1"));
  EXPECT_EQ(fresh.Value.Kind, vkNull);
  EXPECT_EQ(&fresh, variables.Peek("q1"));
}

// Integers named before the dense part reaches them live in the hash table;
// when the dense part grows over them, they keep their entry.
TEST(VariableNames, IntegersMetBeforeTheirTurnKeepTheirEntry) {
  TVornVariables variables;
  std::vector<std::pair<std::string, TVornVariableEntry*>> early;
  for (const char* name : {"5000", "100000", "1025", "2147483647", "70000"}) {
    early.emplace_back(name, &variables.Find(std::string_view(name)));
    early.back().second->Value = TVornObject(int32_t(early.size()));
  }
  for (size_t i = 200000; i-- > 0;) // backwards too: each time a block's turn is far
    if (i % 3 == 0) variables.Find(Numbered(i));
  for (size_t i = 0; i < 200000; ++i)
    variables.Find(Numbered(i));
  for (size_t k = 0; k < early.size(); ++k) {
    EXPECT_EQ(&variables.Find(early[k].first), early[k].second) << early[k].first;
    EXPECT_EQ(variables.Peek(early[k].first), early[k].second) << early[k].first;
    EXPECT_EQ(early[k].second->Value.IntValue, int32_t(k + 1));
  }
  EXPECT_EQ(variables.Size(), 200001u); // 0..199999 and 2147483647
  EXPECT_EQ(variables.InNameOrder().size(), variables.Size());
}

// One integer in every block of the dense part would cost a block each: such
// names go to the hash table, at the cost of any other name.
TEST(VariableNames, ScatteredIntegersCostWhatOtherNamesCost) {
  auto charged = [](auto name) {
    TVornMemoryAccount account;
    TVornMemoryScope scope(&account);
    TVornVariables variables;
    for (size_t i = 0; i < 2000; ++i)
      variables.Find(name(i));
    return account.Used();
  };
  size_t scattered = charged([](size_t i) { return Numbered(i * 4096); });
  size_t named = charged([](size_t i) { return Numbered("x", i * 4096); });
  EXPECT_LE(scattered, 2 * named);
}

// Eight-byte names that differ only in their third and fourth bytes: under
// the fixed hash the bits that choose a slot in a table of up to 2^16 never
// see those bytes, so all 65,536 names start at one slot.
TEST(VariableFlood, NamesThatCollideUnderTheFixedHashSpreadOut) {
  std::vector<std::string> names;
  for (unsigned v = 0; v < 65536; ++v) {
    std::string name = "ab..cdef";
    name[2] = static_cast<char>(v & 0xFF);
    name[3] = static_cast<char>(v >> 8);
    names.push_back(name);
  }
  const uint32_t first = HashOfBytes(names[0], ShortKeyOf(names[0]));
  for (const std::string& name : names)
    ASSERT_EQ(HashOfBytes(name, ShortKeyOf(name)) & 0xFFFF, first & 0xFFFF);

  TVornVariables variables;
  std::vector<TVornVariableEntry*> entries;
  for (const std::string& name : names)
    entries.push_back(&variables.Find(name));
  for (size_t i = 0; i < names.size(); ++i)
    ASSERT_EQ(variables.Peek(names[i]), entries[i]);
  TVornVariables::TShape shape = variables.Shape();
  EXPECT_LE(shape.LongestScan, TVornVariables::kProbeLimit);
  EXPECT_LT(shape.Ordered, names.size() / 100) << "the table's own key spreads them";
}

// Whoever knows a table's key can choose names that all start at one slot.
// Past a short scan they go to an ordered map, so a lookup stays a scan of
// kProbeLimit slots and a search of a tree.
TEST(VariableFlood, NamesCollidingUnderTheTablesKeyCostALogarithm) {
  constexpr uint64_t kSeed = 0x5EED;
  TVornVariables variables(kSeed);
  for (size_t i = 0; i < 300; ++i) // the table grows to 1024 slots
    variables.Find(Numbered("plain", i));
  const std::vector<std::string> colliding = CollidingNames(kSeed, 1024, 4000);
  std::vector<TVornVariableEntry*> entries;
  for (const std::string& name : colliding)
    entries.push_back(&variables.Find(name));
  TVornVariables::TShape shape = variables.Shape();
  EXPECT_LE(shape.LongestScan, TVornVariables::kProbeLimit);
  EXPECT_GE(shape.Ordered, colliding.size() - TVornVariables::kProbeLimit);
  for (size_t i = 0; i < colliding.size(); ++i) {
    ASSERT_EQ(&variables.Find(colliding[i]), entries[i]);
    ASSERT_EQ(variables.Peek(colliding[i]), entries[i]);
  }
  for (const std::string& absent : CollidingNames(kSeed, 1024, 4050)) {
    if (std::find(colliding.begin(), colliding.end(), absent) == colliding.end()) {
      EXPECT_EQ(variables.Peek(absent), nullptr) << absent;
    }
  }

  // Once the table grows past the size they were chosen for, they spread
  // out over more first slots, and every entry stays where it was.
  for (size_t i = 300; i < 20000; ++i)
    variables.Find(Numbered("plain", i));
  EXPECT_LT(variables.Shape().Ordered, shape.Ordered);
  for (size_t i = 0; i < colliding.size(); ++i)
    ASSERT_EQ(variables.Peek(colliding[i]), entries[i]);
  EXPECT_EQ(variables.Size(), 20000 + colliding.size());
}

// Every kind of entry is charged to the thread's memory account and
// credited when the table goes; past a cap a new name fails as running out
// of memory does, and the table is as it was before.
TEST(VariableMemory, EntriesAreChargedAndACapStopsANewOneCleanly) {
  constexpr uint64_t kSeed = 0xACC0;
  TVornMemoryAccount account;
  {
    TVornMemoryScope scope(&account);
    TVornVariables variables(kSeed);
    for (size_t i = 0; i < 3000; ++i)
      variables.Find(Numbered(i)); // the dense part
    for (size_t i = 0; i < 3000; ++i)
      variables.Find(Numbered("name", i)); // the hash table
    variables.Find(std::string(100, 'L')); // a name too long for its record
    variables.Find("900000"sv);            // an integer met early
    for (const std::string& name : CollidingNames(kSeed, 8192, 40))
      variables.Find(name); // the ordered map
    ASSERT_GT(variables.Shape().Ordered, 0u);
    const size_t used = account.Used();
    const size_t size = variables.Size();
    EXPECT_GT(used, size * kChargedTextBytes);

    account.Cap = used + 16;
    const std::vector<std::string> refused = {"fresh", std::string(60, 'F'), "3000", "5000000",
                                              CollidingNames(kSeed, 8192, 41).back()};
    for (const std::string& name : refused) {
      EXPECT_THROW(variables.Find(name), std::bad_alloc) << name;
      EXPECT_EQ(variables.Peek(name), nullptr) << name;
    }
    EXPECT_EQ(variables.Size(), size);
    EXPECT_EQ(account.Used(), used);
    EXPECT_EQ(variables.InNameOrder().size(), size);

    account.Cap = SIZE_MAX;
    for (const std::string& name : refused) {
      const TVornVariableEntry* made = &variables.Find(name);
      EXPECT_EQ(variables.Peek(name), made) << name;
    }
    EXPECT_EQ(variables.Size(), size + refused.size());
  }
  EXPECT_EQ(account.Used(), 0u);
}

} // namespace
} // namespace vorn
