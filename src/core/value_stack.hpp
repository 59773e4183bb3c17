// The value stack shared by all active runs of a runtime.
//
// Runs nest strictly, so each run owns the part of one stack above the size
// it found when it started; starting a run allocates nothing. The stack keeps
// its size as a count so that the hot checks (is my part empty?) are plain
// comparisons.
#pragma once

#include "core/memory_account.hpp"
#include "core/value.hpp"

#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <utility>

namespace vorn {

class TVornValueStack {
public:
  TVornValueStack() = default;
  TVornValueStack(const TVornValueStack&) = delete;
  TVornValueStack& operator=(const TVornValueStack&) = delete;
  ~TVornValueStack() {
    Truncate(0);
    CreditMemory(capacity_ * kChargedSlotBytes);
    std::free(data_);
  }

  size_t Size() const { return size_; }
  TVornObject& Back() { return data_[size_ - 1]; }
  TVornObject& At(size_t index) { return data_[index]; }
  const TVornObject& Back() const { return data_[size_ - 1]; }
  // Just past the top value.
  const TVornObject* End() const { return data_ + size_; }

  void Push(const TVornObject& value) {
    if (size_ == capacity_) Grow();
    new (&data_[size_]) TVornObject(value);
    ++size_;
  }
  void Push(TVornObject&& value) {
    if (size_ == capacity_) Grow();
    new (&data_[size_]) TVornObject(std::move(value));
    ++size_;
  }
  // Puts a copy of `value` at `index`, moving the values from there up.
  void Insert(size_t index, const TVornObject& value) {
    if (size_ == capacity_) Grow();
    // Values move bit for bit (see Grow).
    std::memmove(static_cast<void*>(data_ + index + 1), static_cast<const void*>(data_ + index),
                 (size_ - index) * sizeof(TVornObject));
    new (&data_[index]) TVornObject(value);
    ++size_;
  }
  // Pushes the default value and gives its slot, to be filled in place.
  [[gnu::always_inline]] TVornObject& PushDefault() {
    if (size_ == capacity_) Grow();
    TVornObject* slot = new (&data_[size_]) TVornObject();
    ++size_;
    return *slot;
  }
  bool HasRoom() const { return size_ < capacity_; }
  // Makes sure that one more value can be pushed without allocating.
  void MakeRoom() {
    if (size_ == capacity_) Grow();
  }
  // Removes the top value and hands it out; the stack must not be empty.
  TVornObject TakeBack() {
    TVornObject& slot = data_[--size_];
    TVornObject value(std::move(slot));
    slot.~TVornObject();
    return value;
  }
  // Removes the top value.
  [[gnu::always_inline]] void DropBack() { data_[--size_].~TVornObject(); }
  // Moves the values above `size` to `out`, bit for bit (see Grow).
  // (A value at a time: there are few, and a call of memcpy costs more.)
  void MoveOutFrom(size_t size, TVornObject* out) {
    for (size_t i = size; i < size_; ++i)
      std::memcpy(static_cast<void*>(out++), static_cast<const void*>(data_ + i),
                  sizeof(TVornObject));
    size_ = size;
  }
  // Pushes the `count` values at `from`, moved bit for bit: they are the
  // stack's now, and `from` holds nothing.
  void MoveIn(TVornObject* from, size_t count) {
    while (capacity_ - size_ < count)
      Grow();
    for (size_t i = 0; i < count; ++i)
      std::memcpy(static_cast<void*>(data_ + size_++), static_cast<const void*>(from + i),
                  sizeof(TVornObject));
  }
  // Destroys every value above `size`.
  void Truncate(size_t size) {
    while (size_ > size)
      data_[--size_].~TVornObject();
  }
  std::span<const TVornObject> From(size_t start) const {
    return std::span<const TVornObject>(data_ + start, size_ - start);
  }

private:
  void Grow() {
    size_t capacity = capacity_ ? capacity_ * 2 : 64;
    ChargeMemory((capacity - capacity_) * kChargedSlotBytes);
    // Values are moved bit for bit: a text is only a counted pointer.
    void* grown = std::realloc(static_cast<void*>(data_), capacity * sizeof(TVornObject));
    if (!grown) {
      CreditMemory((capacity - capacity_) * kChargedSlotBytes);
      throw std::bad_alloc();
    }
    data_ = static_cast<TVornObject*>(grown);
    capacity_ = capacity;
  }

  // A slot and the small text it may hold, for a memory account.
  static constexpr size_t kChargedSlotBytes = sizeof(TVornObject) + kChargedTextBytes;

  TVornObject* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

} // namespace vorn
