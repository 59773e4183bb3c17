// A runtime whose output is collected in a string, for the embedding tests.
#pragma once

#include <vorn/vorn.hpp>

#include <string>
#include <string_view>
#include <utility>

namespace vorn::testing {

class CapturingHost {
public:
  CapturingHost() : runtime([this](std::string_view bytes) { written.append(bytes); }) {}

  std::string Take() { return std::exchange(written, std::string()); }

  std::string written;
  Runtime runtime;
};

} // namespace vorn::testing
