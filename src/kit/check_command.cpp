// vornkit check: the checker's diagnostics of files, as lines or as JSON.
#include "kit/cat.hpp"
#include "kit/commands.hpp"
#include "kit/diagnostic.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace vorn::kit {

namespace {

// The whole of a file (or of standard input, for "-"), or why it cannot be read.
std::optional<std::string> ReadAll(std::string_view path, std::string& why) {
  const bool standardInput = path == "-";
  // Binary mode keeps carriage returns on platforms that would translate them, so the checker gets
  // the bytes as stored.
  std::FILE* file = standardInput ? stdin : std::fopen(std::string(path).c_str(), "rb");
  if (!file) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes;
  char buffer[1 << 16];
  size_t got = 0;
  // A count of 0 means either the end or a failure; only ferror below tells them apart.
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.append(buffer, got);
  const bool failed = std::ferror(file);
  // The reason is taken before fclose, which may itself change errno.
  if (failed) why = std::strerror(errno); // a directory fails here
  if (!standardInput) std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

std::string AsLine(std::string_view name, const TKitDiagnostic& diagnostic) {
  return Cat(name, ":", std::to_string(diagnostic.Begin.Line), ":",
             std::to_string(diagnostic.Begin.Column), ": ", SeverityName(diagnostic.Severity), ": ",
             diagnostic.Message, " [", CheckName(diagnostic.Check), "]\n");
}

// A list of pairs that each start with a string becomes a JSON object, not an array.
nlohmann::json AsJson(std::string_view name, const TKitDiagnostic& diagnostic) {
  return {{"file", name},
          {"line", diagnostic.Begin.Line},
          {"column", diagnostic.Begin.Column},
          {"endLine", diagnostic.End.Line},
          {"endColumn", diagnostic.End.Column},
          {"severity", SeverityName(diagnostic.Severity)},
          {"check", CheckName(diagnostic.Check)},
          {"message", diagnostic.Message}};
}

} // namespace

// Returns kUsageStatus for a bad command line or an unreadable file, else 1 if some diagnostic is
// an error, else 0; lesser diagnostics are printed but leave the status at 0.
int CheckCommand(const TKitArguments& arguments) {
  bool json = false;
  const TKitCommandLine line = SplitArguments(arguments);
  for (const TKitCommandLine::TOption& option : line.Options) {
    if (option.Name != "--format") return UsageError("check", Cat("no option ", option.Name));
    if (option.Value != "text" && option.Value != "json")
      return UsageError("check", Cat("no format named \"", option.Value, "\""));
    // When the option is repeated, the last value wins.
    json = option.Value == "json";
  }
  const std::vector<std::string_view>& files = line.Operands;
  if (files.empty()) return UsageError("check", "no file to check");

  bool errors = false;
  bool unreadable = false;
  // Made an array at the start so that a run without diagnostics prints [] and not null.
  nlohmann::json all = nlohmann::json::array();
  for (std::string_view file : files) {
    std::string why;
    std::optional<std::string> text = ReadAll(file, why);
    const std::string_view name = file == "-" ? kStandardInputName : file;
    if (!text) {
      // A string_view need not end in a zero byte, so its length is passed along with its data.
      std::fprintf(stderr, "vornkit check: cannot read %.*s: %s\n", static_cast<int>(file.size()),
                   file.data(), why.c_str());
      // The failure is only noted here, so the files after this one are still checked.
      unreadable = true;
      continue;
    }
    const std::vector<TKitDiagnostic> diagnostics = Diagnose(*text);
    errors = errors || HasError(diagnostics);
    for (const TKitDiagnostic& diagnostic : diagnostics) {
      if (json) {
        // JSON is gathered over all files and written once at the end as a single array, while
        // text lines go out file by file.
        all.push_back(AsJson(name, diagnostic));
      } else {
        std::string line = AsLine(name, diagnostic);
        std::fwrite(line.data(), 1, line.size(), stdout);
      }
    }
  }
  if (json) {
    // Words and names are bytes of no encoding: what is no UTF-8 shows as
    // U+FFFD rather than making the output unreadable as JSON.
    std::string text = all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  // Tested before errors: with one unreadable file and errors in another, the status is
  // kUsageStatus, since the check was incomplete.
  if (unreadable) return kUsageStatus;
  return errors ? 1 : 0;
}

} // namespace vorn::kit
