// Positions and ranges in JSON.
#include "kit/lsp/protocol.hpp"

#include "kit/cat.hpp"

#include <cstdint>

namespace vorn::kit::lsp {

TJson ToJson(TLspPosition position) {
  return {{"line", position.Line}, {"character", position.Character}};
}

TJson ToJson(TLspRange range) {
  return {{"start", ToJson(range.Start)}, {"end", ToJson(range.End)}};
}

namespace {

// Checks run in a fixed order (object, presence, type), each with its own message. The result is a
// reference into `object`, so it must not outlive that tree.
template <class TFits>
const TJson& MemberThat(const TJson& object, const char* key, TFits fits, const char* what) {
  if (!object.is_object()) throw TLspError(TLspErrorCode::InvalidParams, "an object is needed");
  auto found = object.find(key);
  if (found == object.end())
    throw TLspError(TLspErrorCode::InvalidParams, Cat("\"", key, "\" is missing"));
  if (!fits(*found))
    throw TLspError(TLspErrorCode::InvalidParams, Cat("\"", key, "\" must be ", what));
  return *found;
}

} // namespace

const TJson& ObjectMember(const TJson& object, const char* key) {
  return MemberThat(
      object, key, [](const TJson& v) { return v.is_object(); }, "an object");
}

const TJson& ArrayMember(const TJson& object, const char* key) {
  return MemberThat(
      object, key, [](const TJson& v) { return v.is_array(); }, "an array");
}

const std::string& StringMember(const TJson& object, const char* key) {
  return MemberThat(
             object, key, [](const TJson& v) { return v.is_string(); }, "a string")
      .get_ref<const std::string&>();
}

int64_t IntegerMember(const TJson& object, const char* key) {
  // is_number_integer holds for unsigned values too, so those above INT64_MAX are refused here:
  // 9223372036854775808 would not fit in get<int64_t>. A number written 1.0 is a float and is
  // refused as well.
  auto fits = [](const TJson& v) {
    return v.is_number_integer() &&
           (!v.is_number_unsigned() || v.get<uint64_t>() <= uint64_t{INT64_MAX});
  };
  return MemberThat(object, key, fits, "an integer").get<int64_t>();
}

size_t CountMember(const TJson& object, const char* key) {
  // The parser stores an integer without a minus sign as unsigned, so -1 fails and so does 2.0. A
  // TJson built from a plain int is signed and fails too, even when it holds 5.
  return MemberThat(
             object, key, [](const TJson& v) { return v.is_number_unsigned(); },
             "an integer of at least 0")
      .get<size_t>();
}

TLspPosition PositionFrom(const TJson& json) {
  // Braces evaluate left to right, so a fault in "line" is told before one in "character".
  return TLspPosition{CountMember(json, "line"), CountMember(json, "character")};
}

TLspRange RangeFrom(const TJson& json) {
  return TLspRange{PositionFrom(ObjectMember(json, "start")),
                   PositionFrom(ObjectMember(json, "end"))};
}

std::string JsonText(const TJson& json) {
  // An indent of -1 keeps the text on one line; with the default strict handler, dump would throw
  // on bytes that are no UTF-8.
  return json.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

} // namespace vorn::kit::lsp
