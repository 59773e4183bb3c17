// What hover and completion say of a keyword or a variable, in Markdown or
// in plain text as the client reads.
#pragma once

#include "kit/analysis.hpp"
#include "kit/lsp/positions.hpp"

#include "words/word_table.hpp"

#include <string>
#include <string_view>

namespace vorn::kit::lsp {

enum class TLspMarkup : uint8_t { PlainText, Markdown };

// "takes 2 values, pushes a new value": the word's effect on the stack, by
// the table of words; empty for the run's own actions (";", "return").
std::string EffectOf(TVornWord word);

// The keyword, its effect and the table's one-line summary of it.
std::string DescribeKeyword(TVornWord word, TLspMarkup markup);

// Where the variable is stored and read (by line), and for a block stored
// in it the block's first lines. `written` is its name as the text spells
// it; `stored` the store whose block to show (its first store if null).
std::string DescribeVariable(const TKitVariable& variable, std::string_view written,
                             const TKitSite* stored, std::string_view text, const TLspLines& lines,
                             TLspMarkup markup);

// The first lines of a block, at most `most` of them, and an ellipsis
// when there are more.
std::string FirstLines(std::string_view text, TKitSpan block, size_t most);

} // namespace vorn::kit::lsp
