// The host's view of the variable table (what holds something, every name,
// deleting), calls of variables that hold nothing, and runtimes whose
// scripts are denied some built-in words.
#include "capturing_host.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

using testing::CapturingHost;

// Checks what a host can do to variables and words from outside a script: look up, list and delete
// names, call a variable, and withhold built-in words. Many of the tests set things up with a
// script, act through the host's methods, then run a script again to see that it notices the
// change. A variable set to the default value counts as holding nothing, while a host object
// counts as something.
TEST(EmbedVariables, HoldingSomethingListingAndDeleting) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  // Names of every part of the table: the dense part of number names, the
  // hash table, a name a script only read, and one set to the default value.
  runtime.RunText("b 1 = ; 0 2 = ; 17 3 = ; \"a b\" 4 = ; unset $ ; cleared 5 = ; cleared "
                  "nothing $ = ; \"\" 6 = ;");
  runtime.SetVariable("zz", Value::Block("1"));
  // The expected order is that of comparing strings: the empty name, then digits, then letters,
  // with the space putting "a b" before "b".
  EXPECT_EQ(runtime.VariableNames(), (std::vector<std::string>{"", "0", "17", "a b", "b", "zz"}));
  EXPECT_TRUE(runtime.HasVariable("17"));
  EXPECT_TRUE(runtime.HasVariable(""));
  EXPECT_FALSE(runtime.HasVariable("unset")) << "read, never set";
  EXPECT_FALSE(runtime.HasVariable("cleared")) << "set to the default value";
  EXPECT_FALSE(runtime.HasVariable("never"));
  EXPECT_FALSE(runtime.HasVariable("17 ")) << "names are exact";

  // The result tells whether the name held something, so deleting b a second time gives false. One
  // number name and one ordinary name are tried.
  EXPECT_TRUE(runtime.DeleteVariable("17"));
  EXPECT_TRUE(runtime.DeleteVariable("b"));
  EXPECT_FALSE(runtime.DeleteVariable("b")) << "holds nothing any more";
  EXPECT_FALSE(runtime.DeleteVariable("never"));
  EXPECT_EQ(runtime.VariableNames(), (std::vector<std::string>{"", "0", "a b", "zz"}));
  // Scripts that remembered the variable see it deleted, and may set it
  // again.
  EXPECT_EQ(runtime.Run("b $").Result, Value());
  EXPECT_EQ(runtime.RunText("b 8 = ; b $"), 8);
  EXPECT_TRUE(runtime.HasVariable("b"));
}

TEST(EmbedVariables, AHostObjectIsSomething) {
  CapturingHost host;
  // Values refer to their type by address. A plain local declared after host would be destroyed
  // before the host's variables, so the type is static.
  static const ObjectType kType{"thing"};
  host.runtime.SetVariable("o", Value::Object(kType, nullptr, nullptr));
  EXPECT_TRUE(host.runtime.HasVariable("o"));
  EXPECT_EQ(host.runtime.VariableNames(), std::vector<std::string>{"o"});
}

TEST(EmbedVariables, CallingAVariableThatHoldsNothingIsAnErrorTheHostSees) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  for (const char* name : {"missing", "cleared"}) {
    // Besides clearing the variable, this makes the last run a finished one, so the LastRun check
    // below sees the effect of CallVariable and not of the previous pass. It also shows that
    // NotDefined leaves the runtime usable without a Restart.
    runtime.RunText("cleared nothing $ = ;");
    RunResult result = runtime.CallVariable(name, {1});
    EXPECT_EQ(result.Ended, Ending::NotDefined) << name;
    EXPECT_FALSE(result.Finished());
    EXPECT_EQ(result.Reason.Kind, Ending::NotDefined);
    EXPECT_EQ(result.Reason.Message, std::string("NameError: ") + name + " is not defined");
    EXPECT_EQ(runtime.LastRun().Ended, Ending::NotDefined);
  }
  EXPECT_STREQ(EndingName(Ending::NotDefined), "NotDefined");
  // The NameError reaches the host through Reason alone, whereas errors inside a script are also
  // written to the output.
  EXPECT_EQ(host.Take(), "") << "nothing ran, nothing is written";
  // The variable holds an integer, but running its text pushes a string, hence the quoted 5
  // expected below.
  runtime.SetVariable("n", 5);
  EXPECT_EQ(runtime.CallVariable("n").Result, Value("5")) << "a value's text runs";
}

TEST(EmbedVariables, AHandlerChangingItselfWhileItRunsRunsToItsEnd) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  std::string body;
  for (int i = 0; i < 200; ++i)
    body += "x x $ 1 + = ; ";
  // The first act of h is to replace itself with { 0 }; it then adds 1 to x 200 times. The first
  // call must go on with the old block and give the integer 200, and the second runs the new block
  // and gives the text 0.
  runtime.RunText("x 0 = ; h { h { 0 } = ; " + body + "x $ } = ;");
  EXPECT_EQ(runtime.CallVariable("h").Result, Value(200));
  EXPECT_EQ(runtime.CallVariable("h").Result, Value("0"));
}

TEST(EmbedSandbox, WithheldWordsArePlainWordsInBothReadings) {
  struct TCase {
    const char* Script;
    const char* Output;
    Value Result;
  };
  // A withheld word pushes its own name as a string instead of acting, so println is left on top
  // as the result. In the case with int, the block in f yields the text print, which converts to
  // 0. HelloWorld still writes, because only the listed words are withheld.
  const TCase cases[] = {
      {"\"hi\" println", "", Value("println")},
      {"\"hi\" print 7", "", Value("7")},
      {"{ \"in a block\" println } !", "", Value("println")},
      {"\"\\\"s\\\" println\" !", "", Value("println")},
      {"f { 1 print } = ; f $ ! f $ int", "", Value(0)},
      {"HelloWorld", "Hello World!\r\n", Value()},
      {"\"print\" println", "", Value("println")},
  };
  for (const TCase& c : cases) {
    CapturingHost host;
    host.runtime.Withhold({"print", "println"});
    RunResult result = host.runtime.Run(c.Script);
    EXPECT_EQ(host.Take(), c.Output) << c.Script;
    EXPECT_EQ(result.Result, c.Result) << c.Script;
  }
}

TEST(EmbedSandbox, CodeCompiledBeforeReadsTheWordsAnew) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  runtime.RunText("say { \"said\" println } = ; say $ !");
  EXPECT_EQ(host.Take(), "said\r\n");
  runtime.Withhold({"println"});
  // The same stored block has already run with println working; now it only pushes the word's
  // text, and after WithholdNone it prints again.
  runtime.RunText("say $ !");
  EXPECT_EQ(host.Take(), "");
  runtime.WithholdNone();
  runtime.RunText("say $ !");
  EXPECT_EQ(host.Take(), "said\r\n");
}

TEST(EmbedSandbox, AHostMayDefineAWithheldWordAndOnlyKeywordsAreWithheld) {
  CapturingHost host;
  Runtime& runtime = host.runtime;
  // A built-in name cannot be defined while it is in force; withholding it first frees the name
  // for the host.
  EXPECT_THROW(runtime.DefineWord("println", 1, 0, [](WordCall&) {}), std::invalid_argument);
  runtime.Withhold({"println"});
  std::string logged;
  runtime.DefineWord("println", 1, 0,
                     [&logged](WordCall& call) { logged += call.PopString() + ";"; });
  runtime.RunText("\"a\" println 1 2 + println");
  // 1 2 + gives 3, which PopString hands over as text. The empty output below shows that the
  // host's word ran in place of the built-in one.
  EXPECT_EQ(logged, "a;3;");
  EXPECT_EQ(host.Take(), "");
  // printx is not a built-in word, so the list is refused as a whole, with print in it.
  EXPECT_THROW(runtime.Withhold({"print", "printx"}), std::invalid_argument);
  EXPECT_THROW(runtime.Withhold({""}), std::invalid_argument);
  runtime.RunText("\"b\" print");
  EXPECT_EQ(host.Take(), "b") << "nothing withheld by a refused call";
}

} // namespace
} // namespace vorn
