// The embedding API's Value: construction and the language's conversions.
//
// The conversions use the same number readers and writers as the
// interpreter, so a Value converts exactly as the same value in a script.
#include "vorn/vorn.hpp"

#include "core/host_object.hpp"
#include "core/numbers.hpp"
#include "core/value.hpp"
#include "embed/object_bridge.hpp"

#include <utility>

namespace vorn {

Value::Value(double value) noexcept : kind_(Kind::Float), float_(RoundToSingle(value)) {}

Value::Value(std::string text) noexcept : kind_(Kind::String), text_(std::move(text)) {}

Value::Value(std::string_view text) : Value(std::string(text)) {}

Value::Value(const char* text) {
  if (text) *this = Value(std::string(text));
}

Value Value::Block(std::string_view source) {
  Value block{std::string(source)};
  block.kind_ = Kind::Block;
  return block;
}

Value Value::Object(const ObjectType& type, void* pointer, void (*destroy)(void*)) {
  detail::ObjectBox* box = MakeObjectBox(type, pointer, destroy);
  Value value = ValueAccess::Holding(box);
  detail::ReleaseObject(box); // the value's reference is the one left
  return value;
}

const ObjectType* Value::GetObjectType() const noexcept {
  return object_ ? object_->Type : nullptr;
}

void* Value::ObjectOf(const ObjectType& type) const noexcept {
  return object_ && object_->Type == &type ? object_->Pointer : nullptr;
}

int32_t Value::AsInt() const noexcept {
  switch (kind_) {
  case Kind::Int: return int_;
  case Kind::Float: return TruncateToInt(float_);
  case Kind::String: return ReadInt(text_);
  default: return object_ ? ObjectAsInt(object_) : 0;
  }
}

double Value::AsFloat() const noexcept {
  switch (kind_) {
  case Kind::Int: return int_;
  case Kind::Float: return float_;
  case Kind::String: return ReadFloat(text_);
  default: return object_ ? ObjectAsFloat(object_) : 0.0;
  }
}

std::string Value::AsString() const {
  char digits[kNumberTextSize];
  switch (kind_) {
  case Kind::Int: return std::string(digits, size_t(WriteInt(int_, digits)));
  case Kind::Float: return std::string(digits, size_t(WriteFloat(float_, digits)));
  case Kind::String:
  case Kind::Block: return text_;
  case Kind::Null:
    if (object_) return ObjectAsString(object_);
    break;
  }
  return std::string(kNullText);
}

} // namespace vorn
