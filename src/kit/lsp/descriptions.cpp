// Describing keywords and variables.
#include "kit/lsp/descriptions.hpp"

#include "kit/cat.hpp"

#include <algorithm>
#include <set>

namespace vorn::kit::lsp {

namespace {

// The lines of a block shown in a hover or a completion's documentation.
constexpr size_t kShownBlockLines = 5;
// Lines of sites named before a count of the others.
constexpr size_t kShownSiteLines = 5;

// None and any value outside the listed cases both fall through to the last return, so the caller
// gets a phrase in every case.
std::string_view ResultOf(TVornResult result) {
  switch (result) {
  case TVornResult::Made: return "a new value";
  case TVornResult::Right: return "the value it took from the top";
  case TVornResult::Read: return "the variable's value";
  case TVornResult::Run: return "the run's result";
  case TVornResult::None: break;
  }
  return "nothing";
}

// Inline code whose fence no backtick of the text can close.
std::string InlineCode(std::string_view text) {
  // Finds the longest run of backticks, since a fence one longer cannot be closed from inside. For
  // a``b the longest run is 2, so the fence is three backticks.
  size_t longest = 0;
  for (size_t run = 0, i = 0; i < text.size(); ++i) {
    run = text[i] == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(longest + 1, '`');
  // A backtick at either edge would join the fence and change its length, and empty text would
  // leave two fences touching, so a space is put on both sides.
  const bool pad = text.empty() || text.front() == '`' || text.back() == '`';
  return Cat(fence, pad ? " " : "", text, pad ? " " : "", fence);
}

// Fences a block as Markdown code, with three backticks at least and one more than the longest run
// inside: code holding a run of three gets a fence of four.
std::string CodeBlock(std::string_view code) {
  size_t longest = 0;
  for (size_t run = 0, i = 0; i < code.size(); ++i) {
    run = code[i] == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(std::max<size_t>(3, longest + 1), '`');
  return Cat(fence, "vorn\n", code, "\n", fence);
}

std::string Code(std::string_view text, TLspMarkup markup) {
  return markup == TLspMarkup::Markdown ? InlineCode(text) : std::string(text);
}

// "line 3", "lines 1 and 4", "lines 1, 4, 9, 12, 15 and 3 others".
std::string LinesOf(const std::set<size_t>& numbers) {
  // The numbers are counted from 0 and shown from 1. The set hands them over ascending and without
  // duplicates. An empty set would leave "lines " with nothing after it, so DescribeVariable tests
  // for that before calling.
  std::vector<std::string> named;
  for (size_t number : numbers) {
    if (named.size() == kShownSiteLines) break;
    named.push_back(std::to_string(number + 1));
  }
  // The count of the rest is added as one more entry, so the loop below joins it with " and " like
  // any last item. Eight lines give five numbers and "3 others".
  if (numbers.size() > named.size())
    named.push_back(std::to_string(numbers.size() - named.size()) + " others");
  std::string out = numbers.size() == 1 ? "line " : "lines ";
  for (size_t i = 0; i < named.size(); ++i) {
    if (i > 0) out += i + 1 == named.size() ? " and " : ", ";
    out += named[i];
  }
  return out;
}

} // namespace

std::string EffectOf(TVornWord word) {
  const TVornWordInfo& info = InfoOf(word);
  // An empty effect makes DescribeKeyword leave out the colon too.
  if (info.Role == TVornRole::Own) return {};
  std::string takes = info.Pops == 0   ? "takes nothing"
                      : info.Pops == 1 ? "takes 1 value"
                                       : Cat("takes ", std::to_string(info.Pops), " values");
  return Cat(takes, ", pushes ", ResultOf(info.Result));
}

std::string DescribeKeyword(TVornWord word, TLspMarkup markup) {
  const TVornWordInfo& info = InfoOf(word);
  const std::string effect = EffectOf(word);
  return Cat(Code(info.Spelling, markup), " keyword", effect.empty() ? "" : ": ", effect, "\n\n",
             info.Summary);
}

// The block's offsets must lie within the text and be in order, as its length is a plain
// subtraction of unsigned values.
std::string FirstLines(std::string_view text, TKitSpan block, size_t most) {
  const std::string_view code = text.substr(block.Begin, block.End - block.Begin);
  // npos + 1 wraps to 0, so the first search starts at the beginning of the code.
  size_t feed = std::string_view::npos;
  for (size_t line = 0; line < most; ++line) {
    feed = code.find('\n', feed + 1);
    // Running out of line feeds means the code has no more than `most` lines and is returned
    // whole. With `most` 5, four feeds return everything, while a fifth cuts the code there and
    // adds the ellipsis, even if nothing follows that feed.
    if (feed == std::string_view::npos) return std::string(code);
  }
  std::string_view shown = code.substr(0, feed);
  // The cut falls before the line feed, so a CRLF ending would leave its carriage return behind.
  if (!shown.empty() && shown.back() == '\r') shown.remove_suffix(1);
  return Cat(shown, "\n...");
}

std::string DescribeVariable(const TKitVariable& variable, std::string_view written,
                             const TKitSite* stored, std::string_view text, const TLspLines& lines,
                             TLspMarkup markup) {
  // Sets of lines rather than of sites: two reads on one line are named once.
  std::set<size_t> stores;
  std::set<size_t> reads;
  for (const TKitSite& site : variable.Sites)
    (site.Kind == TKitSiteKind::Store ? stores : reads)
        .insert(lines.PositionOf(site.Name.Begin).Line);
  // A read site has no block to show, so hovering over one falls back to the variable's first
  // store. The pointer can still be null after this, when nothing stores the variable, hence the
  // test on the next line.
  if (!stored || stored->Kind != TKitSiteKind::Store) stored = variable.FirstStore();
  const bool block = stored && stored->Block;
  std::string out = Cat(Code(written, markup), block ? " variable holding a block" : " variable");
  out += stores.empty() ? ": stored nowhere in this file, so it reads as the default value (nullpo)"
                        : Cat(": stored on ", LinesOf(stores));
  out += reads.empty() ? "; read nowhere in this file" : Cat("; read on ", LinesOf(reads));
  if (block) {
    const std::string code = FirstLines(text, *stored->Block, kShownBlockLines);
    out += Cat("\n\n", markup == TLspMarkup::Markdown ? CodeBlock(code) : code);
  }
  return out;
}

} // namespace vorn::kit::lsp
