// Host objects carried by values.
#include "core/host_object.hpp"

#include "core/value.hpp"
#include "vorn/vorn.hpp"

#include <new>
#include <string>
#include <string_view>

namespace vorn {

namespace {

// Host object conversions in progress on this thread.
constinit thread_local unsigned objectConversions = 0;

// A text's code that is a box: released with the text.
void ReleaseBoxOfText(TVornCompiledCode* code) {
  // Drops just the reference this text held; the box lives on while another value or the host
  // still counts one.
  detail::ReleaseObject(static_cast<detail::ObjectBox*>(code));
}

// Runs a conversion of the host's; what it throws gives `fallback`.
template <class Result, class Convert> Result Converted(Convert&& convert, Result fallback) {
  // The destructor lowers the count even when `convert` throws. A count, not a flag, lets
  // conversions nest: when an inner one ends, 2 falls to 1 and the thread still reads as inside.
  struct TInside {
    TInside() noexcept { ++objectConversions; }
    ~TInside() { --objectConversions; }
  } inside;
  try {
    return convert();
  } catch (...) {
    return fallback;
  }
}

} // namespace

namespace detail {

void RetainObject(ObjectBox* box) noexcept {
  box->Refs.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseObject(ObjectBox* box) noexcept {
  // fetch_sub returns the count before the drop, so 1 marks the last holder. Acquire-release
  // ordering makes what other threads did to the object before their release visible to its
  // destructor.
  if (box->Refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (box->DestroyPointer) box->DestroyPointer(box->Pointer);
  delete box;
}

} // namespace detail

detail::ObjectBox* MakeObjectBox(const ObjectType& type, void* pointer, void (*destroy)(void*)) {
  // Plain new would throw before `destroy` could run; the nothrow form leaves a chance to dispose
  // of the pointer first.
  auto* box = new (std::nothrow) detail::ObjectBox;
  if (!box) {
    if (destroy) destroy(pointer);
    throw std::bad_alloc();
  }
  box->Destroy = &ReleaseBoxOfText;
  // Kept by address, so the ObjectType must outlive the box.
  box->Type = &type;
  box->Pointer = pointer;
  box->DestroyPointer = destroy;
  return box;
}

TVornObject HostObjectValue(detail::ObjectBox* box) {
  TVornObject value;
  TVornText holder = TVornText::WithCapacity(0);
  // Taken after the allocation above, so a throw there leaves the count unchanged. A new box goes
  // from 1 to 2 here, and the caller still owes its own release.
  detail::RetainObject(box);
  holder.Rep()->Code = box;
  value.Text = std::move(holder);
  return value;
}

detail::ObjectBox* ObjectBoxOf(const TVornObject& value) noexcept {
  // The kind is tested before the cast, since the code kept by a text of another kind need not be
  // a box.
  TextRep* rep = value.Kind == vkNull ? value.Text.Rep() : nullptr;
  return rep ? static_cast<detail::ObjectBox*>(rep->Code) : nullptr;
}

int32_t ObjectAsInt(const detail::ObjectBox* box) noexcept {
  if (!box->Type->AsInt) return 0;
  return Converted([box] { return box->Type->AsInt(box->Pointer); }, int32_t{0});
}

double ObjectAsFloat(const detail::ObjectBox* box) noexcept {
  if (!box->Type->AsFloat) return 0.0;
  return Converted([box] { return box->Type->AsFloat(box->Pointer); }, 0.0);
}

std::string ObjectAsString(const detail::ObjectBox* box) {
  if (!box->Type->AsString) return std::string(kNullText);
  // The fallback string is built before the conversion starts, outside the try.
  return Converted([box] { return box->Type->AsString(box->Pointer); }, std::string(kNullText));
}

int32_t HostObjectAsInt(const TVornObject& value) noexcept {
  detail::ObjectBox* box = ObjectBoxOf(value);
  return box ? ObjectAsInt(box) : 0;
}

double HostObjectAsFloat(const TVornObject& value) noexcept {
  detail::ObjectBox* box = ObjectBoxOf(value);
  return box ? ObjectAsFloat(box) : 0.0;
}

TVornText HostObjectAsString(const TVornObject& value) {
  detail::ObjectBox* box = ObjectBoxOf(value);
  if (!box) return TVornText(kNullText);
  return TVornText(std::string_view(ObjectAsString(box)));
}

bool InObjectConversion() noexcept {
  return objectConversions != 0;
}

} // namespace vorn
