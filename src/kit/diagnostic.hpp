// What the checker says about a script: diagnostics with their places.
//
// This is the checker's whole interface for its callers (the vornkit
// command, and editors and the playground later): plain data, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::kit {

enum class TKitSeverity : uint8_t { Error, Warning };

// Every kind of diagnostic. Each has a name (CheckName) by which a marker
// silences it and tools tell it apart.
enum class TKitCheck : uint8_t {
  OpenString,       // a string literal that runs to the end of its text
  OpenBlock,        // a block that runs to the end of its text
  CutEscape,        // a string whose last byte is a backslash: a TokenError
  ZeroDivisor,      // an integer division by a literal zero
  MisspeltKeyword,  // a word one or two edits (or the case) away from a keyword
  UnknownVariable,  // a literal name read with "$" and stored nowhere
  UnusedVariable,   // a literal name stored with "=" and read nowhere
  EmptyStack,       // a word that pops more values than its run's stack holds
  Unreachable,      // code after "return" in the same run
  ReversedOperands, // "if", "while" or "?" with their operands visibly swapped
};

inline constexpr TKitCheck kAllChecks[] = {TKitCheck::OpenString,      TKitCheck::OpenBlock,
                                           TKitCheck::CutEscape,       TKitCheck::ZeroDivisor,
                                           TKitCheck::MisspeltKeyword, TKitCheck::UnknownVariable,
                                           TKitCheck::UnusedVariable,  TKitCheck::EmptyStack,
                                           TKitCheck::Unreachable,     TKitCheck::ReversedOperands};

// "open-string", "misspelt-keyword", ...
std::string_view CheckName(TKitCheck check);
std::optional<TKitCheck> CheckNamed(std::string_view name);
// Errors are mistakes that certainly show when the code runs (a message, or
// the rest of the text swallowed); warnings are very likely mistakes.
TKitSeverity SeverityOf(TKitCheck check);
std::string_view SeverityName(TKitSeverity severity); // "error", "warning"

// A place in the text as it was given: a byte offset, and the 1-based line
// and column (in bytes) there.
struct TKitPlace {
  size_t Offset = 0;
  size_t Line = 1;
  size_t Column = 1;
};

struct TKitDiagnostic {
  TKitCheck Check = TKitCheck::OpenString;
  TKitSeverity Severity = TKitSeverity::Error;
  TKitPlace Begin; // the first byte it is about
  TKitPlace End;   // the byte after the last
  std::string Message;
};

// The diagnostics of a script, in the order of their places. The text is
// taken as the vorn command reads a file: carriage returns do not count, a
// byte 26 or a zero byte ends it. Places are those of the bytes as given.
// Diagnostics on a line that holds a silencing marker are left out (see
// docs/vornkit.md): a block that is never run, `{ vornkit: ignore } 0 if`,
// optionally naming the checks it silences.
std::vector<TKitDiagnostic> Diagnose(std::string_view text);

// Whether any of them is an error.
bool HasError(const std::vector<TKitDiagnostic>& diagnostics);

} // namespace vorn::kit
