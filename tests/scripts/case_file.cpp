/*
 * Turns the text of a case file into a list of script cases and a list of errors with line
 * numbers. The text is split into lines, and one parser walks them forward with a shared cursor:
 * header, directives, script, then expectations. Each stage stops at the first line it does not
 * own, and the next stage starts there, so their order matters. An error is recorded and parsing
 * goes on, so one pass can report several. A case is added only if its expectation stage records
 * no error.
 */
#include "case_file.hpp"

#include "escapes.hpp"

#include <charconv>
#include <set>

namespace script_tests {
namespace {

constexpr std::string_view CaseHeader = "=== ";
constexpr std::string_view ExpectationPrefix = "--- ";

// The lines are views into text, which must outlive them. A final line feed adds no empty line,
// while blank lines between others are kept: "a\n\nb\n" gives "a", "" and "b". A carriage return
// stays part of its line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(0, end));
    // The last line may have no line feed to skip, and removing more than the view holds would be
    // undefined.
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
  return lines;
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    size_t start = text.find_first_not_of(" \t", i);
    if (start == std::string_view::npos) break;
    // A word that reaches the end of the text makes the search return npos, which min turns into
    // the text's size.
    size_t end = std::min(text.find_first_of(" \t", start), text.size());
    words.emplace_back(text.substr(start, end - start));
    i = end;
  }
  return words;
}

// Puts line feeds between lines but none after the last, so a script ends without one unless a
// blank line precedes the expectations: "1" and "" give "1\n".
std::string Joined(const std::vector<std::string_view>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

// Walks the lines of one file and collects its cases.
class CaseFileParser {
public:
  explicit CaseFileParser(std::string_view text) : Lines(SplitLines(text)) {}

  // Each branch moves Next forward, which is what ends the loop. The result is moved out, so a
  // parser serves for one call.
  CaseFile Parse() {
    while (Next < Lines.size()) {
      std::string_view line = Lines[Next];
      if (line.starts_with(CaseHeader))
        ParseCase();
      else if (IsCommentOrBlank(line))
        ++Next;
      else
        Fail(Next++, "text outside a case");
    }
    return std::move(Result);
  }

private:
  std::vector<std::string_view> Lines;
  // Index of the first line not yet consumed, shared by all the stages.
  size_t Next = 0;
  CaseFile Result;
  std::set<std::string> Names;

  static bool IsCommentOrBlank(std::string_view line) {
    return line.starts_with('#') || line.find_first_not_of(" \t\r") == std::string_view::npos;
  }

  void Fail(size_t lineIndex, const std::string& message) {
    Result.Errors.push_back("line " + std::to_string(lineIndex + 1) + ": " + message);
  }

  void ParseCase() {
    ScriptCase scriptCase;
    scriptCase.Line = static_cast<int>(Next + 1);
    scriptCase.Name = std::string(Lines[Next].substr(CaseHeader.size()));
    if (!Names.insert(scriptCase.Name).second) Fail(Next, "duplicate case name");
    ++Next;
    bool escaped = ParseDirectives(scriptCase);
    ParseScript(scriptCase, escaped);
    if (ParseExpectations(scriptCase)) Result.Cases.push_back(std::move(scriptCase));
  }

  // Returns whether the script is written with escapes.
  bool ParseDirectives(ScriptCase& scriptCase) {
    bool escaped = false;
    for (; Next < Lines.size() && Lines[Next].starts_with('@'); ++Next) {
      // The line begins with '@', so there is at least one word and front() is valid.
      std::vector<std::string> words = SplitWords(Lines[Next]);
      const std::string& directive = words.front();
      if (directive == "@escaped" && words.size() == 1)
        escaped = true;
      else if (directive == "@file" && words.size() == 1)
        UseTempFile(scriptCase);
      else if (directive == "@args") {
        UseTempFile(scriptCase);
        // The arguments are split at blanks with no quoting, and a later @args line replaces the
        // list. With no words after it, the list is empty.
        scriptCase.Arguments.assign(words.begin() + 1, words.end());
      } else if (directive == "@engine-only" && words.size() > 1) {
        // The check for a second word guarantees that TextAfter finds something after the blanks;
        // without it, substr would be given npos and throw.
        scriptCase.EngineOnly = TextAfter(Lines[Next], directive);
      } else if (directive == "@path" && words.size() == 2) {
        scriptCase.Source = ScriptSource::GivenPath;
        scriptCase.Path = words[1];
      } else
        Fail(Next, "unknown directive");
    }
    return escaped;
  }

  // The text of a directive line (which begins with the directive) after
  // the directive and the blanks that follow it.
  static std::string TextAfter(std::string_view line, std::string_view directive) {
    line.remove_prefix(directive.size());
    return std::string(line.substr(line.find_first_not_of(" \t")));
  }

  // Changes only the default source, so @args or @file after @path leaves the given path in force.
  static void UseTempFile(ScriptCase& scriptCase) {
    if (scriptCase.Source == ScriptSource::StandardInput)
      scriptCase.Source = ScriptSource::TempFile;
  }

  void ParseScript(ScriptCase& scriptCase, bool escaped) {
    // Kept for the messages below, because Next has moved past the script by the time its errors
    // are known.
    size_t first = Next;
    std::vector<std::string_view> scriptLines;
    // Stopping at a case header too keeps a case without expectations from swallowing the case
    // after it.
    while (Next < Lines.size() && !Lines[Next].starts_with(ExpectationPrefix) &&
           !Lines[Next].starts_with(CaseHeader))
      scriptLines.push_back(Lines[Next++]);
    scriptCase.Script = Joined(scriptLines);
    if (escaped) {
      std::optional<std::string> decoded = DecodeEscapes(scriptCase.Script);
      if (!decoded) Fail(first, "bad escape in the script");
      scriptCase.Script = decoded.value_or("");
    }
    // A single blank line joins to an empty script and is accepted, while two blank lines join to
    // "\n" and are reported.
    if (scriptCase.Source == ScriptSource::GivenPath && !scriptCase.Script.empty())
      Fail(first, "a case with @path has no script");
  }

  // Returns whether the case is complete and sound.
  bool ParseExpectations(ScriptCase& scriptCase) {
    // The helpers below only record errors, so comparing the count before and after tells whether
    // one of them failed.
    size_t errorsBefore = Result.Errors.size();
    if (Next == Lines.size() || !Lines[Next].starts_with(ExpectationPrefix))
      Fail(Next == 0 ? 0 : Next - 1, "case '" + scriptCase.Name + "' has no \"--- \" line");
    for (; Next < Lines.size() && Lines[Next].starts_with(ExpectationPrefix); ++Next)
      ParseExpectation(Lines[Next].substr(ExpectationPrefix.size()), scriptCase);
    return Result.Errors.size() == errorsBefore;
  }

  // The numbers passed to substr are the lengths of the matched prefixes, 4, 7 and 18, and must
  // change together with them.
  void ParseExpectation(std::string_view line, ScriptCase& scriptCase) {
    if (line.starts_with("out:"))
      ParseOutput(line.substr(4), scriptCase);
    else if (line.starts_with("status:"))
      scriptCase.ExpectedStatus = ParseStatus(line.substr(7));
    else if (line.starts_with("status under Wine:"))
      scriptCase.ExpectedStatusUnderWine = ParseStatus(line.substr(18));
    else
      Fail(Next, "unknown expectation");
  }

  // Several "--- out:" lines are joined, so a long output can be split.
  void ParseOutput(std::string_view text, ScriptCase& scriptCase) {
    // Only one space is dropped, so any further spaces belong to the expected output: "out:  a"
    // expects " a".
    if (text.starts_with(' ')) text.remove_prefix(1);
    std::optional<std::string> decoded = DecodeEscapes(text);
    if (!decoded) Fail(Next, "bad escape in the expected output");
    scriptCase.ExpectedOutput += ExpandLineFeeds(decoded.value_or(""));
  }

  int ParseStatus(std::string_view text) {
    while (text.starts_with(' '))
      text.remove_prefix(1);
    int status = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), status);
    // Checking end rejects trailing characters, as in "3x", and the range check is needed because
    // from_chars accepts a minus sign. The value returned after a failure goes unused, since the
    // recorded error keeps the case out of the result.
    if (error != std::errc() || end != text.data() + text.size() || status < 0 || status > 255)
      Fail(Next, "status must be a number from 0 to 255");
    return status;
  }
};

} // namespace

// The text has to live only for this call: the parser works on views, but the names, scripts and
// outputs it returns are copies.
CaseFile ParseCaseFile(std::string_view text) {
  return CaseFileParser(text).Parse();
}

} // namespace script_tests
