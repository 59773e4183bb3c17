// The block literals of a text around a byte of it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vorn::kit {

// The offsets of the open braces of the block literals, read as the
// tokenizer reads `text` from `from` to `to`, whose contents hold the byte
// at `offset`; innermost first.
std::vector<size_t> BlocksAround(std::string_view text, size_t offset, size_t from, size_t to);

// Whether a text, read as the tokenizer reads it, ends inside a string or
// a block it opened and did not close (so the prompt reads on).
bool EndsOpen(std::string_view text);

} // namespace vorn::kit
