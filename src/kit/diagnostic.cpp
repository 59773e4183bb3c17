// Names and severities of the checks.
#include "kit/diagnostic.hpp"

namespace vorn::kit {

// Ties each check to its fixed spelling and its severity, with no state. CheckNamed has no table
// of its own: it compares the name with CheckName for the entries of kAllChecks, so a new check
// needs both a case here and an entry in that array to be found.
std::string_view CheckName(TKitCheck check) {
  switch (check) {
  case TKitCheck::OpenString: return "open-string";
  case TKitCheck::OpenBlock: return "open-block";
  case TKitCheck::CutEscape: return "cut-escape";
  case TKitCheck::ZeroDivisor: return "zero-divisor";
  case TKitCheck::MisspeltKeyword: return "misspelt-keyword";
  case TKitCheck::UnknownVariable: return "unknown-variable";
  case TKitCheck::UnusedVariable: return "unused-variable";
  case TKitCheck::EmptyStack: return "empty-stack";
  case TKitCheck::Unreachable: return "unreachable";
  case TKitCheck::ReversedOperands: return "reversed-operands";
  }
  return "unknown";
}

std::optional<TKitCheck> CheckNamed(std::string_view name) {
  for (TKitCheck check : kAllChecks)
    if (CheckName(check) == name) return check;
  return std::nullopt;
}

// Checks not listed fall to the default, so a new error must get its own case.
TKitSeverity SeverityOf(TKitCheck check) {
  switch (check) {
  case TKitCheck::OpenString:
  case TKitCheck::OpenBlock:
  case TKitCheck::CutEscape:
  case TKitCheck::ZeroDivisor: return TKitSeverity::Error;
  default: return TKitSeverity::Warning;
  }
}

std::string_view SeverityName(TKitSeverity severity) {
  return severity == TKitSeverity::Error ? "error" : "warning";
}

} // namespace vorn::kit
