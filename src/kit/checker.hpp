// The checker inside the library: its reading of a text, with the sites of
// the literal names it meets when asked for them.
#pragma once

#include "kit/analysis.hpp"
#include "kit/diagnostic.hpp"
#include "kit/lines.hpp"

#include <string>
#include <vector>

namespace vorn::kit {

struct TKitNamedSite {
  std::string Name;
  TKitSite Site;
};

// The diagnostics of `source`; and, when `sites` is given, every site of a
// literal name, in no particular order.
std::vector<TKitDiagnostic> CheckSource(const TKitSource& source,
                                        std::vector<TKitNamedSite>* sites);

} // namespace vorn::kit
