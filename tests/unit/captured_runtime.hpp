// A runtime whose output is kept in memory, so that tests can read exactly
// which bytes a run wrote (line feeds already sent as CR LF).
#pragma once

#include "core/runtime.hpp"

#include <string>
#include <string_view>

namespace vorn {

class CapturedRuntime {
  // Declared before the runtime: its output flushes into here until the
  // runtime is gone.
  std::string written_;

public:
  TVornRuntime Runtime;

  CapturedRuntime()
      : Runtime([this](std::string_view bytes) {
          written_.append(bytes);
          return true;
        }) {}
  CapturedRuntime(const CapturedRuntime&) = delete;
  CapturedRuntime& operator=(const CapturedRuntime&) = delete;

  // The output written since the last call, flushed out of the runtime.
  std::string TakeOutput() {
    Runtime.Output.Flush();
    std::string taken = std::move(written_);
    written_.clear();
    return taken;
  }
};

} // namespace vorn
