// Joining pieces of text into one string.
#pragma once

#include <string>
#include <string_view>

namespace vorn::kit {

// The pieces one after another. (Adding a literal before a temporary
// string makes g++ 12 warn falsely of overlapping copies.)
template <class... Pieces> std::string Cat(const Pieces&... pieces) {
  std::string out;
  (out.append(std::string_view(pieces)), ...);
  return out;
}

} // namespace vorn::kit
