// Words that look like a keyword, or like another name, but are none.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace vorn::kit {

// The keyword that `word` (no keyword itself) most likely meant: one that
// differs from it only by the case of its letters, or, for keywords of five
// letters or more, by one edit (two from seven letters on), an edit being a
// byte added, dropped, changed, or two neighbours swapped. Short keywords
// ("if", "int") are matched by case only: too many names lie an edit away.
std::optional<std::string_view> NearKeyword(std::string_view word);

// The one of `names` nearest to `name` by edits, the case counting: at most
// one edit for names of up to four bytes, two for longer ones.
std::optional<std::string_view> NearName(std::string_view name,
                                         const std::vector<std::string_view>& names);

} // namespace vorn::kit
