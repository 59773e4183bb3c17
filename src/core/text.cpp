// Allocation, slicing and appending of shared texts.
#include "core/text.hpp"

#include "core/memory_account.hpp"
#include "core/tokenizer.hpp"
#include "platform/platform.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

namespace vorn {

namespace {

// Texts this large (a big script, a long built string) ask for huge pages:
// filling them then costs a few page faults instead of one per 4 KiB, which
// on a virtual machine is most of the time spent loading a large script.
constexpr size_t kHugePageThreshold = size_t(4) << 20;

// Small reps (views, and owners of a few bytes: most literals and names) are
// made and dropped once per token of a script run once, so they come from a
// list of freed blocks of one size kept per thread instead of from malloc.
// Under AddressSanitizer every block goes back to malloc, so that a use after
// free is still found.
constexpr size_t kSmallBlock = 128;
constexpr size_t kSmallCapacity = kSmallBlock - sizeof(TextRep);
static_assert(sizeof(TextRep) < kSmallBlock);
static_assert(kChargedTextBytes >= kSmallBlock);

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VORN_ADDRESS_SANITIZER)
constexpr size_t kMaxKeptBlocks = 0;
#else
constexpr size_t kMaxKeptBlocks = 4096; // at most 512 KiB kept per thread
#endif

// The freed blocks of one thread, kept only while a TVornThreadTexts lives on
// it (see text.hpp): threads that run scripts make one at their start, and
// on every other thread a freed block goes straight back to malloc. Plain
// data with no destructor, so no thread ever registers one: a thread's first
// such registration allocates, and where memory has already run out the C
// library aborts the process instead of reporting it.
struct TSmallBlocks {
  struct Block {
    Block* Next;
  };
  Block* First;
  size_t Count;
  size_t Scopes; // TVornThreadTexts alive on this thread
};

constinit thread_local TSmallBlocks smallBlocks{};

void* TakeSmallBlock() {
  TSmallBlocks::Block* block = smallBlocks.First;
  if (!block) return std::malloc(kSmallBlock);
  smallBlocks.First = block->Next;
  --smallBlocks.Count;
  return block;
}

void GiveSmallBlock(void* memory) {
  if (smallBlocks.Count == kMaxKeptBlocks || smallBlocks.Scopes == 0) {
    std::free(memory);
    return;
  }
  smallBlocks.First = new (memory) TSmallBlocks::Block{smallBlocks.First};
  ++smallBlocks.Count;
}

// Memory for a rep with more than kSmallCapacity bytes after it, charged
// to the thread's memory account. Small reps are charged by the places that
// hold them (stack slots, frames, variables: kChargedTextBytes each), so that
// making and dropping them, in every step of a loop, costs nothing more.
[[gnu::noinline]] void* AllocateLargeRep(size_t capacity) {
  if (capacity > SIZE_MAX - sizeof(TextRep)) throw std::bad_alloc();
  TVornMemoryAccount* account = ActiveMemoryAccount();
  if (account) account->Charge(sizeof(TextRep) + capacity);
  void* memory = std::malloc(sizeof(TextRep) + capacity);
  if (!memory) {
    if (account) account->Credit(sizeof(TextRep) + capacity);
    throw std::bad_alloc();
  }
  return memory;
}

[[gnu::noinline]] void FreeLargeRep(TextRep* rep) {
  CreditMemory(sizeof(TextRep) + rep->Capacity);
  rep->~TextRep();
  std::free(rep);
}

// Memory for a rep with `capacity` bytes after it.
inline void* AllocateRep(size_t capacity) {
  if (capacity > kSmallCapacity) return AllocateLargeRep(capacity);
  void* memory = TakeSmallBlock();
  if (!memory) throw std::bad_alloc();
  return memory;
}

// Destroys `rep` and frees its memory.
void FreeRep(TextRep* rep) {
  if (rep->Capacity > kSmallCapacity) return FreeLargeRep(rep);
  rep->~TextRep();
  GiveSmallBlock(rep);
}

TextRep* NewOwner(size_t capacity) {
  void* memory = AllocateRep(capacity);
  if (capacity >= kHugePageThreshold) platform::AdviseHugePages(memory, sizeof(TextRep) + capacity);
  auto* rep = new (memory) TextRep;
  rep->Data = reinterpret_cast<char*>(rep + 1);
  rep->Owner = rep;
  rep->Capacity = capacity;
  return rep;
}

char* WritableBytes(TextRep* owner) {
  return reinterpret_cast<char*>(owner + 1);
}

} // namespace

TVornThreadTexts::TVornThreadTexts() noexcept {
  ++smallBlocks.Scopes;
}

TVornThreadTexts::~TVornThreadTexts() {
  if (--smallBlocks.Scopes != 0) return;
  while (TSmallBlocks::Block* block = smallBlocks.First) {
    smallBlocks.First = block->Next;
    std::free(block);
  }
  smallBlocks.Count = 0;
}

TVornText::TVornText(std::string_view bytes) {
  if (bytes.empty()) return;
  TextRep* rep = NewOwner(bytes.size());
  std::memcpy(WritableBytes(rep), bytes.data(), bytes.size());
  rep->Length = rep->Used = bytes.size();
  word_ = reinterpret_cast<uintptr_t>(rep);
}

TVornText TVornText::WithCapacity(size_t capacity) {
  return TVornText(NewOwner(capacity));
}

void TVornText::AppendInPlace(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!Holds()) {
    *this = WithCapacity(bytes.size() < 16 ? 16 : bytes.size());
  }
  TextRep* owner = Rep();
  if (!owner || owner->Owner != owner || owner->Used + bytes.size() > owner->Capacity) {
    // Grow by doubling so that building a long text stays linear (a short
    // text becomes a counted one here).
    size_t needed = size() + bytes.size();
    size_t capacity = needed < 16 ? 16 : needed;
    if (capacity <= SIZE_MAX / 2) capacity *= 2;
    TVornText grown = WithCapacity(capacity);
    grown.AppendInPlace(View());
    *this = std::move(grown);
    owner = Rep();
  }
  std::memcpy(WritableBytes(owner) + owner->Used, bytes.data(), bytes.size());
  owner->Used += bytes.size();
  owner->Length = owner->Used;
}

char* TVornText::SpareBytes(size_t& room) noexcept {
  TextRep* rep = Rep();
  if (!rep || rep->Owner != rep) {
    room = 0;
    return nullptr;
  }
  room = rep->Capacity - rep->Used;
  return WritableBytes(rep) + rep->Used;
}

void TVornText::CommitSpare(size_t count) noexcept {
  TextRep* rep = Rep();
  rep->Used += count;
  rep->Length = rep->Used;
}

TVornText TVornText::Slice(size_t offset, size_t length) const {
  if (length == 0) return TVornText();
  if (offset == 0 && length == size()) return *this;
  if (IsShort()) return Made(View().substr(offset, length));
  TextRep* owner = Rep()->Owner;
  void* memory = AllocateRep(0);
  auto* view = new (memory) TextRep;
  view->Data = Rep()->Data + offset;
  view->Length = length;
  view->Owner = owner;
  ++owner->Refs;
  return TVornText(view);
}

TVornText TVornText::Concat(const TVornText& head, std::string_view tail) {
  if (tail.empty()) return head;
  if (head.empty()) return Made(tail);
  if (tail.size() > SIZE_MAX / 2 - head.size()) throw std::bad_alloc();
  const size_t length = head.size() + tail.size();
  if (length <= kShortBytes) return Joined(head.View(), tail);
  TextRep* headRep = head.Rep();
  TextRep* owner = headRep ? headRep->Owner : nullptr;
  char* ownerBytes = owner ? WritableBytes(owner) : nullptr;
  bool endsAtUsed = owner && headRep->Data + headRep->Length == ownerBytes + owner->Used;
  if (endsAtUsed && owner->Capacity - owner->Used >= tail.size()) {
    // Extend the owner's written bytes and view them from the head's start;
    // every other holder of the owner keeps seeing only its own length. The
    // tail never overlaps the bytes written here: they were unused.
    void* memory = AllocateRep(0);
    std::memcpy(ownerBytes + owner->Used, tail.data(), tail.size());
    owner->Used += tail.size();
    auto* view = new (memory) TextRep;
    view->Data = headRep->Data;
    view->Length = length;
    view->Owner = owner;
    ++owner->Refs;
    return TVornText(view);
  }
  TVornText joined = WithCapacity(length < 8 ? 16 : length * 2);
  joined.AppendInPlace(head.View());
  joined.AppendInPlace(tail);
  return joined;
}

void TVornText::Destroy(TextRep* rep) noexcept {
  TextRep* owner = rep->Owner;
  if (rep->Code) rep->Code->Destroy(rep->Code);
  if (owner == rep) {
    delete rep->Braces;
  }
  FreeRep(rep);
  if (owner != rep && --owner->Refs == 0) Destroy(owner);
}

} // namespace vorn
