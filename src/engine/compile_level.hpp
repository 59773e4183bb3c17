// The compiler's model of a run's stack: what each value on it is, as the
// text is compiled, and the level of one run being compiled (the script's
// own, or a block's compiled in place).
#pragma once

#include "core/text.hpp"
#include "core/tokenizer.hpp"
#include "core/value.hpp"
#include "engine/program.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {

// A value the run's stack holds at a point of the text: either already on
// the runtime stack (computed by an op, or a literal put there), or a
// literal of the text not put there yet.
//
// A slot is no larger than a value: a script may leave millions of
// literals on its stack, and the compiler holds each of them back. A slot on
// the stack is marked by a kind that no value has, with the op that pushed
// it in the payload. Ops are numbered across all the parts of a script
// compiled a part at a time (see TVornCompiler::partBase_): a value
// computed in an earlier part was pushed by no op of the part being
// compiled, though an op of it may sit at the same index.
//
// A slot may also be the value of "$" on a literal name whose op is held
// back (see TVornCompiler::EmitHeldReads): on the stack as far as the run
// goes, with the name kept in place under another kind no value has.
class TVornSlot {
public:
  static TVornSlot OfLiteral(TVornObject&& value) { return TVornSlot(std::move(value)); }
  static TVornSlot OnStack(size_t producer) {
    TVornSlot slot;
    slot.Value.Kind = kOnStack;
    // Copied bit for bit (the WebAssembly build's C++ library lacks
    // std::bit_cast): an index needs all 64 bits of a double.
    uint64_t bits = producer;
    std::memcpy(&slot.Value.FloatValue, &bits, sizeof bits);
    return slot;
  }

  // This slot becomes one on the stack, pushed by op `producer`: as
  // assigning OnStack(producer), without a slot made and dropped for it.
  void BecomeOnStack(size_t producer) noexcept {
    Value.Text.Clear();
    Value.Kind = kOnStack;
    Value.IntValue = 0;
    uint64_t bits = producer;
    std::memcpy(&Value.FloatValue, &bits, sizeof bits);
  }

  bool IsLiteral() const { return Value.Kind >= 0; }
  bool IsHeldRead() const { return Value.Kind == kHeldRead; }
  // A literal name becomes the value read under it, its op held back.
  void HoldRead() { Value.Kind = kHeldRead; }
  // The name of a held read, taken out for the op that reads it; the slot
  // stays on the stack until it is dropped.
  TVornObject TakeName() {
    TVornObject name = std::move(Value);
    name.Kind = vkString;
    BecomeOnStack(SIZE_MAX);
    return name;
  }
  // A literal, or the name of a held read, into the operand of the new op
  // that takes it, which holds no text yet; the slot is dropped after.
  void MoveOperandTo(TVornObject& operand) {
    if (IsLiteral()) {
      operand.Kind = Value.Kind;
      operand.IntValue = Value.IntValue;
      operand.FloatValue = Value.FloatValue;
    } else {
      operand.Kind = vkString;
    }
    operand.Text.Swap(Value.Text);
  }
  // For a slot on the stack: the op that pushed it (SIZE_MAX if none did).
  size_t Producer() const {
    uint64_t bits;
    std::memcpy(&bits, &Value.FloatValue, sizeof bits);
    return static_cast<size_t>(bits);
  }

  // The literal's value (only for a literal).
  TVornObject Value;

private:
  static constexpr int32_t kOnStack = -1;
  static constexpr int32_t kHeldRead = -2;
  TVornSlot() = default;
  explicit TVornSlot(TVornObject&& value) : Value(std::move(value)) {}
};
static_assert(sizeof(TVornSlot) == sizeof(TVornObject));

// The compiler's model of a run's stack. It is read and changed for nearly
// every token, so it keeps its size as a count: finding the size of a
// library vector of 24-byte slots takes a division on every use. Its first
// slots are its own, so that compiling a short block (or a run compiled in
// place) allocates nothing for them.
class TVornSlotStack {
public:
  TVornSlotStack() = default;
  TVornSlotStack(const TVornSlotStack&) = delete;
  TVornSlotStack& operator=(const TVornSlotStack&) = delete;
  ~TVornSlotStack() {
    clear();
    if (data_ != Own()) std::allocator<TVornSlot>().deallocate(data_, capacity_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  TVornSlot& operator[](size_t index) { return data_[index]; }
  const TVornSlot& operator[](size_t index) const { return data_[index]; }
  TVornSlot& back() { return data_[size_ - 1]; }
  const TVornSlot* begin() const { return data_; }
  const TVornSlot* end() const { return data_ + size_; }

  [[gnu::always_inline]] void push_back(TVornSlot&& slot) {
    if (size_ == capacity_) Grow();
    new (data_ + size_) TVornSlot(std::move(slot));
    ++size_;
  }
  void pop_back() { data_[--size_].~TVornSlot(); }
  void clear() {
    while (size_ > 0)
      pop_back();
  }
  // Puts `slot` beneath all the others (for operands missing from a run's
  // stack, which are rare).
  void push_front(TVornSlot&& slot) {
    push_back(std::move(slot));
    for (size_t i = size_ - 1; i > 0; --i)
      std::swap(data_[i], data_[i - 1]);
  }

private:
  static constexpr size_t kOwnSlots = 8;

  TVornSlot* Own() { return std::launder(reinterpret_cast<TVornSlot*>(own_)); }
  [[gnu::noinline]] void Grow() {
    size_t capacity = capacity_ * 2;
    TVornSlot* data = std::allocator<TVornSlot>().allocate(capacity);
    for (size_t i = 0; i < size_; ++i) {
      new (data + i) TVornSlot(std::move(data_[i]));
      data_[i].~TVornSlot();
    }
    if (data_ != Own()) std::allocator<TVornSlot>().deallocate(data_, capacity_);
    data_ = data;
    capacity_ = capacity;
  }

  alignas(TVornSlot) unsigned char own_[kOwnSlots * sizeof(TVornSlot)];
  TVornSlot* data_ = Own();
  size_t size_ = 0;
  size_t capacity_ = kOwnSlots;
};

// One text being compiled: the top-level text, or the text of a nested run
// compiled in place.
struct TVornCompileLevel {
  TVornCompileLevel(const TVornText& text, std::string_view code, bool copyBlocks)
      : Text(text), Scanner(code, &Text), CopyBlocks(copyBlocks) {}

  TVornText Text; // held while compiling: the scanner reads its bytes
  TVornScanner Scanner;
  bool CopyBlocks;
  // For a nested run compiled in place: its scope, how its result is
  // handled, and how many values of the program's own run lie beneath it.
  bool Inline = false;
  uint16_t Scope = 0;
  uint8_t Kind = 0;
  uint32_t Offset = 0;
  // The "/" ops that may end this run: they jump past its end.
  std::vector<size_t> EndingOps;
  // For a run whose result is left where it goes: the op that computed it,
  // when that is the run's last op (SIZE_MAX otherwise).
  size_t ResultProducer = SIZE_MAX;
  TVornSlotStack Stack;
  size_t OnStack = 0; // how many slots are on the runtime stack
  bool Done = false;
  // The first byte of the token read last, and for a run compiled in place
  // whose text is a copy, the byte of the top-level text that stands for
  // it: where a host is told an error took place.
  const char* At = nullptr;
  const char* Anchor = nullptr;

  size_t Size() const { return Stack.size(); }
  // Slots on the runtime stack above slot `index`.
  size_t OnStackAbove(size_t index) const {
    size_t count = 0;
    for (size_t i = index + 1; i < Stack.size(); ++i)
      count += Stack[i].IsLiteral() ? 0 : 1;
    return count;
  }
  [[gnu::always_inline]] void PushLiteral(TVornObject&& value) {
    Stack.push_back(TVornSlot::OfLiteral(std::move(value)));
  }
  [[gnu::always_inline]] void PushComputed(size_t producer) {
    Stack.push_back(TVornSlot::OnStack(producer));
    ++OnStack;
  }
  // Drops the slots from `index` up.
  [[gnu::always_inline]] void DropFrom(size_t index) {
    while (Stack.size() > index) {
      if (!Stack.back().IsLiteral()) --OnStack;
      Stack.pop_back();
    }
  }
  // The slots from `index` up give way to one value, computed by op
  // `producer`: the first of them is reused for it.
  [[gnu::always_inline]] void ReplaceFrom(size_t index, size_t producer) {
    DropFrom(index + 1);
    TVornSlot& slot = Stack[index];
    if (slot.IsLiteral()) ++OnStack;
    slot.BecomeOnStack(producer);
  }
  // The top slot, taken off; an empty stack gives the default value.
  TVornSlot Pop() {
    if (Stack.empty()) return TVornSlot::OfLiteral(TVornObject());
    TVornSlot slot = std::move(Stack.back());
    Stack.pop_back();
    if (!slot.IsLiteral()) --OnStack;
    return slot;
  }
  // Puts the literal of slot `index` on the runtime stack, beneath the
  // values above it that are already there.
  void Materialise(TVornOpList& ops, size_t index) {
    TVornSlot& slot = Stack[index];
    if (!slot.IsLiteral()) return;
    size_t above = OnStackAbove(index);
    TVornOp& op = ops.emplace_back();
    op.Code = above == 0 ? TVornOpCode::Push : TVornOpCode::Insert;
    op.Scope = Scope;
    op.Arg = static_cast<int32_t>(above);
    op.A = std::move(slot.Value);
    slot.BecomeOnStack(SIZE_MAX); // a push, which nothing folds into
    ++OnStack;
  }
  // Every literal held back, but the top `keep` slots, goes on the stack.
  [[gnu::noinline]] void MaterialiseBelow(TVornOpList& ops, size_t keep) {
    size_t end = Stack.size() > keep ? Stack.size() - keep : 0;
    for (size_t i = 0; i < end; ++i)
      Materialise(ops, i);
  }
  // The top `count` slots go on the stack (missing ones as default values).
  void MaterialiseTop(TVornOpList& ops, size_t count) {
    while (Stack.size() < count)
      Stack.push_front(TVornSlot::OfLiteral(TVornObject()));
    for (size_t i = Stack.size() - count; i < Stack.size(); ++i)
      Materialise(ops, i);
  }
  // The slot `fromTop` places below the top (0: the top), or a default
  // literal where the stack is too short.
  const TVornSlot& Peek(size_t fromTop) const {
    static const TVornSlot kMissing = TVornSlot::OfLiteral(TVornObject());
    return fromTop < Stack.size() ? Stack[Stack.size() - 1 - fromTop] : kMissing;
  }
};

} // namespace vorn
