// The script generator. Every production returns its text; Join puts
// whitespace between the parts, or none after a block or a string literal
// where the language allows it.
#include "script_generator.hpp"

#include "words/word_table.hpp"

#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::differential {

unsigned TChoices::Below(unsigned count) {
  if (count <= 1) return 0;
  if (seeded_) {
    // splitmix64: a fast, well-mixed stream from any seed, 0 included.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<unsigned>((z ^ (z >> 31)) % count);
  }
  if (size_ == 0) return 0;
  --size_;
  return *data_++ % count;
}

namespace {

// Blocks inside blocks in the text; below this, statements stay flat.
constexpr int kMaxBlockDepth = 6;
// Loops inside loops: every pass of an outer loop runs the inner ones again.
constexpr int kMaxLoopDepth = 3;
// No new statement is begun once the script has roughly this many bytes.
constexpr size_t kScriptBytes = 2500;

// Variables that statements read and write; they never hold a block (code
// they run is a string). Loop counters (k0, k1, ...), the recursion depth d
// and the block variables p, q, g and r are named by nothing else: no
// literal here is one of those names, so no computed name reaches them.
constexpr std::string_view kVariables[] = {"a", "b", "c", "n", "s", "f", "i"};
// Variables that hold blocks, only ever read to be run at once.
constexpr std::string_view kBlockVariables[] = {"p", "q"};
// Words pushed as strings: numbers of every reading, edges of 32-bit
// arithmetic, texts that read as infinities or NaN, and plain words.
constexpr std::string_view kWords[] = {
    "0",     "1",          "2",           "3",    "-1",  "7",    "-7",     "10",        "16777217",
    "65536", "2147483647", "-2147483648", "1.5",  "2.5", "-0.5", "0.1",    "1e3",       "1e20",
    "abc",   "12abc",      "-INF",        "+NAN", "x",   "y",    "nullpo", "3000000000"};
// String literals as written in the script (escapes included).
constexpr std::string_view kStrings[] = {"\"\"",          "\"x\"",   "\"a b\"",
                                         "\"ab\\n\"",     "\"3\"",   "\"1 2 +\"",
                                         "\"\\\"q\\\"\"", "\"{x}\"", "\"\\t\\r\""};
// Names other than the variables: a number's text, the empty name, a name
// with a blank, and the name that a missing operand gives.
constexpr std::string_view kOtherNames[] = {"x", "1 int", "\"\"", "\"a b\"", "nullpo", "2.5 float"};
// The host's words the generated scripts call, by shape (see the runtime
// the differential check makes): host-zero and host-check end the run on 0.
constexpr std::string_view kHostBinaryWords[] = {"host-sub", "host-minus", "host-join"};
constexpr std::string_view kHostUnaryWords[] = {"host-zero", "host-half", "host-check"};
constexpr std::string_view kHostOtherWords[] = {"host-pair", "host-none", "host-halt", "host-mix",
                                                "host-tick"};

// The keywords of a shape, from the table of words, then the host's words
// of that shape: every word the language gains is generated at once.
// "$" and "=" are left to the productions that name variables, and the
// run's own actions to those that end runs.
template <class Test, size_t N>
std::vector<std::string_view> WordsWhere(Test test, const std::string_view (&host)[N]) {
  std::vector<std::string_view> words;
  for (const TVornWordInfo& word : vorn::kWords)
    if (word.Role != TVornRole::Own && test(word)) words.push_back(word.Spelling);
  words.insert(words.end(), std::begin(host), std::end(host));
  return words;
}

// Words of two operands and one result.
const std::vector<std::string_view> kBinaryWords = WordsWhere(
    [](const TVornWordInfo& w) {
      return w.Role == TVornRole::Value && w.Pops == 2 && w.Pushes == 1 &&
             w.Variable == TVornVariableUse::No;
    },
    kHostBinaryWords);
// Words of one operand and one result.
const std::vector<std::string_view> kUnaryWords = WordsWhere(
    [](const TVornWordInfo& w) {
      return w.Role == TVornRole::Value && w.Pops == 1 && w.Pushes == 1 &&
             w.Variable == TVornVariableUse::No;
    },
    kHostUnaryWords);
// Every word, for words on an empty stack.
const std::vector<std::string_view> kAllWords = [] {
  std::vector<std::string_view> words =
      WordsWhere([](const TVornWordInfo&) { return true; }, kHostBinaryWords);
  words.insert(words.end(), std::begin(kHostUnaryWords), std::end(kHostUnaryWords));
  words.insert(words.end(), std::begin(kHostOtherWords), std::end(kHostOtherWords));
  return words;
}();
template <size_t N> std::string_view OneOf(TChoices& choices, const std::string_view (&list)[N]) {
  return list[choices.Below(N)];
}
std::string_view OneOf(TChoices& choices, const std::vector<std::string_view>& list) {
  return list[choices.Below(static_cast<unsigned>(list.size()))];
}

// The text as the body of a string literal: run as code, it is the text.
std::string Quoted(std::string_view code) {
  std::string quoted = "\"";
  for (char byte : code) {
    if (byte == '"' || byte == '\\') quoted += '\\';
    quoted += byte;
  }
  return quoted + "\"";
}

// Where a statement is made.
struct TPlace {
  int Depth = 0;            // blocks around it in the text
  int Loops = 0;            // loops around it in the text
  bool TopLevel = true;     // in the script's own run: ending it ends the script
  bool InRecursion = false; // in the recursive block g, which calls itself only guarded

  TPlace Nested() const {
    TPlace inner = *this;
    ++inner.Depth;
    inner.TopLevel = false;
    return inner;
  }
};

class TGenerator {
public:
  explicit TGenerator(TChoices& choices) : choices_(choices) {}

  std::string Script() {
    style_ = Below(3);
    std::vector<std::string> parts;
    Prologue(parts);
    TPlace top;
    for (unsigned count = 2 + Below(10); count > 0 && Room(); --count)
      parts.push_back(Statement(top));
    Epilogue(parts);
    return JoinAll(parts);
  }

private:
  unsigned Below(unsigned count) { return choices_.Below(count); }
  bool Room() const { return used_ < kScriptBytes; }

  // An index into `weights`, each chosen in proportion to its weight.
  unsigned Pick(std::initializer_list<unsigned> weights) {
    unsigned total = 0;
    for (unsigned weight : weights)
      total += weight;
    unsigned roll = Below(total);
    unsigned index = 0;
    for (unsigned weight : weights) {
      if (roll < weight) return index;
      roll -= weight;
      ++index;
    }
    return 0;
  }

  std::string Token(std::string_view text) {
    used_ += text.size() + 1;
    return std::string(text);
  }

  // Whitespace between two tokens, in the script's style: single blanks,
  // mixed whitespace, or none at all where a block or string literal ends.
  std::string Separator(char last) {
    if (style_ == 2 && (last == '}' || last == '"')) return "";
    if (style_ == 1) return std::string(kMixed[mixed_++ % std::size(kMixed)]);
    return " ";
  }

  std::string Join(std::initializer_list<std::string> parts) {
    return JoinAll(std::vector<std::string>(parts));
  }
  std::string JoinAll(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
      if (part.empty()) continue;
      if (!text.empty()) text += Separator(text.back());
      text += part;
    }
    return text;
  }

  // --- the script around the statements

  void Prologue(std::vector<std::string>& parts) {
    for (unsigned count = Below(4); count > 0; --count)
      parts.push_back(Join({Variable(), Expression(TPlace(), 1, true), "=", ";"}));
    if (Below(3) != 0) parts.push_back(RecursiveBlock());
  }

  void Epilogue(std::vector<std::string>& parts) {
    switch (Below(6)) {
    case 1: // the variables as text: blocks among them run once more
      for (std::string_view name : kVariables)
        parts.push_back(Join({Token(name), "$", "println"}));
      break;
    case 2: parts.push_back(Expression(TPlace(), 2)); break; // becomes the exit status
    case 3: parts.push_back(Token("\"x\\")); break;          // a token error ends the script
    default: break;
    }
  }

  // g runs itself again while d, lowered on every entry, is above 0, by one
  // of the paths that start a nested run.
  std::string RecursiveBlock() {
    recursion_ = true;
    TPlace inside;
    inside.InRecursion = true;
    inside = inside.Nested();
    std::string depth = Join({"d", Token(std::to_string(1 + Below(5))), "=", ";"});
    std::string body = Join(
        {"d", "d", "$", "1", "-", "=", ";", Code(inside, 2), RecursiveCall(), Code(inside, 2)});
    return Join({depth, "g", Block(body), "=", ";"});
  }

  std::string RecursiveCall() {
    switch (Below(8)) {
    case 0: return "{ g $ ! } d $ 0 > if";
    case 1: return "g $ d $ 0 > if";
    case 2: return "{ g $ ! } { } d $ 0 > ? ;";
    case 3: return "{ g $ int print } d $ 0 > if"; // a conversion runs it
    case 4: return "g $ { } d $ 0 > ? print";
    case 5: return "{ g $ ! ; } { d $ 0 > } while"; // each pass lowers d
    case 6: return "{ g $ 1 + print } d $ 0 > if";  // an operand of arithmetic
    default: return "{ g $ $ print } d $ 0 > if";   // a block as a name
    }
  }

  // --- statements

  std::string Code(const TPlace& place, unsigned most) {
    std::vector<std::string> parts;
    for (unsigned count = 1 + Below(most); count > 0 && Room(); --count)
      parts.push_back(Statement(place));
    return JoinAll(parts);
  }

  std::string Statement(const TPlace& place, bool again = true) {
    const bool deep = place.Depth >= kMaxBlockDepth || !Room();
    const unsigned blocks = deep ? 0 : 1;
    const unsigned loops = place.Loops < kMaxLoopDepth ? blocks : 0;
    const unsigned calls = recursion_ && !place.InRecursion ? 1 : 0;
    // An early end of the script's own run cuts it short: rarer there.
    const unsigned ends = place.TopLevel ? 1 : 4;
    switch (Pick({3, 3, 4, 4 * blocks, 2 * blocks, 3 * loops, 3 * blocks, 2 * blocks, 2, ends, ends,
                  2, 1, 1, 2 * calls, 2, again ? blocks : 0, blocks, blocks})) {
    case 0: return Join({Expression(place, 2), Below(2) ? "println" : "print"});
    case 1: return Join({Name(place), Expression(place, 2, /*plain=*/true), "=", FollowUp()});
    case 2: return Update(place);
    case 3: return Join({CodeValue(place), Condition(place), "if"});
    case 4: {
      bool literal = Below(3) != 0;
      return Join({CodeValue(place, literal), CodeValue(place, literal), Condition(place), "?",
                   literal ? FollowUp() : Consumed()});
    }
    case 5: return Loop(place);
    case 6: {
      bool literal = Below(3) != 0;
      return Join({CodeValue(place, literal), "!", literal ? FollowUp() : Consumed()});
    }
    case 7:
      if (Below(3)) return Join({BlockVariable(), Block(place), "=", ";"});
      return Join({Below(2) ? BlockVariable() : Variable(), CodeString(place), "=", ";"});
    case 8: return RunStored();
    case 9: return Join({Below(2) ? Expression(place, 1) : "", "return"});
    case 10: return Divide(place);
    case 11: return Join({";", Token(OneOf(choices_, kAllWords)), Below(2) ? "println" : ""});
    case 12: return ";";
    case 13: return "HelloWorld";
    case 14: return Below(2) ? Join({"g", "$", "!", Consumed()}) : Join({"g", "$", "1", "if"});
    case 15: return Expression(place, 2); // left for what follows
    case 16: {                            // the same code again: a text's second run is compiled
      std::string once = Statement(place, /*again=*/false);
      used_ += once.size();
      return Join({once, once});
    }
    case 17: return Below(2) ? Unbounded(place) : RunStored(); // a stop ends the whole script
    default: return Join({NamingBlock(place), "$", "println"});
    }
  }

  // What is done with a value a statement leaves: it may stay.
  std::string FollowUp() { return Below(5) == 0 ? "" : Consumed(); }
  // The same, but the value goes at once: what a variable's code gives must
  // never become the result of the run around it (see RunStored).
  std::string Consumed() {
    switch (Below(4)) {
    case 0: return ";";
    case 1: return "println";
    case 2: return "int print";
    default: return "print";
    }
  }

  // "v v $ x OP =": the update a loop body or an "if" body most often makes.
  std::string Update(const TPlace& place) {
    std::string name = Variable();
    std::string operand = Below(3) ? Literal() : Expression(place, 1);
    return Join({name, name, "$", operand, Token(OneOf(choices_, kBinaryWords)), "=", FollowUp()});
  }

  // Runs what a variable holds. A block read from a variable, and whatever
  // running a variable's code gives, are used up by the next word: left on
  // the stack, they could become the result of a run whose conversion runs
  // them again and gets them back, without end and without nesting.
  std::string RunStored() {
    std::string name = Below(4) ? BlockVariable() : Variable();
    switch (Below(5)) {
    case 0: return Join({name, "$", "!", Consumed()});
    case 1: return Join({name, "$", "1", "if"});
    case 2: return Join({name, "$", "int", "print"});
    case 3: return Join({name, "$", "{ }", name, "$", "?", Consumed()});
    default: return Join({name, "$", "println"});
    }
  }

  // A division whose divisor may be 0: the run ends with a message.
  std::string Divide(const TPlace& place) {
    std::string divisor;
    switch (Below(5)) {
    case 0: divisor = "0"; break;
    case 1: divisor = "0 int"; break;
    case 2: divisor = "abc"; break;
    case 3: divisor = "0 float"; break; // no error on floats
    default: divisor = Expression(place, 1); break;
    }
    return Join({Expression(place, 1), divisor, "/", FollowUp()});
  }

  // A block that runs itself without a guard: the runs stop at the nesting
  // bound, and every run then unwinds.
  std::string Unbounded(const TPlace& place) {
    std::string again;
    switch (Below(5)) {
    case 0: again = "r $ !"; break;
    case 1: again = "r $ 1 if"; break;
    case 2: again = "r $ 1 +"; break;
    case 3: again = "{ } r $ if"; break;
    default: again = "r $ { 1 } while"; break;
    }
    TPlace inside = place.Nested();
    // A loop that runs r as its body never tests false: r must reach its
    // call before anything can end its run, or the loop would never end.
    std::string before = again.ends_with("while") ? "" : Code(inside, 1);
    std::string body = Join({before, again, Code(inside, 1)});
    return Join({"r", Block(body), "=", ";", "r", "$", "!", Consumed()});
  }

  // A loop whose counter is its own: nothing else writes it, and every pass
  // raises it before anything can end the pass, so every loop ends.
  std::string Loop(const TPlace& place) {
    std::string k = "k";
    k += std::to_string(counters_++);
    const std::string bound = std::to_string(Below(5));
    const std::string start = Join({k, "0", "=", ";"});
    TPlace inside = place.Nested();
    ++inside.Loops;
    switch (Below(4)) {
    case 0: { // zero passes: the condition's run is false at once
      std::string test = Below(2) ? "0" : Below(2) ? "{ }" : "\"\"";
      return Join({CodeValue(inside), test, "while"});
    }
    case 1: { // the condition counts, the body may be any code
      std::string test = Join({k, k, "$", "1", "+", "=", k, "$", bound, "<="});
      switch (Below(3)) {
      case 0: test = Quoted(test); break;
      case 1: test = Block(test); break;
      default: test = Block(test + " \"x\\", /*tokenError=*/true); break;
      }
      return Join({start, CodeValue(inside), test, "while"});
    }
    default: { // the body counts first, then runs its code, which may end it
      std::string count = Join({k, k, "$", "1", "+", "=", ";"});
      std::string body = Join({count, Code(inside, 3), Ending(inside)});
      body = Below(5) ? Block(body, TokenErrorAtEnd()) : Quoted(body);
      std::string test = Join({k, "$", bound, "<"});
      switch (Below(6)) {
      case 0: test = Quoted(test); break;
      case 1: test = Block(test + " \"x\\", /*tokenError=*/true); break;
      case 2: test = Block(Join({test, "return", "never", "println"})); break;
      case 3: test = Block(Join({test, "1", "0", "/", "never", "println"})); break;
      case 4: test = Block(Join({"\"c\"", "print", test})); break;
      default: test = Block(test); break;
      }
      return Join({start, body, test, "while"});
    }
    }
  }

  // --- values

  // Code for "!", "if", "?" and "while": usually a block literal; with
  // `literal`, only a literal of the text, whose run's result (if a block)
  // has a shorter text than the code that ran, so conversions of results end.
  std::string CodeValue(const TPlace& place, bool literal = false) {
    switch (Pick({6, 1, 1, literal ? 0u : 1u})) {
    case 0: {
      // One decision after the other: the order in which a call's
      // arguments are worked out is the compiler's, and scripts must be the
      // same whichever compiler built the generator.
      std::string code = Join({Code(place.Nested(), 3), Ending(place.Nested())});
      return Block(code, TokenErrorAtEnd());
    }
    case 1: return CodeString(place);
    case 2: return Below(2) ? Literal() : Join({Token(OneOf(choices_, kWords)), "int"});
    default: return Join({Variable(), "$"}); // a string run as code
    }
  }

  std::string CodeString(const TPlace& place) {
    std::string code = Join({Code(place.Nested(), 2), Ending(place.Nested())});
    if (TokenErrorAtEnd()) code += " \"x\\";
    return Quoted(code);
  }

  // How a run may end right after its last statement.
  std::string Ending(const TPlace& place) {
    switch (Below(8)) {
    case 0: return "return";
    case 1: return Join({"7", "return", "never", "println"});
    case 2: return Join({"1", "0", "/", "never", "println"});
    case 3: return Join({Update(place), "return"});
    default: return "";
    }
  }

  bool TokenErrorAtEnd() { return Below(6) == 0; }

  // A block literal around `code`; with a token error, the backslash is the
  // last byte of the block's text.
  std::string Block(const std::string& code, bool tokenError = false) {
    if (tokenError) return "{ " + code + (code.ends_with('\\') ? "}" : " \"x\\}");
    return code.empty() ? "{ }" : "{ " + code + " }";
  }
  std::string Block(const TPlace& place) {
    std::string code = Code(place.Nested(), 3);
    return Block(code, TokenErrorAtEnd());
  }

  std::string Condition(const TPlace& place) {
    switch (Below(10)) {
    case 0: return "1";
    case 1: return "0";
    case 2: return "\"2abc\"";
    case 3: return "0.5 float"; // converts to 0
    case 4: return Join({Variable(), "$"});
    case 5: return Join({Variable(), "$", Literal(), Below(2) ? "<" : "=="});
    case 6: return Join({Variable(), "$", "0", "/"}); // the run ends here when v is 0
    case 7:
      if (place.Depth < kMaxBlockDepth)
        return Block(Join({Code(place.Nested(), 1), Expression(place.Nested(), 1)}));
      [[fallthrough]];
    default: return Expression(place, 2);
    }
  }

  // A value; with `plain`, never a block, as every value stored in a
  // variable of kVariables.
  std::string Expression(const TPlace& place, int size, bool plain = false) {
    if (size <= 0 || !Room()) return Literal();
    const unsigned blocks = place.Depth < kMaxBlockDepth ? 1 : 0;
    const unsigned runs = plain ? 0 : blocks;
    switch (Pick({4, 2, 3, 4, 4, 1, 3 * runs, runs, runs, 1, blocks})) {
    case 0: return Literal();
    case 1: return Join({Token(OneOf(choices_, kWords)), "int"});
    case 2: return Join({Token(OneOf(choices_, kWords)), "float"});
    case 3: return Join({Variable(), "$"});
    case 4:
      return Join({Expression(place, size - 1), Expression(place, size - 1),
                   Token(OneOf(choices_, kBinaryWords))});
    case 5: return Join({Expression(place, size - 1), Token(OneOf(choices_, kUnaryWords))});
    case 6: { // a block operand: converting it runs it
      TPlace inside = place.Nested();
      return Block(Join({Below(2) ? Code(inside, 1) : "", Expression(inside, size - 1)}));
    }
    case 7: return Join({CodeValue(place, true), "!"});
    case 8: return Join({CodeValue(place, true), CodeValue(place, true), Condition(place), "?"});
    case 9: return Join({Name(place), Expression(place, size - 1, true), "="});
    default: return Join({NamingBlock(place), "$"});
    }
  }

  // A block whose result names a variable, after code of its own.
  std::string NamingBlock(const TPlace& place) {
    std::string name = Below(2) ? Quoted(OneOf(choices_, kVariables)) : std::string("x");
    return Block(Join({Below(2) ? Code(place.Nested(), 1) : "", name}));
  }

  std::string Literal() {
    return Token(Below(3) ? OneOf(choices_, kWords) : OneOf(choices_, kStrings));
  }
  std::string Variable() { return Token(OneOf(choices_, kVariables)); }
  std::string BlockVariable() { return Token(OneOf(choices_, kBlockVariables)); }
  std::string Name(const TPlace& place) {
    switch (Pick({8, 1, place.Depth < kMaxBlockDepth ? 1u : 0u})) {
    case 0: return Variable();
    case 1: return Token(OneOf(choices_, kOtherNames));
    default: return NamingBlock(place);
    }
  }

  static constexpr std::string_view kMixed[] = {" ", "\n", "\t ", "  ", "\r\n"};

  TChoices& choices_;
  size_t used_ = 0;
  unsigned style_ = 0;
  size_t mixed_ = 0;
  unsigned counters_ = 0;
  bool recursion_ = false;
};

} // namespace

std::string GenerateScript(TChoices& choices) {
  return TGenerator(choices).Script();
}

} // namespace vorn::differential
