// TVornGrowableArray: the one growable array behind the runtime's stacks and
// the compiler's lists (values, frames, ops, the compiler's slots).
//
// Their elements move bit for bit: a value's text, a frame's code and an
// op's literals are counted pointers that nothing else points into. So the
// array grows with realloc, which moves a large block by remapping its pages
// instead of copying it and never holds the old and the new room at once.
// Appending with room is a few stores inline; growing is a call of its own,
// so the appending code keeps no registers for it. An array may keep its
// first few elements in room of its own (the compiler's slots of a short
// block need no allocation), and may charge the room it takes to the
// thread's memory account (the stacks a script can grow).
#pragma once

#include "core/memory_account.hpp"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vorn {

namespace growable_array {
// Room for `N` elements inside the array; none takes no space.
template <class T, size_t N> struct TOwnRoom {
  T* Data() const noexcept {
    return std::launder(reinterpret_cast<T*>(const_cast<unsigned char*>(Bytes)));
  }
  alignas(T) unsigned char Bytes[N * sizeof(T)];
};
template <class T> struct TOwnRoom<T, 0> {
  T* Data() const noexcept { return nullptr; }
};
} // namespace growable_array

// `OwnRoom`: elements kept in the array itself before it allocates.
// `FirstRoom`: the room first allocated. `ChargedBytes`: what the memory
// account is charged for the room of one element (0: nothing).
template <class T, size_t OwnRoom, size_t FirstRoom, size_t ChargedBytes = 0>
class TVornGrowableArray {
  static_assert(FirstRoom > OwnRoom, "the first allocation holds more than the own room");

public:
  TVornGrowableArray() noexcept = default;
  TVornGrowableArray(const TVornGrowableArray&) = delete;
  TVornGrowableArray& operator=(const TVornGrowableArray&) = delete;
  ~TVornGrowableArray() {
    clear();
    Release();
  }

  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  size_t size() const noexcept { return size_; }
  size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }
  T& operator[](size_t index) noexcept { return data_[index]; }
  const T& operator[](size_t index) const noexcept { return data_[index]; }
  T& back() noexcept { return data_[size_ - 1]; }
  const T& back() const noexcept { return data_[size_ - 1]; }
  T* begin() noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  const T* begin() const noexcept { return data_; }
  const T* end() const noexcept { return data_ + size_; }

  // A new element at the end, made from `args`.
  template <class... Args> [[gnu::always_inline]] T& emplace_back(Args&&... args) {
    if (size_ == capacity_) [[unlikely]]
      Grow(capacity_ < FirstRoom ? FirstRoom : capacity_ * 2);
    T* element = new (data_ + size_) T(std::forward<Args>(args)...);
    ++size_;
    return *element;
  }
  [[gnu::always_inline]] void push_back(T&& element) { emplace_back(std::move(element)); }
  [[gnu::always_inline]] void pop_back() noexcept { data_[--size_].~T(); }
  // Destroys the elements from `size` up.
  void truncate(size_t size) noexcept {
    while (size_ > size)
      pop_back();
  }
  void clear() noexcept { truncate(0); }
  // Puts `element` at `index`, moving the elements from there up.
  template <class U> void insert(size_t index, U&& element) {
    if (size_ == capacity_) Grow(capacity_ < FirstRoom ? FirstRoom : capacity_ * 2);
    std::memmove(static_cast<void*>(data_ + index + 1), static_cast<const void*>(data_ + index),
                 (size_ - index) * sizeof(T));
    new (data_ + index) T(std::forward<U>(element));
    ++size_;
  }
  // Room for `capacity` elements in all.
  void reserve(size_t capacity) {
    if (capacity > capacity_) Grow(capacity);
  }
  // Room for `count` more elements, so that appending them cannot fail.
  void reserve_more(size_t count) {
    while (capacity_ - size_ < count)
      Grow(capacity_ < FirstRoom ? FirstRoom : capacity_ * 2);
  }
  // Gives back the room no element uses (room of its own is kept).
  void shrink_to_fit() {
    if (capacity_ > size_ && !InOwnRoom()) Grow(size_ > OwnRoom ? size_ : OwnRoom);
  }
  // Gives up the elements from `from` up without destroying them: they were
  // moved out bit for bit.
  void forget_from(size_t from) noexcept { size_ = from; }
  // Appends `count` elements moved in bit for bit from `from`, which then
  // holds nothing.
  void adopt(T* from, size_t count) {
    reserve_more(count);
    std::memcpy(static_cast<void*>(data_ + size_), static_cast<const void*>(from),
                count * sizeof(T));
    size_ += count;
  }

private:
  bool InOwnRoom() const noexcept {
    if constexpr (OwnRoom == 0) return false;
    return data_ == OwnData();
  }
  T* OwnData() const noexcept { return own_.Data(); }

  // Moves the elements into room for `capacity` of them (at least size_;
  // OwnRoom or less goes back to the array's own room).
  [[gnu::noinline]] void Grow(size_t capacity) {
    if (capacity <= OwnRoom && OwnRoom > 0) {
      if (InOwnRoom()) return;
      T* own = OwnData();
      std::memcpy(static_cast<void*>(own), static_cast<const void*>(data_), size_ * sizeof(T));
      Release();
      data_ = own;
      capacity_ = OwnRoom;
      return;
    }
    const size_t charged = capacity > capacity_ ? (capacity - capacity_) * ChargedBytes : 0;
    if constexpr (ChargedBytes > 0) ChargeMemory(charged);
    void* grown;
    if (InOwnRoom()) {
      grown = std::malloc(capacity * sizeof(T));
      if (grown) std::memcpy(grown, static_cast<const void*>(data_), size_ * sizeof(T));
    } else {
      grown = std::realloc(static_cast<void*>(data_), capacity * sizeof(T));
    }
    if (!grown) {
      if constexpr (ChargedBytes > 0) CreditMemory(charged);
      throw std::bad_alloc();
    }
    if constexpr (ChargedBytes > 0) {
      if (capacity < capacity_) CreditMemory((capacity_ - capacity) * ChargedBytes);
    }
    data_ = static_cast<T*>(grown);
    capacity_ = capacity;
  }
  void Release() noexcept {
    if (InOwnRoom()) return;
    if constexpr (ChargedBytes > 0) CreditMemory((capacity_ - OwnRoom) * ChargedBytes);
    std::free(static_cast<void*>(data_));
  }

  [[no_unique_address]] growable_array::TOwnRoom<T, OwnRoom> own_;
  T* data_ = OwnData();
  size_t size_ = 0;
  size_t capacity_ = OwnRoom;
};

} // namespace vorn
