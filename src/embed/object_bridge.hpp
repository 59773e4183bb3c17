// Moving values between the embedding API's Value and the interpreter's
// TVornObject. Both are plain data; only the text representation differs.
#pragma once

#include "core/value.hpp"
#include "vorn/vorn.hpp"

namespace vorn {

// What the library sees of a Value's host object.
struct ValueAccess {
  static detail::ObjectBox* Box(const Value& value) noexcept { return value.object_; }
  // A value holding `box` (one more reference).
  static Value Holding(detail::ObjectBox* box) noexcept {
    Value value;
    detail::RetainObject(box);
    value.object_ = box;
    return value;
  }
};

} // namespace vorn

namespace vorn::embed {

TVornObject ToObject(const Value& value);
Value FromObject(const TVornObject& object);

} // namespace vorn::embed
