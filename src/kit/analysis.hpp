// What an editor knows of a script besides its diagnostics: where each
// variable with a literal name is stored and read, and every token at every
// depth of blocks.
//
// Plain data and no I/O, as the checker is. Places are byte offsets in the
// text as given (carriage returns included), so that a caller can count
// lines and columns by its own rules.
#pragma once

#include "kit/diagnostic.hpp"

#include "words/word_table.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::kit {

// Bytes from Begin up to End, not included.
struct TKitSpan {
  size_t Begin = 0;
  size_t End = 0;
  bool Holds(size_t offset) const { return offset >= Begin && offset < End; }
  friend bool operator==(const TKitSpan&, const TKitSpan&) = default;
};

enum class TKitSiteKind : uint8_t { Store, Read };

// A literal name that "=" stores to or "$" reads, in code that runs (the
// checker's reading: the name is the value that the word pops, wherever in
// the run it was pushed).
struct TKitSite {
  TKitSiteKind Kind = TKitSiteKind::Read;
  TKitSpan Name; // the name as written, a string's quotes included
  TKitSpan Word; // the "=" or "$"
  // A store of a block literal: the block, its braces included.
  std::optional<TKitSpan> Block;
};

// A variable with a literal name: its sites in the order of the text.
struct TKitVariable {
  std::string Name; // a string literal's with its escapes replaced
  std::vector<TKitSite> Sites;

  const TKitSite* FirstStore() const;
  // Its first store is of a block literal: one of the script's procedures.
  bool HoldsBlock() const;
};

enum class TKitTokenKind : uint8_t { Word, String, Block };

// Where a token stands with respect to the language's comment, a block
// that is never run: `{ ... } 0 if`.
enum class TKitComment : uint8_t {
  No,
  Is,     // the block itself, or the 0 or the if after it
  Within, // a token inside such a block
};

struct TKitToken {
  TKitTokenKind Kind = TKitTokenKind::Word;
  TKitSpan Span;                       // a string's quotes and a block's braces included
  TVornWord Keyword = TVornWord::None; // a word that is a keyword
  TKitComment Comment = TKitComment::No;
  bool Closed = true; // a string or a block has its closing quote or brace
};

struct TKitAnalysis {
  std::vector<TKitDiagnostic> Diagnostics;
  std::vector<TKitVariable> Variables; // in the order of their names
  // Every token of the text and of every block, by their beginnings: a
  // block comes before the tokens it holds.
  std::vector<TKitToken> Tokens;

  const TKitVariable* VariableNamed(std::string_view name) const;
  // The variable whose site's name covers `offset`, and that site.
  std::pair<const TKitVariable*, const TKitSite*> SiteAt(size_t offset) const;
  // The innermost word or string that holds `offset`; else the innermost
  // block whose brace is at `offset`; else null.
  const TKitToken* TokenAt(size_t offset) const;
};

// The checker's reading of a text, as Diagnose reads it, with its sites and
// tokens.
TKitAnalysis Analyze(std::string_view text);

} // namespace vorn::kit
