// Moving values between the embedding API's Value and the interpreter's
// TVornObject. Both are plain data; only the text representation differs.
#pragma once

#include "core/value.hpp"
#include "vorn/vorn.hpp"

namespace vorn::embed {

TVornObject ToObject(const Value& value);
Value FromObject(const TVornObject& object);

} // namespace vorn::embed
