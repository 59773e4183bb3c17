// The checker's diagnostics as the page reads them.
#include "web/page_check.hpp"

#include "kit/diagnostic.hpp"

#include <algorithm>
#include <iterator>

namespace vorn {

namespace {

uint32_t CheckIndex(kit::TKitCheck check) {
  // The index is the position in kAllChecks, the order CheckNames lists them in, so the two agree.
  // A check not in the array would give the array's length, one past the last index.
  const auto* found = std::find(std::begin(kit::kAllChecks), std::end(kit::kAllChecks), check);
  return static_cast<uint32_t>(found - std::begin(kit::kAllChecks));
}

// The module's memory is 32-bit: so are its offsets, and no text of more
// than 4 GB reaches it.
uint32_t Narrow(size_t number) {
  return static_cast<uint32_t>(number);
}

} // namespace

TPageCheck CheckForPage(std::string_view text) {
  TPageCheck check;
  const std::vector<kit::TKitDiagnostic> diagnostics = kit::Diagnose(text);
  check.Rows.reserve(diagnostics.size() * kPageCheckFields);
  for (const kit::TKitDiagnostic& diagnostic : diagnostics) {
    // The values must stand in the order of TPageCheckField: a missing one at the end would
    // compile and read as 0.
    const uint32_t row[kPageCheckFields] = {
        Narrow(diagnostic.Begin.Offset),
        Narrow(diagnostic.End.Offset),
        Narrow(diagnostic.Begin.Line),
        Narrow(diagnostic.Begin.Column),
        Narrow(diagnostic.End.Line),
        Narrow(diagnostic.End.Column),
        diagnostic.Severity == kit::TKitSeverity::Warning ? 1u : 0u,
        CheckIndex(diagnostic.Check),
        Narrow(check.Messages.size()),
        Narrow(diagnostic.Message.size()),
    };
    check.Rows.insert(check.Rows.end(), std::begin(row), std::end(row));
    // Appended only after the row has taken the old size as its start: messages of 5 and 7 bytes
    // start at 0 and 5.
    check.Messages += diagnostic.Message;
  }
  return check;
}

// The last name ends in a line feed too, so splitting at line feeds leaves an empty piece at the
// end.
std::string CheckNames() {
  std::string names;
  for (kit::TKitCheck check : kit::kAllChecks)
    names.append(kit::CheckName(check)).push_back('\n');
  return names;
}

} // namespace vorn
