// The compiler's model of a run's stack: what each value on it is, as the
// text is compiled, and the level of one run being compiled (the script's
// own, or a block's compiled in place).
#pragma once

#include "core/growable_array.hpp"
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

// A value the run's stack holds at a point of the text: a literal of the
// text not put on the stack yet; a value already on the runtime stack
// (computed by an op, or a literal put there), with the op that pushed it;
// or the value of "$" on a literal name whose op is held back (see
// TVornCompiler::EmitHeldReads), on the stack as far as the run goes, its
// name kept in Value.
//
// Ops are numbered across all the parts of a script compiled a part at a
// time (see TVornCompiler::partBase_): a value computed in an earlier part
// was pushed by no op of the part being compiled, though an op of it may
// sit at the same index.
class TVornSlot {
public:
  static TVornSlot OfLiteral(TVornObject&& value) { return TVornSlot(std::move(value)); }
  static TVornSlot OnStack(size_t producer) {
    TVornSlot slot;
    slot.BecomeOnStack(producer);
    return slot;
  }

  // This slot becomes one on the stack, pushed by op `producer` (SIZE_MAX:
  // by none that a later op may fold into).
  void BecomeOnStack(size_t producer) noexcept {
    Value.Text.Clear();
    state_ = kOnStack;
    producer_ = producer; // SIZE_MAX keeps its low bits: a number no op has
  }

  bool IsLiteral() const { return state_ == kLiteral; }
  bool IsHeldRead() const { return state_ == kHeldRead; }
  // A literal name becomes the value read under it, its op held back.
  void HoldRead() { state_ = kHeldRead; }
  // The name of a held read, taken out for the op that reads it; the slot
  // stays on the stack until it is dropped.
  TVornObject TakeName() {
    TVornObject name = std::move(Value);
    BecomeOnStack(SIZE_MAX);
    return name;
  }
  // A literal, or the name of a held read, into the operand of the new op
  // that takes it, which holds no text yet; the slot is dropped after.
  void MoveOperandTo(TVornObject& operand) {
    operand.Kind = Value.Kind;
    operand.IntValue = Value.IntValue;
    operand.FloatValue = Value.FloatValue;
    operand.Text.Swap(Value.Text);
  }
  // For a slot on the stack: the op that pushed it (or, if none did, a
  // number that no op has).
  size_t Producer() const { return static_cast<size_t>(producer_); }

  [[gnu::always_inline]] TVornSlot(TVornSlot&&) noexcept = default;
  [[gnu::always_inline]] TVornSlot& operator=(TVornSlot&&) noexcept = default;
  [[gnu::always_inline]] ~TVornSlot() = default;

  // The literal's value, or a held read's name.
  TVornObject Value;

private:
  enum : uint8_t { kLiteral, kOnStack, kHeldRead };
  TVornSlot() = default;
  explicit TVornSlot(TVornObject&& value) : Value(std::move(value)) {}

  uint64_t producer_ : 62 = 0;
  uint64_t state_ : 2 = kLiteral;
};

// The compiler's model of a run's stack. Its first slots are its own, so
// that compiling a short block (or a run compiled in place) allocates
// nothing for them.
using TVornSlotStack = TVornGrowableArray<TVornSlot, 8, 16>;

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
  // For a run whose result is left where it goes: the op that computed it,
  // when that is the run's last op (SIZE_MAX otherwise).
  size_t ResultProducer = SIZE_MAX;
  TVornSlotStack Stack;
  size_t OnStack = 0; // how many slots are on the runtime stack
  // No literal lies beneath this slot: the slots below it are all on the
  // stack, so putting the literals beneath the top on it need not look at
  // them again, however many pile up.
  size_t Held = 0;
  bool Done = false;
  // The first byte of the token read last, and for a run compiled in place
  // whose text is a copy, the byte of the top-level text that stands for
  // it: where a host is told an error took place.
  const char* At = nullptr;
  const char* Anchor = nullptr;

  size_t Size() const { return Stack.size(); }
  [[gnu::always_inline]] void PushLiteral(TVornObject&& value) {
    if (Held > Stack.size()) Held = Stack.size();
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
    if (Held > index) Held = index;
  }
  // Drops every slot.
  void Clear() {
    Stack.clear();
    OnStack = 0;
    Held = 0;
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
    if (Held > Stack.size()) Held = Stack.size();
    return slot;
  }
  // Missing operands beneath the others: default values, as popping an
  // empty stack gives them (rare: a word taking more than the run has).
  void FillTo(size_t count) {
    while (Stack.size() < count)
      Stack.insert(0, TVornSlot::OfLiteral(TVornObject()));
    Held = 0;
  }
  // Puts the literal of slot `index` on the runtime stack, beneath the
  // values above it that are already there; `below` of the run's values
  // are on the stack beneath it.
  void Materialise(TVornOpList& ops, size_t index, size_t below) {
    TVornSlot& slot = Stack[index];
    if (!slot.IsLiteral()) return;
    TVornOp& op = ops.emplace_back();
    op.Code = below == OnStack ? TVornOpCode::Push : TVornOpCode::Insert;
    op.Scope = Scope;
    op.At = static_cast<uint32_t>(Offset + below);
    op.A = std::move(slot.Value);
    slot.BecomeOnStack(SIZE_MAX); // a push, which nothing folds into
    ++OnStack;
  }
  // The same for one of the top few slots, whose values on the stack
  // beneath are counted from the top down.
  void MaterialiseNearTop(TVornOpList& ops, size_t index) {
    if (!Stack[index].IsLiteral()) return;
    size_t above = 0;
    for (size_t i = index + 1; i < Stack.size(); ++i)
      above += Stack[i].IsLiteral() ? 0 : 1;
    Materialise(ops, index, OnStack - above);
  }
  // Every literal held back, but the top `keep` slots, goes on the stack,
  // lowest first.
  [[gnu::noinline]] void MaterialiseBelow(TVornOpList& ops, size_t keep) {
    size_t end = Stack.size() > keep ? Stack.size() - keep : 0;
    if (Held >= end) return;
    // The slots beneath Held are all on the stack, and so is each one after
    // it goes there.
    for (size_t i = Held; i < end; ++i)
      Materialise(ops, i, i);
    Held = end;
  }
  // The top `count` slots go on the stack (missing ones as default values).
  void MaterialiseTop(TVornOpList& ops, size_t count) {
    if (Stack.size() < count) FillTo(count);
    for (size_t i = Stack.size() - count; i < Stack.size(); ++i)
      MaterialiseNearTop(ops, i);
  }
  // The slot `fromTop` places below the top (0: the top), or a default
  // literal where the stack is too short.
  const TVornSlot& Peek(size_t fromTop) const {
    static const TVornSlot kMissing = TVornSlot::OfLiteral(TVornObject());
    return fromTop < Stack.size() ? Stack[Stack.size() - 1 - fromTop] : kMissing;
  }
};

} // namespace vorn
