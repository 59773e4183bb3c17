// Silencing markers: `{ vornkit: ignore } 0 if` on a line silences the
// diagnostics that begin on that line; `{ vornkit: ignore empty-stack } 0 if`
// only those of the checks it names. The marker is the language's own
// comment, a block that is never run, so it changes nothing when the
// script runs.
#pragma once

#include "kit/diagnostic.hpp"
#include "kit/lines.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorn::kit {

struct TKitMarker {
  size_t Line = 0;
  uint32_t Checks = 0; // a bit per TKitCheck; 0 silences every check
  bool Silences(TKitCheck check) const {
    return Checks == 0 || (Checks & (1u << static_cast<unsigned>(check))) != 0;
  }
};

// The markers of a script, in the order of their lines.
std::vector<TKitMarker> FindMarkers(const TKitSource& source);

// Drops the diagnostics that a marker silences.
void ApplyMarkers(const std::vector<TKitMarker>& markers, std::vector<TKitDiagnostic>& diagnostics);

} // namespace vorn::kit
