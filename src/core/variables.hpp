// The variable table: one per runtime, shared by every nested run.
//
// Names are byte strings compared byte by byte. Entries are never removed and
// never move, so a text that names a variable can remember its entry.
//
// The table has two parts, which no one outside it can tell apart:
// - names that spell a non-negative integer the way the language writes one
//   ("0", "17"; not "017", "+1" or "-0") live in a dense part indexed by that
//   integer, which grows in blocks from 0 while at least half of it is in
//   use, so a loop over 0..n fills memory in order, 24 bytes a variable;
// - every other name lives in a hash table with a key of its own, drawn from
//   the system's random numbers, so no one can choose names that collide.
//   Should a name's probe run grow long all the same, the name goes to an
//   ordered map instead: a lookup never scans more than kProbeLimit slots
//   and a tree, whatever the names.
#pragma once

#include "core/byte_hash.hpp"
#include "core/memory_account.hpp"
#include "core/value.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {

struct TVornVariableEntry {
  TVornObject Value;
};

class TVornVariables {
public:
  // Each table has an id of its own, never 0 (the id of a text that names
  // nothing yet) and never reused, so a text's remembered entry can only be
  // found by the table it belongs to.
  TVornVariables();
  // A table whose hash key comes from `seed` instead of the system's random
  // numbers: for tests that build names colliding under a known key.
  explicit TVornVariables(uint64_t seed);
  ~TVornVariables();
  TVornVariables(const TVornVariables&) = delete;
  // Replaces this table by `other` (a fresh one: a host dropping every
  // variable); the memory the old entries were charged for is credited.
  TVornVariables& operator=(TVornVariables&& other) noexcept;

  // The entry of `name`, made holding the default value when there is none.
  TVornVariableEntry& Find(std::string_view name);
  // Find of the name that spells `number` (its decimal text): for a name
  // that is an integer value, which then needs no spelling.
  TVornVariableEntry& FindNumber(int32_t number);
  // The same, remembering the entry in the name's text for the next lookup.
  // A short text (a name built while the script runs, "q" r $ .) has no rep
  // to remember with; the table keeps the entries of the short names it
  // found last, by the name's word.
  [[gnu::always_inline]] TVornVariableEntry& Find(const TVornText& name) {
    TextRep* rep = name.Rep();
    if (!rep) {
      TShortHit& hit = ShortHitOf(name.Word());
      if (hit.Word == name.Word()) return *hit.Entry;
      return FindShort(hit, name);
    }
    if (rep->VariableRuntime == runtimeId_) return *rep->VariableEntry;
    return FindAndRemember(name);
  }
  // Find, for a name whose text does not remember its entry yet.
  TVornVariableEntry& FindAndRemember(const TVornText& name);
  // The entry of `name` if there is one, without making it.
  const TVornVariableEntry* Peek(std::string_view name) const;
  size_t Size() const { return size_; }
  uint64_t RuntimeId() const { return runtimeId_; }

  // Every entry with its name, names in order (bytes compared as unsigned,
  // a name before every longer one it begins).
  std::vector<std::pair<std::string, const TVornVariableEntry*>> InNameOrder() const;

  // How lookups fare, for tests: the most slots a lookup of a name in the
  // hash table scans, and how many names each part holds.
  struct TShape {
    size_t LongestScan = 0;
    size_t Hashed = 0;  // in the hash table's slots
    size_t Ordered = 0; // in the ordered map, their probe runs too long
    size_t Dense = 0;   // in the dense part
  };
  TShape Shape() const;

  // The hash of `name` in a table made with `seed`; a name's first slot is
  // the hash modulo the number of slots, a power of two, kFirstSlots at the
  // first name.
  static uint64_t HashOf(std::string_view name, uint64_t seed);
  static constexpr size_t kFirstSlots = 64;
  // The slots a lookup scans from a name's first one before it asks the
  // ordered map.
  static constexpr size_t kProbeLimit = 16;

private:
  // A name that spells a non-negative integer of at most 31 bits, as the
  // language writes it, and that integer.
  static bool IndexOf(std::string_view name, uint32_t& index);

  // The entries of the short names found last: a direct-mapped cache of
  // kShortHits by the name's word (0 is no short text's word). Entries never
  // move, so a hit stays true as long as the table lives.
  struct TShortHit {
    uintptr_t Word = 0;
    TVornVariableEntry* Entry = nullptr;
  };
  static constexpr unsigned kShortHitBits = 8;
  TShortHit& ShortHitOf(uintptr_t word) noexcept {
    return shortHits_[(uint64_t{word} * 0x9E3779B97F4A7C15ull) >> (64 - kShortHitBits)];
  }
  TVornVariableEntry& FindShort(TShortHit& hit, const TVornText& name);

  // --- The dense part ---
  // Blocks of kDenseBlock entries for the names 0, 1, 2, ... An entry not
  // made yet holds kNoEntry as its kind; one whose name was made in the
  // hash table before its block existed holds kElsewhere, and in IntValue
  // the index of that name's record.
  static constexpr unsigned kDenseBits = 10;
  static constexpr size_t kDenseBlock = size_t(1) << kDenseBits;
  static constexpr int32_t kNoEntry = -1;
  static constexpr int32_t kElsewhere = -2;

  TVornVariableEntry& FindIndexed(uint32_t index, std::string_view name);
  TVornVariableEntry& ClaimDense(TVornVariableEntry& entry);
  TVornVariableEntry& FindBeyondDense(uint32_t index, std::string_view name);
  bool DenseMayGrow() const;
  void AddDenseBlock();

  // --- The hash table ---
  // A named entry and its name: names up to kInlineName bytes in place,
  // longer ones in memory of their own. Records live in chunks of
  // kRecordChunk, where they never move; slots and the ordered map refer to
  // them by their index.
  static constexpr size_t kInlineName = 16;
  struct TRecord {
    TVornVariableEntry Entry;
    uint32_t Hash = 0;
    uint32_t Length = 0;
    union {
      char Inline[kInlineName];
      char* Heap;
    };
    TRecord() noexcept : Heap(nullptr) {}
    ~TRecord();
    TRecord(const TRecord&) = delete;
    TRecord& operator=(const TRecord&) = delete;
    std::string_view Name() const { return {Length > kInlineName ? Heap : Inline, Length}; }
  };
  static constexpr unsigned kRecordBits = 8;
  static constexpr size_t kRecordChunk = size_t(1) << kRecordBits;
  // Hash 0 with record 0 is an empty slot; a slot's record is its index + 1.
  struct TSlot {
    uint32_t Hash = 0;
    uint32_t Record = 0;
  };
  // Where a lookup ended: the record found (its index + 1), or else the empty
  // slot the name would take, or none when its probe run is too long.
  struct TPlace {
    uint32_t Found = 0;
    TSlot* Free = nullptr;
  };

  // Room for kRecordChunk records, each made when its name is: a table of a
  // few names makes a few.
  struct TRecordChunk {
    alignas(TRecord) unsigned char Bytes[kRecordChunk * sizeof(TRecord)];
  };
  void* RecordRoom(uint32_t index) const {
    return records_[index >> kRecordBits]->Bytes + (index & (kRecordChunk - 1)) * sizeof(TRecord);
  }
  TRecord& Record(uint32_t index) const {
    return *std::launder(static_cast<TRecord*>(RecordRoom(index)));
  }
  void DestroyRecords() noexcept;
  uint32_t HashName(std::string_view name) const {
    return static_cast<uint32_t>(KeyedHashOfBytes(name, key_));
  }
  TPlace Locate(std::string_view name, uint32_t hash) const;
  TVornVariableEntry& FindNamed(std::string_view name);
  uint32_t AddRecord(std::string_view name, uint32_t hash, TSlot* free);
  void Grow();

  // An entry, its share of the slots and the small text its value may hold,
  // as charged to the memory account; a name longer than a record holds is
  // charged its bytes too.
  static constexpr size_t kRecordBytes = sizeof(TRecord) + 2 * sizeof(TSlot) + kChargedTextBytes;
  static constexpr size_t kDenseEntryBytes = kChargedTextBytes;
  static constexpr size_t kDenseBlockBytes = kDenseBlock * sizeof(TVornVariableEntry);
  // A node of an ordered map (the colliding names, the names of integers
  // made before the dense part reached them).
  static constexpr size_t kMapNodeBytes = 64;

  struct TDenseBlock {
    union { // its entries, made by the constructor in one pass
      TVornVariableEntry Entries[kDenseBlock];
    };
    TDenseBlock() noexcept;
    ~TDenseBlock();
    TDenseBlock(const TDenseBlock&) = delete;
    TDenseBlock& operator=(const TDenseBlock&) = delete;
  };
  std::vector<std::unique_ptr<TDenseBlock>> dense_;
  size_t denseEntries_ = 0;
  // Names of integers beyond the dense part, made in the hash table: when
  // the dense part grows over one, its entry there says where it is.
  std::map<uint32_t, uint32_t> strays_;

  std::vector<std::unique_ptr<TRecordChunk>> records_;
  uint32_t recordCount_ = 0;
  std::vector<TSlot> slots_;
  size_t inSlots_ = 0; // records in slots_; the rest are in ordered_
  std::map<std::string_view, uint32_t> ordered_;
  TVornHashKey key_;
  bool keyed_ = false;

  size_t size_ = 0; // entries made, in both parts
  uint64_t runtimeId_ = 0;
  size_t charged_ = 0; // charged to the memory account for the entries
  TShortHit shortHits_[size_t(1) << kShortHitBits] = {};
};

} // namespace vorn
