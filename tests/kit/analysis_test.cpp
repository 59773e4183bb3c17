// The checker's reading for editors, Analyze: the sites of literal names as
// the stack gives them, and every token with its place among comments.
#include "kit/analysis.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vorn::kit::Analyze;
using vorn::kit::TKitAnalysis;
using vorn::kit::TKitComment;
using vorn::kit::TKitSite;
using vorn::kit::TKitSiteKind;
using vorn::kit::TKitToken;
using vorn::kit::TKitTokenKind;
using vorn::kit::TKitVariable;

// "3-7" for the bytes from 3 to 7. (Appended piece by piece: adding a
// literal before a temporary string makes g++ 12 warn falsely.)
std::string Bytes(vorn::kit::TKitSpan span) {
  std::string out = std::to_string(span.Begin);
  out += '-';
  out += std::to_string(span.End);
  return out;
}

// "name: S@0-1 R@8-9 ..." for every variable, S a store and R a read, with
// the bytes of the name; a store of a block adds the block's bytes.
std::vector<std::string> Sites(std::string_view script) {
  std::vector<std::string> out;
  const TKitAnalysis analysis = Analyze(script);
  for (const TKitVariable& variable : analysis.Variables) {
    std::string line = variable.Name + ":";
    for (const TKitSite& site : variable.Sites) {
      line += site.Kind == TKitSiteKind::Store ? " S@" : " R@";
      line += Bytes(site.Name);
      if (site.Block) {
        line += '{';
        line += Bytes(*site.Block);
        line += '}';
      }
    }
    out.push_back(line);
  }
  return out;
}

using Lines = std::vector<std::string>;

// Each script of a table read by `read` gives its lines.
void ExpectEach(const std::vector<std::pair<std::string_view, Lines>>& table,
                std::vector<std::string> (*read)(std::string_view)) {
  for (const auto& [script, expected] : table)
    EXPECT_EQ(read(script), expected) << script;
}

// A name is the value the word pops, wherever it was pushed in the run;
// what the text does not show (a name made by a run, code in a comment or
// after return) gives no site.
TEST(Analysis, FindsTheSitesOfLiteralNames) {
  ExpectEach(
      {
          {"x 5 = ; x $ println", {"x: S@0-1 R@8-9"}},
          {"x 1 2 + = ;", {"x: S@0-1"}},
          {"f { 1 2 + } = ; f $ !", {"f: S@0-1{2-11} R@16-17"}},
          {"\"a b\" 1 = ; \"a b\" $", {"a b: S@0-5 R@12-17"}},
          {"\"a\\\"b\" 1 = ; a\"b $", {"a\"b: S@0-6 R@13-16"}},
          {"{ y 9 = } ! ; y $", {"y: S@2-3 R@14-15"}},
          {"{ z 1 = } 0 if", {}},
          {"q 1 = ; return q $", {"q: S@0-1"}},
          {"\"qty\" i $ . $ println", {"i: R@6-7"}},
          {"x 1 =\r\nx $", {"x: S@0-1 R@7-8"}},
          {"g { open", {}},   // the block is the value of nothing yet
          {"h { open =", {}}, // the = is inside the open block
          {"k \"open", {}},   // no "=" at all
          {"k { x } = \"", {"k: S@0-1{2-7}"}},
      },
      Sites);
}

// "kind begin-end" of every token, with its comment mark: # for the
// comment itself, ~ for what it holds; ! for a string or block left open.
std::vector<std::string> Tokens(std::string_view script) {
  std::vector<std::string> out;
  for (const TKitToken& token : Analyze(script).Tokens) {
    std::string line = token.Kind == TKitTokenKind::Word     ? "w"
                       : token.Kind == TKitTokenKind::String ? "s"
                                                             : "b";
    line += Bytes(token.Span);
    if (token.Comment == TKitComment::Is) line += "#";
    if (token.Comment == TKitComment::Within) line += "~";
    if (!token.Closed) line += "!";
    out.push_back(line);
  }
  return out;
}

TEST(Analysis, ReadsTheTokensOfEveryBlockAsItsRunWould) {
  ExpectEach(
      {
          {"a \"b c\" {d}", {"w0-1", "s2-7", "b8-11", "w9-10"}},
          // The brace in the quotes ends the block; inside it, the quote opens a
          // string that its run would read to the block's end.
          {"{ \"} \"", {"b0-4", "s2-3!", "s5-6!"}},
          {"{ a { b } } 0 if c",
           {"b0-11#", "w2-3~", "b4-9~", "w6-7~", "w12-13#", "w14-16#", "w17-18"}},
          {"{ } 00 if", {"b0-3", "w4-6", "w7-9"}},
          {"x \"cut\\", {"w0-1", "s2-7!"}},
          {"{ open", {"b0-6!", "w2-6"}},
      },
      Tokens);
}

// Blocks nested far deeper than any recursion would bear are read one
// after another.
TEST(Analysis, FollowsDeepNestingWithoutRecursion) {
  const size_t depth = 200000;
  const std::string script =
      std::string(depth, '{').append(" x $ ").append(depth, '}').append(" !");
  const TKitAnalysis analysis = Analyze(script);
  EXPECT_EQ(analysis.Tokens.size(), depth + 3);
  EXPECT_EQ(analysis.Tokens[depth].Span, (vorn::kit::TKitSpan{depth + 1, depth + 2}));
  EXPECT_EQ(analysis.Tokens.back().Keyword, vorn::TVornWord::Run);
  ASSERT_EQ(analysis.Variables.size(), 1u);
}

TEST(Analysis, FindsWhatStandsAtAnOffset) {
  const std::string script = "n 2 = ; { n $ println } !";
  const TKitAnalysis analysis = Analyze(script);
  auto [variable, site] = analysis.SiteAt(10);
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(variable->Name, "n");
  EXPECT_EQ(site->Kind, TKitSiteKind::Read);
  EXPECT_EQ(analysis.SiteAt(1).first, nullptr) << "between tokens";
  ASSERT_NE(analysis.TokenAt(14), nullptr);
  EXPECT_EQ(analysis.TokenAt(14)->Keyword, vorn::TVornWord::PrintLine);
  EXPECT_EQ(analysis.TokenAt(8)->Kind, TKitTokenKind::Block) << "the open brace";
  EXPECT_EQ(analysis.TokenAt(9), nullptr) << "inside the block, between its tokens";
  EXPECT_EQ(analysis.VariableNamed("n"), &analysis.Variables[0]);
  EXPECT_EQ(analysis.VariableNamed("m"), nullptr);
}

// The diagnostics are Diagnose's.
TEST(Analysis, GivesTheCheckersDiagnostics) {
  const std::string script = "total 5 = ;\ntotl $ prinln\n";
  const TKitAnalysis analysis = Analyze(script);
  ASSERT_EQ(analysis.Diagnostics.size(), vorn::kit::Diagnose(script).size());
  EXPECT_EQ(analysis.Diagnostics.size(), 3u);
}

} // namespace
