// Variable table lookups.
#include "core/variables.hpp"

#include "core/memory_account.hpp"
#include "core/numbers.hpp"
#include "platform/platform.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vorn {

namespace {

// A bijection of 64-bit words in which every bit of the result depends on
// every bit of the argument.
uint64_t Scramble(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

TVornHashKey KeyFromSeed(uint64_t seed) {
  return {Scramble(seed), Scramble(seed ^ 0x6A09E667F3BCC909ull)};
}

// The process's secret, drawn once, when the first table needs a key. Each
// table's seed mixes it with the table's id, so that no two runtimes hash
// alike and none of them by a key a script could learn or guess.
uint64_t SeedOfTable(uint64_t runtimeId) {
  static const TVornHashKey secret = [] {
    TVornHashKey drawn;
    if (!platform::FillWithRandomBytes(&drawn, sizeof drawn)) {
      // No random numbers to be had: the clock and where memory lies still
      // differ from run to run.
      drawn.First =
          static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
      drawn.Second = reinterpret_cast<uintptr_t>(&drawn) ^ reinterpret_cast<uintptr_t>(&Scramble);
    }
    return drawn;
  }();
  return Scramble(secret.First + Scramble(runtimeId)) ^ secret.Second;
}

// Names are mostly a few bytes long: for them two pairs of loads that
// overlap beat a loop or a call to memcmp. A name may also be a long
// computed text.
[[gnu::always_inline]] inline bool SameBytes(std::string_view stored, std::string_view name) {
  size_t size = name.size();
  if (stored.size() != size) return false;
  const char* a = stored.data();
  const char* b = name.data();
  if (size > 16) return std::memcmp(a, b, size) == 0;
  if (size >= 8)
    return LoadBytes<uint64_t>(a) == LoadBytes<uint64_t>(b) &&
           LoadBytes<uint64_t>(a + size - 8) == LoadBytes<uint64_t>(b + size - 8);
  if (size >= 4)
    return LoadBytes<uint32_t>(a) == LoadBytes<uint32_t>(b) &&
           LoadBytes<uint32_t>(a + size - 4) == LoadBytes<uint32_t>(b + size - 4);
  return size == 0 || (a[0] == b[0] && a[size / 2] == b[size / 2] && a[size - 1] == b[size - 1]);
}

} // namespace

TVornVariables::TRecord::~TRecord() {
  if (Length > kInlineName) std::free(Heap);
}

TVornVariables::TVornVariables() {
  static std::atomic<uint64_t> next{1};
  runtimeId_ = next.fetch_add(1, std::memory_order_relaxed);
}

TVornVariables::TVornVariables(uint64_t seed) : TVornVariables() {
  key_ = KeyFromSeed(seed);
  keyed_ = true;
}

TVornVariables::~TVornVariables() {
  DestroyRecords();
  CreditMemory(charged_);
}

void TVornVariables::DestroyRecords() noexcept {
  for (uint32_t index = 0; index < recordCount_; ++index)
    Record(index).~TRecord();
  recordCount_ = 0;
}

// Each entry made and marked as not made yet in one pass (a default entry
// and then the mark would be two: one of them a memset).
TVornVariables::TDenseBlock::TDenseBlock() noexcept {
  for (TVornVariableEntry& entry : Entries) {
    TVornVariableEntry* made = new (&entry) TVornVariableEntry;
    made->Value.Kind = kNoEntry;
  }
}

TVornVariables::TDenseBlock::~TDenseBlock() {
  for (TVornVariableEntry& entry : Entries)
    entry.~TVornVariableEntry();
}

TVornVariables& TVornVariables::operator=(TVornVariables&& other) noexcept {
  ordered_.clear(); // its keys are names in the records
  DestroyRecords();
  CreditMemory(charged_);
  dense_ = std::move(other.dense_);
  denseEntries_ = std::exchange(other.denseEntries_, 0);
  strays_ = std::move(other.strays_);
  ordered_ = std::move(other.ordered_); // its keys are names in records_
  records_ = std::move(other.records_);
  recordCount_ = std::exchange(other.recordCount_, 0);
  slots_ = std::move(other.slots_);
  inSlots_ = std::exchange(other.inSlots_, 0);
  key_ = other.key_;
  keyed_ = other.keyed_;
  size_ = std::exchange(other.size_, 0);
  runtimeId_ = other.runtimeId_;
  charged_ = std::exchange(other.charged_, 0);
  // Hits found the old entries here, and in `other` they find these.
  for (TShortHit& hit : shortHits_)
    hit = TShortHit();
  for (TShortHit& hit : other.shortHits_)
    hit = TShortHit();
  return *this;
}

uint64_t TVornVariables::HashOf(std::string_view name, uint64_t seed) {
  return KeyedHashOfBytes(name, KeyFromSeed(seed));
}

// The record of `name`, or where it would go. (Inline: every lookup of a
// name that a text does not remember yet ends here.)
[[gnu::always_inline]] inline TVornVariables::TPlace TVornVariables::Locate(std::string_view name,
                                                                            uint32_t hash) const {
  size_t mask = slots_.size() - 1;
  for (size_t step = 0; step < kProbeLimit; ++step) {
    const TSlot& slot = slots_[(hash + step) & mask];
    if (slot.Record == 0) return {0, const_cast<TSlot*>(&slot)};
    if (slot.Hash == hash && SameBytes(Record(slot.Record - 1).Name(), name))
      return {slot.Record, nullptr};
  }
  // The run is longer than a lookup scans: the name is in the ordered map,
  // or goes there.
  if (!ordered_.empty()) {
    auto found = ordered_.find(name);
    if (found != ordered_.end()) return {found->second + 1, nullptr};
  }
  return {};
}

[[gnu::noinline]] TVornVariableEntry& TVornVariables::FindNamed(std::string_view name) {
  if (slots_.empty()) Grow();
  uint32_t hash = HashName(name);
  TPlace place = Locate(name, hash);
  if (place.Found) [[likely]]
    return Record(place.Found - 1).Entry;
  return Record(AddRecord(name, hash, place.Free)).Entry;
}

// Exactly the texts WriteInt writes for a number with no sign, which
// SpellsInt also knows, but here inline and for no other: every lookup of a
// name that a text does not remember yet asks this first, and most names
// start with a letter.
[[gnu::always_inline]] inline bool TVornVariables::IndexOf(std::string_view name, uint32_t& index) {
  size_t size = name.size();
  if (size - 1 >= 10) return false; // empty, or longer than any such number
  unsigned digit = static_cast<unsigned char>(name[0]) - unsigned{'0'};
  if (digit > 9 || (digit == 0 && size > 1)) return false;
  uint64_t value = digit;
  for (size_t i = 1; i < size; ++i) {
    digit = static_cast<unsigned char>(name[i]) - unsigned{'0'};
    if (digit > 9) return false;
    value = value * 10 + digit;
  }
  if (value > uint64_t{INT32_MAX}) return false;
  index = static_cast<uint32_t>(value);
  return true;
}

[[gnu::always_inline]] inline TVornVariableEntry&
TVornVariables::FindIndexed(uint32_t index, std::string_view name) {
  size_t block = index >> kDenseBits;
  if (block < dense_.size()) {
    TVornVariableEntry& entry = dense_[block]->Entries[index & (kDenseBlock - 1)];
    if (entry.Value.Kind >= 0) [[likely]]
      return entry;
    return ClaimDense(entry);
  }
  return FindBeyondDense(index, name);
}

TVornVariableEntry& TVornVariables::Find(std::string_view name) {
  uint32_t index;
  if (IndexOf(name, index)) return FindIndexed(index, name);
  return FindNamed(name);
}

TVornVariableEntry& TVornVariables::FindNumber(int32_t number) {
  if (number >= 0) {
    size_t block = static_cast<uint32_t>(number) >> kDenseBits;
    if (block < dense_.size()) {
      TVornVariableEntry& entry = dense_[block]->Entries[number & (kDenseBlock - 1)];
      if (entry.Value.Kind >= 0) [[likely]]
        return entry;
      return ClaimDense(entry);
    }
  }
  char spelled[kNumberTextSize];
  return Find(std::string_view(spelled, size_t(WriteInt(number, spelled))));
}

[[gnu::noinline]] TVornVariableEntry& TVornVariables::FindShort(TShortHit& hit,
                                                                const TVornText& name) {
  TVornVariableEntry& entry = Find(name.View());
  hit.Word = name.Word();
  hit.Entry = &entry;
  return entry;
}

TVornVariableEntry& TVornVariables::FindAndRemember(const TVornText& name) {
  TVornVariableEntry& entry = Find(name.View());
  if (TextRep* rep = name.Rep()) {
    rep->VariableRuntime = runtimeId_;
    rep->VariableEntry = &entry;
  }
  return entry;
}

const TVornVariableEntry* TVornVariables::Peek(std::string_view name) const {
  uint32_t index;
  if (IndexOf(name, index) && (index >> kDenseBits) < dense_.size()) {
    const TVornVariableEntry& entry =
        dense_[index >> kDenseBits]->Entries[index & (kDenseBlock - 1)];
    if (entry.Value.Kind >= 0) return &entry;
    if (entry.Value.Kind == kElsewhere)
      return &Record(static_cast<uint32_t>(entry.Value.IntValue)).Entry;
    return nullptr;
  }
  if (slots_.empty()) return nullptr;
  TPlace place = Locate(name, HashName(name));
  return place.Found ? &Record(place.Found - 1).Entry : nullptr;
}

// --- The dense part ---

// An entry of the dense part not made yet is made; one made in the hash
// table is found there.
TVornVariableEntry& TVornVariables::ClaimDense(TVornVariableEntry& entry) {
  if (entry.Value.Kind == kElsewhere)
    return Record(static_cast<uint32_t>(entry.Value.IntValue)).Entry;
  ChargeMemory(kDenseEntryBytes);
  entry.Value.Kind = vkNull;
  entry.Value.IntValue = 0;
  ++denseEntries_;
  ++size_;
  charged_ += kDenseEntryBytes;
  return entry;
}

// The dense part grows by a block while at least half of it is in use, so
// names of scattered integers cost at most twice what they would in the
// hash table; they go there instead.
bool TVornVariables::DenseMayGrow() const {
  return 2 * denseEntries_ >= dense_.size() * kDenseBlock;
}

TVornVariableEntry& TVornVariables::FindBeyondDense(uint32_t index, std::string_view name) {
  if ((index >> kDenseBits) == dense_.size() && DenseMayGrow()) {
    AddDenseBlock();
    return FindIndexed(index, name);
  }
  if (slots_.empty()) Grow();
  uint32_t hash = HashName(name);
  TPlace place = Locate(name, hash);
  if (place.Found) return Record(place.Found - 1).Entry;
  // Remembered before the record is made, so that a failure leaves neither.
  ChargeMemory(kMapNodeBytes);
  auto stray = strays_.end();
  try {
    stray = strays_.emplace(index, 0).first;
    stray->second = AddRecord(name, hash, place.Free);
  } catch (...) {
    if (stray != strays_.end()) strays_.erase(stray);
    CreditMemory(kMapNodeBytes);
    throw;
  }
  charged_ += kMapNodeBytes;
  return Record(stray->second).Entry;
}

void TVornVariables::AddDenseBlock() {
  ChargeMemory(kDenseBlockBytes);
  const uint32_t first = static_cast<uint32_t>(dense_.size() << kDenseBits);
  try {
    if (dense_.size() == dense_.capacity()) dense_.reserve(dense_.empty() ? 16 : 2 * dense_.size());
    auto block = std::make_unique<TDenseBlock>();
    auto stray = strays_.lower_bound(first);
    for (; stray != strays_.end() && stray->first - first < kDenseBlock; ++stray) {
      TVornObject& value = block->Entries[stray->first - first].Value;
      value.Kind = kElsewhere;
      value.IntValue = static_cast<int32_t>(stray->second);
    }
    dense_.push_back(std::move(block));
  } catch (...) {
    CreditMemory(kDenseBlockBytes);
    throw;
  }
  charged_ += kDenseBlockBytes;
  // The block now says where those names are.
  auto begin = strays_.lower_bound(first);
  auto end = strays_.lower_bound(first + static_cast<uint32_t>(kDenseBlock));
  size_t taken = static_cast<size_t>(std::distance(begin, end));
  strays_.erase(begin, end);
  CreditMemory(taken * kMapNodeBytes);
  charged_ -= taken * kMapNodeBytes;
}

// --- The hash table ---

// Makes the record of a name not in the table, at `free` (the slot Locate
// gave), or in the ordered map when that is none; gives its index.
uint32_t TVornVariables::AddRecord(std::string_view name, uint32_t hash, TSlot* free) {
  // At most half of the slots in use, so that probe runs stay short.
  if (2 * (inSlots_ + 1) > slots_.size()) {
    Grow();
    free = Locate(name, hash).Free;
  }
  if (recordCount_ == UINT32_MAX - 1) throw std::bad_alloc();
  // A name's entry stays as long as the table: it is charged once.
  size_t bytes =
      kRecordBytes + (name.size() > kInlineName ? name.size() : 0) + (free ? 0 : kMapNodeBytes);
  ChargeMemory(bytes);
  const uint32_t index = recordCount_;
  TRecord* record = nullptr;
  try {
    if (index == records_.size() * kRecordChunk)
      records_.push_back(std::unique_ptr<TRecordChunk>(new TRecordChunk)); // not zeroed
    record = new (RecordRoom(index)) TRecord;
    if (name.size() > kInlineName) {
      auto* heap = static_cast<char*>(std::malloc(name.size()));
      if (!heap) throw std::bad_alloc();
      std::memcpy(heap, name.data(), name.size());
      record->Heap = heap;
    } else if (!name.empty()) {
      std::memcpy(record->Inline, name.data(), name.size());
    }
    record->Length = static_cast<uint32_t>(name.size());
    record->Hash = hash;
    if (!free) ordered_.emplace(record->Name(), index);
  } catch (...) {
    if (record) record->~TRecord();
    CreditMemory(bytes);
    throw;
  }
  if (free) {
    *free = TSlot{hash, index + 1};
    ++inSlots_;
  }
  ++recordCount_;
  ++size_;
  charged_ += bytes;
  return index;
}

// Twice the slots (the first ones with the first name), every record placed
// again: those that find no slot near their own go to the ordered map.
void TVornVariables::Grow() {
  if (!keyed_) {
    key_ = KeyFromSeed(SeedOfTable(runtimeId_));
    keyed_ = true;
  }
  std::vector<TSlot> slots(slots_.empty() ? kFirstSlots : 2 * slots_.size());
  std::map<std::string_view, uint32_t> ordered;
  size_t inSlots = 0;
  size_t mask = slots.size() - 1;
  for (uint32_t index = 0; index < recordCount_; ++index) {
    const TRecord& record = Record(index);
    bool placed = false;
    for (size_t step = 0; step < kProbeLimit && !placed; ++step) {
      TSlot& slot = slots[(record.Hash + step) & mask];
      if (slot.Record == 0) {
        slot = TSlot{record.Hash, index + 1};
        placed = true;
      }
    }
    if (placed)
      ++inSlots;
    else
      ordered.emplace(record.Name(), index);
  }
  // The map's nodes are charged as they come and go.
  if (ordered.size() > ordered_.size())
    ChargeMemory((ordered.size() - ordered_.size()) * kMapNodeBytes);
  else
    CreditMemory((ordered_.size() - ordered.size()) * kMapNodeBytes);
  charged_ += ordered.size() * kMapNodeBytes;
  charged_ -= ordered_.size() * kMapNodeBytes;
  slots_.swap(slots);
  ordered_.swap(ordered);
  inSlots_ = inSlots;
}

// --- Looking at the whole table ---

std::vector<std::pair<std::string, const TVornVariableEntry*>> TVornVariables::InNameOrder() const {
  std::vector<std::pair<std::string, const TVornVariableEntry*>> all;
  all.reserve(size_);
  for (size_t block = 0; block < dense_.size(); ++block)
    for (size_t i = 0; i < kDenseBlock; ++i)
      if (dense_[block]->Entries[i].Value.Kind >= 0)
        all.emplace_back(std::to_string((block << kDenseBits) + i), &dense_[block]->Entries[i]);
  for (uint32_t index = 0; index < recordCount_; ++index)
    all.emplace_back(std::string(Record(index).Name()), &Record(index).Entry);
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return all;
}

TVornVariables::TShape TVornVariables::Shape() const {
  TShape shape;
  shape.Hashed = inSlots_;
  shape.Ordered = ordered_.size();
  shape.Dense = denseEntries_;
  size_t mask = slots_.size() - 1;
  for (size_t at = 0; at < slots_.size(); ++at) {
    if (slots_[at].Record == 0) continue;
    size_t scan = ((at - slots_[at].Hash) & mask) + 1;
    shape.LongestScan = std::max(shape.LongestScan, scan);
  }
  return shape;
}

} // namespace vorn
