// Moving values between Value and TVornObject.
#include "embed/object_bridge.hpp"

#include "core/host_object.hpp"

#include <string>

namespace vorn::embed {

TVornObject ToObject(const Value& value) {
  switch (value.GetKind()) {
  case Kind::Int: return TVornObject(value.AsInt());
  // Already single precision, so narrowing to float loses nothing.
  case Kind::Float: return TVornObject(static_cast<float>(value.AsFloat()));
  case Kind::String: return TVornObject(TVornText(value.Text()));
  case Kind::Block: return TVornObject(vkBlock, TVornText(value.Text()));
  case Kind::Null:
    // A host object has no kind of its own: it travels as a null with a box, so the box must be
    // looked for before the value is taken for a plain null.
    if (detail::ObjectBox* box = ValueAccess::Box(value)) return HostObjectValue(box);
    break;
  }
  return TVornObject();
}

Value FromObject(const TVornObject& object) {
  switch (object.Kind) {
  case vkInt: return Value(object.IntValue);
  case vkFloat: return Value(object.FloatValue);
  case vkString: return Value(object.Text.View());
  case vkBlock: return Value::Block(object.Text.View());
  case vkNull:
    // Holding takes one more reference, so the new Value keeps the host object alive independently
    // of the interpreter's object.
    if (detail::ObjectBox* box = ObjectBoxOf(object)) return ValueAccess::Holding(box);
    return Value();
  default: return Value();
  }
}

} // namespace vorn::embed
