// Every token of a script, at every depth of its blocks.
#pragma once

#include "kit/analysis.hpp"
#include "kit/lines.hpp"

#include <vector>

namespace vorn::kit {

// The tokens of `source`'s text and, read as the tokenizer reads them when
// they run, of the contents of each of its blocks; by their beginnings.
// Places are those of the bytes as given. Blocks are read one after another
// from a list, never by recursion, so that no nesting is too deep.
std::vector<TKitToken> TokensOf(const TKitSource& source);

} // namespace vorn::kit
