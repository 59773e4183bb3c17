// Host objects: a host's pointer, with its type and its destructor, carried
// by a value of the language.
//
// Such a value is one of the default value's kind (vkNull) whose text holds,
// as the code a text keeps, the box around the object: a script can make no
// value of that kind with a text, so it cannot make one, and every word that
// asks a value's kind sees the default value's. Where a word converts a
// value, the conversions of the default value's kind (PlainAsInt and the
// others in core/value) ask the box for the conversions of the object's
// type. The box counts every value that holds it, among the language's and
// the host's, across threads; the object's destructor runs with the last.
#pragma once

#include "core/extended.hpp"
#include "core/text.hpp"

#include <atomic>
#include <cstdint>
#include <string>

namespace vorn {

struct ObjectType;
struct TVornObject;

namespace detail {

struct ObjectBox final : TVornCompiledCode {
  std::atomic<uint32_t> Refs{1};
  const ObjectType* Type = nullptr;
  void* Pointer = nullptr;
  void (*DestroyPointer)(void*) = nullptr;
};

} // namespace detail

// A box holding `pointer` (one reference, the caller's). When no box can be
// made, `destroy` is given the pointer and std::bad_alloc thrown.
detail::ObjectBox* MakeObjectBox(const ObjectType& type, void* pointer, void (*destroy)(void*));

// A value of the language holding `box` (one more reference).
TVornObject HostObjectValue(detail::ObjectBox* box);
// The box a value holds, or null for any other value.
detail::ObjectBox* ObjectBoxOf(const TVornObject& value) noexcept;

// The conversions of a host object: its type's, else (also where the type's
// throws) the default value's.
int32_t ObjectAsInt(const detail::ObjectBox* box) noexcept;
double ObjectAsFloat(const detail::ObjectBox* box) noexcept;
std::string ObjectAsString(const detail::ObjectBox* box);

// The same of a value that holds a box.
int32_t HostObjectAsInt(const TVornObject& value) noexcept;
double HostObjectAsFloat(const TVornObject& value) noexcept;
TVornText HostObjectAsString(const TVornObject& value);

// Whether this thread is inside a host object's conversion, which must not
// run code of the runtime converting.
bool InObjectConversion() noexcept;

} // namespace vorn
