// The editor grammars list the keywords by hand, grouped for highlighting.
// They must name exactly the words that the interpreter dispatches as
// keywords: a word left out would show as a plain string, and a word that is
// no keyword would be shown as one although vorn pushes it as a string.
#include "words/word_table.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string ReadSourceFile(const std::string& relativePath) {
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << relativePath;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The empty word ends every run but can never be written, so no editor
// highlights it.
std::set<std::string> VisibleKeywords() {
  std::set<std::string> words;
  for (std::string_view word : vorn::Keywords())
    if (!word.empty()) words.emplace(word);
  return words;
}

// Vim: every keyword group is one line `call s:Words('group', ['w', ...])`
// whose list holds the words in single quotes ('' stands for one quote).
std::multiset<std::string> VimKeywords(const std::string& text) {
  std::multiset<std::string> words;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("call s:Words(", 0) != 0) continue;
    size_t at = line.find('[');
    size_t end = line.rfind(']');
    if (at == std::string::npos || end == std::string::npos || end < at) {
      ADD_FAILURE() << "no word list in: " << line;
      continue;
    }
    for (size_t i = at + 1; i < end; ++i) {
      if (line[i] != '\'') continue;
      std::string word;
      for (++i; i < end; ++i) {
        if (line[i] == '\'' && i + 1 < end && line[i + 1] == '\'') {
          word += '\'';
          ++i;
        } else if (line[i] == '\'') {
          break;
        } else {
          word += line[i];
        }
      }
      words.insert(word);
    }
  }
  return words;
}

// Undoes the JSON escapes of a string's raw text; the grammar needs only
// backslashes and quotes escaped.
std::string DecodeJsonEscapes(std::string_view raw) {
  std::string decoded;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
    decoded += raw[i];
  }
  return decoded;
}

// Splits a regular-expression alternation into its literal words: a
// backslash makes the next character literal, a bare '|' separates.
std::vector<std::string> SplitAlternation(std::string_view pattern) {
  std::vector<std::string> words(1);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\' && i + 1 < pattern.size()) {
      words.back() += pattern[++i];
    } else if (pattern[i] == '|') {
      words.emplace_back();
    } else {
      words.back() += pattern[i];
    }
  }
  return words;
}

// TextMate: every keyword rule matches a group of alternatives, (?:w|w|...),
// between the lookbehind for the start of a token and the lookahead for the
// end of a word. Both are written here as they stand in the JSON text.
std::multiset<std::string> TextMateKeywords(const std::string& text) {
  const std::string start = R"json((?<=^|[\\x01-\\x20\"}])(?:)json";
  const std::string end = R"json()(?=[\\x01-\\x20]|$)")json";
  std::multiset<std::string> words;
  for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
    size_t from = at + start.size();
    size_t to = text.find(end, from);
    if (to == std::string::npos) {
      ADD_FAILURE() << "unterminated keyword group at offset " << at;
      break;
    }
    for (const std::string& word :
         SplitAlternation(DecodeJsonEscapes(text.substr(from, to - from))))
      words.insert(word);
  }
  return words;
}

void ExpectExactlyTheKeywords(const std::multiset<std::string>& listed, const std::string& file) {
  std::set<std::string> keywords = VisibleKeywords();
  for (const std::string& keyword : keywords)
    EXPECT_EQ(listed.count(keyword), 1u)
        << file << " must list the keyword \"" << keyword << "\" exactly once";
  for (const std::string& word : std::set<std::string>(listed.begin(), listed.end()))
    EXPECT_TRUE(keywords.count(word)) << file << " lists \"" << word << "\", which is no keyword";
}

TEST(EditorKeywords, VimSyntaxListsExactlyTheKeywords) {
  const std::string file = "editor/vim/syntax/vorn.vim";
  ExpectExactlyTheKeywords(VimKeywords(ReadSourceFile(file)), file);
}

TEST(EditorKeywords, TextMateGrammarListsExactlyTheKeywords) {
  const std::string file = "editor/textmate/vorn.tmLanguage.json";
  ExpectExactlyTheKeywords(TextMateKeywords(ReadSourceFile(file)), file);
}

// The fuzzers' dictionary: entries `name="value"`, \xNN escapes in values.
std::set<std::string> DictionaryValues(const std::string& text) {
  std::set<std::string> values;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    size_t open = line.find("=\"");
    if (line.empty() || line[0] == '#' || open == std::string::npos || line.back() != '"') continue;
    std::string raw = line.substr(open + 2, line.size() - open - 3), value;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 3 < raw.size() + 1 && raw[i + 1] == 'x') {
        value += static_cast<char>(std::stoi(raw.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else {
        value += raw[i];
      }
    }
    values.insert(value);
  }
  return values;
}

TEST(EditorKeywords, FuzzDictionaryHoldsEveryKeyword) {
  std::set<std::string> values = DictionaryValues(ReadSourceFile("fuzz/vorn.dict"));
  for (const std::string& keyword : VisibleKeywords())
    EXPECT_TRUE(values.count(keyword)) << "fuzz/vorn.dict lacks the keyword \"" << keyword << "\"";
}

// Where the guides and the manual give the number of keywords, it is the
// table's (the empty word that ends every run is one of them).
TEST(EditorKeywords, DocumentsCountTheKeywords) {
  const std::string count = std::to_string(vorn::kWordCount);
  for (const char* file : {"README.md", "man/vorn.1", "docs/language.md", "docs/embedding.md"}) {
    const std::string text = ReadSourceFile(file);
    size_t found = 0;
    for (size_t at = text.find(" keywords"); at != std::string::npos;
         at = text.find(" keywords", at + 1)) {
      size_t digits = at;
      while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1])))
        --digits;
      if (digits == at) continue;
      ++found;
      EXPECT_EQ(text.substr(digits, at - digits), count)
          << file << " gives the number of keywords as " << text.substr(digits, at - digits);
    }
    EXPECT_GT(found, 0u) << file << " no longer gives the number of keywords";
  }
}

} // namespace
