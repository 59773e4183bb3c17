// Pairs of `vorn` and `output` fenced blocks in a Markdown file.
#include "markdown_cases.hpp"

#include "escapes.hpp"

#include <optional>
#include <string>

namespace script_tests {

namespace {

struct Fence {
  std::string Info; // the words after the opening backticks
  std::string Body; // the lines inside, each with its line feed
  int Line = 0;     // line of the opening backticks
};

std::vector<Fence> ReadFences(std::string_view text, std::vector<std::string>& errors) {
  std::vector<Fence> fences;
  std::optional<Fence> open;
  int lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    bool isFence = line.substr(0, 3) == "```";
    if (open && isFence) {
      fences.push_back(std::move(*open));
      open.reset();
    } else if (open) {
      open->Body.append(line).push_back('\n');
    } else if (isFence) {
      open = Fence{std::string(line.substr(3)), "", lineNumber};
    }
  }
  if (open) errors.push_back("line " + std::to_string(open->Line) + ": unclosed code fence");
  return fences;
}

// Reads "status=N" from an output fence's words; 0 when absent.
int StatusOf(const std::string& info) {
  size_t at = info.find("status=");
  return at == std::string::npos ? 0 : std::stoi(info.substr(at + 7)) & 0xFF;
}

} // namespace

CaseFile ParseMarkdownExamples(std::string_view text) {
  CaseFile file;
  std::vector<Fence> fences = ReadFences(text, file.Errors);
  for (size_t i = 0; i < fences.size(); ++i) {
    if (fences[i].Info != "vorn") continue;
    if (i + 1 >= fences.size() || fences[i + 1].Info.rfind("output", 0) != 0) {
      file.Errors.push_back("line " + std::to_string(fences[i].Line) +
                            ": a vorn example without an output block after it");
      continue;
    }
    ScriptCase example;
    example.Name = "line " + std::to_string(fences[i].Line);
    example.Line = fences[i].Line;
    example.Script = fences[i].Body;
    example.ExpectedOutput = ExpandLineFeeds(fences[i + 1].Body);
    example.ExpectedStatus = StatusOf(fences[i + 1].Info);
    file.Cases.push_back(std::move(example));
  }
  return file;
}

} // namespace script_tests
