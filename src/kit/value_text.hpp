// Values as the prompt and the trace show them to a person.
#pragma once

#include "core/value.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::kit {

// One value, at most about `most` bytes long: an integer in decimal; a
// floating number in the language's six-digit form, with ".0" added where
// that form looks like an integer; a string in double quotes with \", \\,
// \n, \r and \xHH for other control bytes; a block in braces with its
// whitespace runs shown as one blank; the default value as nullpo. What is
// cut short ends in "...".
std::string ShowValue(const TVornObject& value, size_t most = 24);

// A stack, its top last: "<3> 1 2 "abc"". Only the `top` values nearest the
// top are shown, after "..." when there are more.
std::string ShowStack(const std::vector<TVornObject>& stack, size_t top = 8, size_t most = 24);

// Bytes shown as a string or a block are (cut to about `most` bytes).
std::string ShowString(std::string_view bytes, size_t most);
std::string ShowBlock(std::string_view source, size_t most);

} // namespace vorn::kit
