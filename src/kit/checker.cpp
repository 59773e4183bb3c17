// The checker: reads a script as the tokenizer does and follows the stack of
// every run.
//
// Every run starts with an empty stack of its own and every word has a fixed
// effect on it, so the depth of the stack is known at every word of every
// block. What a slot of the stack holds is known as far as the text shows
// it: a literal, a number, a text, or something only a run would tell.
// Blocks are checked as runs of their own, one after another (never by
// recursion, so no nesting is too deep for the checker); a block that is a
// comment, `{ ... } 0 if`, is never run and is not checked.
#include "kit/checker.hpp"
#include "kit/cat.hpp"
#include "kit/diagnostic.hpp"
#include "kit/lines.hpp"
#include "kit/markers.hpp"
#include "kit/spelling.hpp"

#include "core/numbers.hpp"
#include "core/text.hpp"
#include "core/tokenizer.hpp"
#include "words/word_table.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorn::kit {

namespace {

// What a slot of a run's stack is known to hold.
enum class TShape : uint8_t {
  Word,    // a word that is no keyword, pushed as a string
  String,  // a string literal
  Block,   // a block literal
  Number,  // what a word that always gives a number gave
  Text,    // what a word that always gives a string gave
  Default, // the default value: the stack was empty
  Unknown, // what a variable held, what a run gave
};

// Whether a slot holds a floating number, which makes "/" divide without a
// test of its divisor.
enum class TFloat : uint8_t { No, Maybe, Yes };

constexpr uint32_t kNoCandidate = UINT32_MAX;
constexpr size_t kMostNamesToSuggestFrom = 4096;

struct TSlot {
  TShape Shape = TShape::Default;
  TFloat Float = TFloat::No;
  bool Escapes = false;              // a string literal with escapes
  uint32_t Candidate = kNoCandidate; // a word that looks like a keyword: its entry
  size_t Begin = 0;                  // a literal's bytes (within its quotes or braces)
  size_t Length = 0;

  bool IsLiteral() const { return Shape == TShape::Word || Shape == TShape::String; }
  // Visibly no code: a word or a number, where a run would want a block.
  bool IsNoCode() const { return Shape == TShape::Word || Shape == TShape::Number; }
};

// A word pushed as a string that looks like a keyword. It is reported at
// the end unless it turned out to be a name or a value stored.
struct TCandidate {
  size_t Begin;
  size_t Length;
  std::string_view Keyword;
  bool Exempt = false;
};

// The first place a name was stored or read.
struct TUse {
  size_t Begin;
  size_t Length;
};

struct TFound {
  TKitCheck Check;
  size_t Begin;
  size_t End;
  std::string Message;
};

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  out.append(text);
  out.push_back('"');
  return out;
}

std::string Plural(size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

TFloat FloatOfBoth(const TSlot& left, const TSlot& right) {
  if (left.Float == TFloat::Yes || right.Float == TFloat::Yes) return TFloat::Yes;
  if (left.Float == TFloat::No && right.Float == TFloat::No) return TFloat::No;
  return TFloat::Maybe;
}

class TChecker {
public:
  TChecker(const TKitSource& source, std::vector<TKitNamedSite>* sites)
      : source_(source), text_(source.Text()), owner_(text_), bytes_(owner_.View()), sites_(sites) {
  }

  std::vector<TKitDiagnostic> Check();

private:
  // A text run with a stack of its own: the script, or a block's contents.
  struct TRun {
    size_t Begin;
    size_t Length;
    bool InBlock;
  };

  void CheckRun(const TRun& run);
  // Handles one keyword; false when the rest of the run is never read.
  bool Keyword(TVornWord word, size_t at, size_t length, const TRun& run);
  void ReportEmptyStack(TVornWord word, size_t at, size_t length, const TRun& run);
  bool Divide(const TSlot& left, const TSlot& right, size_t at);
  void Reversed(TVornWord word, size_t at, size_t length);
  void ReportDeadCode(TVornScanner scanner, size_t base, size_t end);
  bool CommentFollows(TVornScanner scanner, size_t base) const;
  void SkipComment(TVornScanner& scanner) const;

  TSlot PushWord(size_t at, size_t length);
  TSlot Pop();
  void Push(TShape shape, TFloat isFloat = TFloat::No) {
    TSlot slot;
    slot.Shape = shape;
    slot.Float = isFloat;
    stack_.push_back(slot);
  }
  std::optional<std::string_view> NameOf(const TSlot& slot);
  // `value` is the value stored, for "="; null for "$".
  void NoteName(const TSlot& slot, size_t at, size_t wordLength, const TSlot* value);
  void NoteSite(std::string_view name, TKitSpan span, size_t at, size_t length, const TSlot* value);
  TKitSpan RawSpan(size_t begin, size_t end) const;
  void Exempt(const TSlot& slot) {
    if (slot.Candidate != kNoCandidate) candidates_[slot.Candidate].Exempt = true;
  }
  void Report(TKitCheck check, size_t begin, size_t end, std::string message) {
    found_.push_back(TFound{check, begin, end, std::move(message)});
  }
  // The slot `fromTop` places beneath the top is run as code.
  void NoteCode(size_t fromTop);
  void ReportVariables();
  void ReportCandidates();

  const TKitSource& source_;
  std::string_view text_;
  // The text in a runtime text of its own, so that the tokenizer's index of
  // braces serves long blocks (see TVornScanner).
  TVornText owner_;
  std::string_view bytes_;

  std::vector<TRun> pending_;
  std::vector<TSlot> stack_;
  std::vector<TFound> found_;
  std::vector<TCandidate> candidates_;
  std::unordered_map<std::string_view, TUse> stores_;
  std::unordered_map<std::string_view, TUse> reads_;
  std::vector<TKitNamedSite>* sites_; // where every literal name is stored and read, if asked
  std::deque<std::string> decoded_;   // names of string literals with escapes
  bool computedStores_ = false;       // a name only a run would know was stored
  bool computedReads_ = false;
};

TSlot TChecker::Pop() {
  if (stack_.empty()) return TSlot();
  TSlot slot = stack_.back();
  stack_.pop_back();
  return slot;
}

TSlot TChecker::PushWord(size_t at, size_t length) {
  TSlot slot;
  slot.Shape = TShape::Word;
  slot.Begin = at;
  slot.Length = length;
  if (std::optional<std::string_view> keyword = NearKeyword(bytes_.substr(at, length))) {
    slot.Candidate = static_cast<uint32_t>(candidates_.size());
    candidates_.push_back(TCandidate{at, length, *keyword});
  }
  stack_.push_back(slot);
  return slot;
}

std::optional<std::string_view> TChecker::NameOf(const TSlot& slot) {
  if (!slot.IsLiteral()) return std::nullopt;
  std::string_view raw = bytes_.substr(slot.Begin, slot.Length);
  if (!slot.Escapes) return raw;
  DecodeString(raw, decoded_.emplace_back());
  return decoded_.back();
}

// A name given to "=" or "$": a literal one is remembered with its first
// place; any other (a name computed, or read from an empty stack) means
// that this file may store or read any name.
void TChecker::NoteName(const TSlot& slot, size_t at, size_t wordLength, const TSlot* value) {
  const bool store = value != nullptr;
  Exempt(slot);
  std::optional<std::string_view> name = NameOf(slot);
  if (!name) {
    if (slot.Shape != TShape::Default) (store ? computedStores_ : computedReads_) = true;
    return;
  }
  size_t begin = slot.Shape == TShape::String ? slot.Begin - 1 : slot.Begin;
  size_t length = slot.Shape == TShape::String ? slot.Length + 2 : slot.Length;
  (store ? stores_ : reads_).try_emplace(*name, TUse{begin, length});
  // (An open string has no closing quote to cover.)
  if (sites_)
    NoteSite(*name, TKitSpan{begin, std::min(begin + length, bytes_.size())}, at, wordLength,
             value);
}

// The place in the bytes as given of the bytes from `begin` to `end` of the
// text: the carriage returns dropped before `begin` moved it, those before
// its last byte moved its end.
TKitSpan TChecker::RawSpan(size_t begin, size_t end) const {
  const size_t rawBegin = source_.RawOffset(begin);
  return TKitSpan{rawBegin, end > begin ? source_.RawOffset(end - 1) + 1 : rawBegin};
}

void TChecker::NoteSite(std::string_view name, TKitSpan span, size_t at, size_t wordLength,
                        const TSlot* value) {
  TKitNamedSite& named = sites_->emplace_back();
  named.Name = name;
  TKitSite& site = named.Site;
  site.Kind = value ? TKitSiteKind::Store : TKitSiteKind::Read;
  site.Name = RawSpan(span.Begin, span.End);
  site.Word = RawSpan(at, at + wordLength);
  if (value && value->Shape == TShape::Block) {
    // The braces around the contents; an open block has no close brace.
    const size_t end = std::min(value->Begin + value->Length + 1, bytes_.size());
    site.Block = RawSpan(value->Begin - 1, end);
  }
}

// A string run as code may read and store any name (the checker does not
// read strings as code): the variable checks then hold back.
void TChecker::NoteCode(size_t fromTop) {
  if (stack_.size() <= fromTop) return;
  const TShape shape = stack_[stack_.size() - 1 - fromTop].Shape;
  if (shape == TShape::String || shape == TShape::Text) computedStores_ = computedReads_ = true;
}

bool TChecker::CommentFollows(TVornScanner scanner, size_t base) const {
  TVornScannedToken token;
  if (scanner.Next(token) != tkWord || bytes_.substr(base + token.Begin, token.Length) != "0")
    return false;
  return scanner.Next(token) == tkWord && bytes_.substr(base + token.Begin, token.Length) == "if";
}

void TChecker::SkipComment(TVornScanner& scanner) const {
  TVornScannedToken token;
  scanner.Next(token);
  scanner.Next(token);
}

// After "return": the rest of the run, comments aside, is never read.
void TChecker::ReportDeadCode(TVornScanner scanner, size_t base, size_t end) {
  TVornScannedToken token;
  for (;;) {
    TokenKind kind = scanner.Next(token);
    if (kind == tkWord && token.Length == 0) return;
    if (kind != tkBlock || !CommentFollows(scanner, base)) break;
    SkipComment(scanner);
  }
  size_t begin = base + token.Begin;
  if (token.Kind != tkWord && begin > 0) --begin; // the quote or brace
  if (token.Kind == tkError) begin = base + scanner.Position();
  while (end > begin && static_cast<unsigned char>(bytes_[end - 1]) <= 32)
    --end;
  Report(TKitCheck::Unreachable, begin, std::max(end, begin + 1),
         "never run: \"return\" before it ends the run");
}

void TChecker::CheckRun(const TRun& run) {
  stack_.clear();
  const size_t base = run.Begin;
  std::string_view view = bytes_.substr(run.Begin, run.Length);
  TVornScanner scanner(view, &owner_);
  const std::string_view rest = run.InBlock ? "the rest of its block" : "the rest of the text";
  for (;;) {
    const size_t before = scanner.Position();
    TVornScannedToken token;
    const TokenKind kind = scanner.Next(token);
    const size_t at = base + token.Begin;
    switch (kind) {
    case tkError: {
      size_t quote = before;
      while (quote < view.size() && static_cast<unsigned char>(view[quote]) <= 32)
        ++quote;
      Report(TKitCheck::CutEscape, base + quote, base + view.size(),
             "this string ends in a backslash that escapes nothing: the run writes "
             "\"TokenError: end of string was not found\" and ends here");
      return;
    }
    case tkString: {
      if (token.Begin + token.Length == view.size())
        Report(TKitCheck::OpenString, at - 1, at,
               Cat("string left open: it takes ", rest, " (no closing \")"));
      TSlot slot;
      slot.Shape = TShape::String;
      slot.Escapes = token.HasEscapes;
      slot.Begin = at;
      slot.Length = token.Length;
      stack_.push_back(slot);
      continue;
    }
    case tkBlock: {
      if (token.Begin + token.Length == view.size())
        Report(TKitCheck::OpenBlock, at - 1, at,
               Cat("block left open: it takes ", rest, " (no closing })"));
      if (CommentFollows(scanner, base)) {
        SkipComment(scanner);
        continue;
      }
      pending_.push_back(TRun{at, token.Length, true});
      TSlot slot;
      slot.Shape = TShape::Block;
      slot.Begin = at;
      slot.Length = token.Length;
      stack_.push_back(slot);
      continue;
    }
    case tkWord: break;
    }
    if (token.Length == 0) return; // the end of the text
    const TVornWord word = KeywordOf(bytes_.substr(at, token.Length));
    if (word == TVornWord::None) {
      PushWord(at, token.Length);
      continue;
    }
    if (word == TVornWord::Return) {
      ReportDeadCode(scanner, base, base + view.size());
      return;
    }
    if (!Keyword(word, at, token.Length, run)) return;
  }
}

void TChecker::ReportEmptyStack(TVornWord word, size_t at, size_t length, const TRun& run) {
  const TVornWordInfo& info = InfoOf(word);
  std::string message = Quoted(info.Spelling) + " takes " + Plural(info.Pops, "value", "values");
  if (stack_.empty())
    message += " but the stack is empty: ";
  else
    message += " but the stack holds " + std::to_string(stack_.size()) + ": ";
  message += info.Pops - stack_.size() == 1 ? "the missing one is the default value (nullpo)"
                                            : "the missing ones are default values (nullpo)";
  if (run.InBlock) message += "; a block's run starts with an empty stack of its own";
  Report(TKitCheck::EmptyStack, at, at + length, std::move(message));
}

bool TChecker::Keyword(TVornWord word, size_t at, size_t length, const TRun& run) {
  const TVornWordInfo& info = InfoOf(word);
  if (word == TVornWord::Clear) {
    stack_.clear();
    return true;
  }
  if (stack_.size() < info.Pops) ReportEmptyStack(word, at, length, run);
  switch (word) {
  case TVornWord::Get: {
    NoteName(Pop(), at, length, nullptr);
    Push(TShape::Unknown, TFloat::Maybe);
    return true;
  }
  case TVornWord::Set: {
    TSlot value = Pop();
    NoteName(Pop(), at, length, &value);
    Exempt(value);
    stack_.push_back(value); // "=" leaves the value stored
    return true;
  }
  case TVornWord::Add:
  case TVornWord::Subtract:
  case TVornWord::Multiply: {
    TSlot right = Pop();
    TSlot left = Pop();
    Push(TShape::Number, FloatOfBoth(left, right));
    return true;
  }
  case TVornWord::Divide: {
    TSlot right = Pop();
    TSlot left = Pop();
    if (!Divide(left, right, at)) return false;
    Push(TShape::Number, FloatOfBoth(left, right));
    return true;
  }
  case TVornWord::Run: NoteCode(0); break;
  case TVornWord::If:
    NoteCode(1);
    Reversed(word, at, length);
    break;
  case TVornWord::While:
    NoteCode(0);
    NoteCode(1);
    Reversed(word, at, length);
    break;
  case TVornWord::Choose:
    NoteCode(1);
    NoteCode(2);
    Reversed(word, at, length);
    break;
  default: break;
  }
  // Every other word: its operands go, and what it pushes is known by the
  // word alone.
  for (size_t i = 0; i < info.Pops; ++i)
    Pop();
  if (info.Pushes == 0) return true;
  switch (word) {
  case TVornWord::ToFloat: Push(TShape::Number, TFloat::Yes); break;
  case TVornWord::ToInt:
  case TVornWord::Less:
  case TVornWord::LessEqual:
  case TVornWord::Greater:
  case TVornWord::GreaterEqual:
  case TVornWord::Equal:
  case TVornWord::NotEqual:
  case TVornWord::StrictEqual:
  case TVornWord::StrictNotEqual: Push(TShape::Number); break;
  case TVornWord::Concat:
  case TVornWord::ToString: Push(TShape::Text); break;
  default: Push(TShape::Unknown, TFloat::Maybe); break;
  }
  return true;
}

// "/" by a literal whose integer is 0: unless the left operand is floating,
// the run writes the message and ends there. False when it surely does.
bool TChecker::Divide(const TSlot& left, const TSlot& right, size_t at) {
  if (!right.IsLiteral() || left.Float == TFloat::Yes) return true;
  std::optional<std::string_view> divisor = NameOf(right);
  if (ReadInt(*divisor) != 0) return true;
  const size_t begin = right.Shape == TShape::String ? right.Begin - 1 : right.Begin;
  Report(TKitCheck::ZeroDivisor, begin, at + 1,
         "integer division by zero: the divisor " + Quoted(*divisor) +
             " is 0 as an integer, so the run writes \"MathError: Devide by zero\" and ends here");
  return left.Float == TFloat::Maybe;
}

// The code of "if" and "while" is beneath their condition, and "?" takes
// its two branches and then its condition: a block literal on top with a
// plain word or a number where the code goes is the other order.
void TChecker::Reversed(TVornWord word, size_t at, size_t length) {
  const size_t n = stack_.size();
  auto slot = [&](size_t fromTop) { return n > fromTop ? stack_[n - 1 - fromTop] : TSlot(); };
  const TSlot top = slot(0);
  if (top.Shape != TShape::Block) return;
  const std::string spelling = Quoted(InfoOf(word).Spelling);
  if (word == TVornWord::Choose) {
    if (slot(1).Shape != TShape::Block || !slot(2).IsNoCode()) return;
    Report(TKitCheck::ReversedOperands, at, at + length,
           "operands of " + spelling +
               " in the wrong order: it takes the true branch, the false branch and then the "
               "condition, but here the condition comes first and the last block is taken as "
               "the condition");
    return;
  }
  if (!slot(1).IsNoCode()) return;
  std::string message = "operands of " + spelling + " in the wrong order: ";
  if (word == TVornWord::If)
    message += "the block on top is taken as the condition and the value beneath it as the "
               "code; write the block first: { ... } condition if";
  else
    message += "the value beneath the block is taken as the loop's code; write the body first: "
               "{ body } { condition } while";
  Report(TKitCheck::ReversedOperands, at, at + length, std::move(message));
}

void TChecker::ReportVariables() {
  if (!computedStores_) {
    std::vector<std::string_view> stored;
    stored.reserve(stores_.size());
    for (const auto& entry : stores_)
      stored.push_back(entry.first);
    std::sort(stored.begin(), stored.end());
    // A suggestion compares with every name stored: past some thousands of
    // them, a file with as many unknown ones would take quadratic time.
    const bool suggest = stored.size() <= kMostNamesToSuggestFrom;
    for (const auto& [name, use] : reads_) {
      if (stores_.count(name)) continue;
      std::string message = Quoted(name) + " is read here but stored nowhere in this file: it "
                                           "reads as the default value (nullpo)";
      if (std::optional<std::string_view> near = suggest ? NearName(name, stored) : std::nullopt)
        message += "; did you mean " + Quoted(*near) + "?";
      Report(TKitCheck::UnknownVariable, use.Begin, use.Begin + use.Length, std::move(message));
    }
  }
  if (!computedReads_) {
    for (const auto& [name, use] : stores_)
      if (!reads_.count(name))
        Report(TKitCheck::UnusedVariable, use.Begin, use.Begin + use.Length,
               Quoted(name) + " is stored here but read nowhere in this file");
  }
}

void TChecker::ReportCandidates() {
  for (const TCandidate& candidate : candidates_) {
    if (candidate.Exempt) continue;
    std::string_view word = bytes_.substr(candidate.Begin, candidate.Length);
    if (stores_.count(word) || reads_.count(word)) continue; // a name of this file
    Report(TKitCheck::MisspeltKeyword, candidate.Begin, candidate.Begin + candidate.Length,
           Quoted(word) + " is no keyword, so it is pushed as a string; did you mean " +
               Quoted(candidate.Keyword) + "?");
  }
}

std::vector<TKitDiagnostic> TChecker::Check() {
  pending_.push_back(TRun{0, bytes_.size(), false});
  while (!pending_.empty()) {
    TRun run = pending_.back();
    pending_.pop_back();
    CheckRun(run);
  }
  ReportVariables();
  ReportCandidates();
  std::sort(found_.begin(), found_.end(), [](const TFound& a, const TFound& b) {
    return a.Begin != b.Begin ? a.Begin < b.Begin : a.Check < b.Check;
  });
  std::vector<TKitDiagnostic> diagnostics;
  diagnostics.reserve(found_.size());
  for (TFound& found : found_) {
    TKitDiagnostic& diagnostic = diagnostics.emplace_back();
    diagnostic.Check = found.Check;
    diagnostic.Severity = SeverityOf(found.Check);
    diagnostic.Begin = source_.PlaceOf(found.Begin);
    diagnostic.End = source_.PlaceOf(found.End);
    diagnostic.Message = std::move(found.Message);
  }
  ApplyMarkers(FindMarkers(source_), diagnostics);
  return diagnostics;
}

} // namespace

std::vector<TKitDiagnostic> CheckSource(const TKitSource& source,
                                        std::vector<TKitNamedSite>* sites) {
  return TChecker(source, sites).Check();
}

std::vector<TKitDiagnostic> Diagnose(std::string_view text) {
  TKitSource source(text);
  return CheckSource(source, nullptr);
}

bool HasError(const std::vector<TKitDiagnostic>& diagnostics) {
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [](const TKitDiagnostic& d) { return d.Severity == TKitSeverity::Error; });
}

} // namespace vorn::kit
