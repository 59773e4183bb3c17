// The value stack shared by all active runs of a runtime.
//
// Runs nest strictly, so each run owns the part of one stack above the size
// it found when it started; starting a run allocates nothing. The stack keeps
// its size as a count so that the hot checks (is my part empty?) are plain
// comparisons. The room it takes is charged to the thread's memory account.
#pragma once

#include "core/growable_array.hpp"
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
  size_t Size() const { return values_.size(); }
  TVornObject& Back() { return values_.back(); }
  TVornObject& At(size_t index) { return values_[index]; }
  const TVornObject& Back() const { return values_.back(); }
  // Just past the top value.
  const TVornObject* End() const { return values_.end(); }

  void Push(const TVornObject& value) { values_.emplace_back(value); }
  void Push(TVornObject&& value) { values_.emplace_back(std::move(value)); }
  // Puts a copy of `value` at `index`, moving the values from there up.
  void Insert(size_t index, const TVornObject& value) { values_.insert(index, value); }
  // Pushes the default value and gives its slot, to be filled in place.
  [[gnu::always_inline]] TVornObject& PushDefault() { return values_.emplace_back(); }
  // Removes the top value and hands it out; the stack must not be empty.
  TVornObject TakeBack() {
    TVornObject value(std::move(values_.back()));
    values_.pop_back();
    return value;
  }
  // Removes the top value.
  [[gnu::always_inline]] void DropBack() { values_.pop_back(); }
  // Moves the values above `size` to `out`, bit for bit: they are out's
  // now. (A value at a time: there are few, and a call of memcpy costs
  // more.)
  void MoveOutFrom(size_t size, TVornObject* out) {
    for (size_t i = size; i < values_.size(); ++i)
      std::memcpy(static_cast<void*>(out++), static_cast<const void*>(&values_[i]),
                  sizeof(TVornObject));
    values_.forget_from(size);
  }
  // Pushes the `count` values at `from`, moved bit for bit: they are the
  // stack's now, and `from` holds nothing.
  void MoveIn(TVornObject* from, size_t count) { values_.adopt(from, count); }
  // Destroys every value above `size`.
  void Truncate(size_t size) { values_.truncate(size); }
  std::span<const TVornObject> From(size_t start) const {
    return std::span<const TVornObject>(values_.data() + start, values_.size() - start);
  }

private:
  // A slot and the small text it may hold, for a memory account.
  static constexpr size_t kChargedSlotBytes = sizeof(TVornObject) + kChargedTextBytes;

  TVornGrowableArray<TVornObject, 0, 64, kChargedSlotBytes> values_;
};

} // namespace vorn
