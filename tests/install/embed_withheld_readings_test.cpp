// Withheld words in both readings: the compiled engine and the plain
// token-by-token reading it is checked against take a withheld keyword for
// a plain word alike (a string, or a host's word of that name). The
// embedding API runs the compiled engine only, so this test drives the
// runtime itself.
#include "core/host_words.hpp"
#include "core/runtime.hpp"
#include "embed/typed_word.hpp"
#include "engine/script_run.hpp"
#include "words/word_table.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace {

struct TRun {
  std::string Output;
  std::string Result;
};

TRun RunBy(TVornReading reading, const std::string& script) {
  std::string written;
  TRun run;
  {
    TVornRuntime runtime([&written](std::string_view bytes) {
      written.append(bytes);
      return true;
    });
    TVornHostWords words;
    words.Define(
        TypedWordOf("say", [](std::string_view text) { return "said " + std::string(text); }));
    runtime.HostWords = &words;
    runtime.Reading = reading;
    runtime.WithheldWords = (uint64_t{1} << static_cast<unsigned>(TVornWord::PrintLine)) |
                            (uint64_t{1} << static_cast<unsigned>(TVornWord::If));
    TVornObject top = RunScriptText(runtime, TVornText(std::string_view(script)));
    run.Result = std::to_string(top.Kind) + ":" + std::string(PlainAsString(top).View());
    runtime.Output.Flush();
  }
  run.Output = written;
  return run;
}

TEST(EmbedWithheldReadings, BothReadingsTakeAWithheldWordForAPlainWord) {
  for (const char* script : {
           "\"a\" println",
           "\"a\" print 1 println",
           "{ \"in\" print } 1 if",
           "\"{ 2 } 1 if\" !",
           "f { 3 println } = ; f $ ! f $ !",
           "\"x\" say println",
       }) {
    TRun compiled = RunBy(TVornReading::Compiled, script);
    TRun plain = RunBy(TVornReading::Reference, script);
    EXPECT_EQ(compiled.Output, plain.Output) << script;
    EXPECT_EQ(compiled.Result, plain.Result) << script;
  }
  EXPECT_EQ(RunBy(TVornReading::Reference, "\"a\" print 1 println").Output, "a");
  EXPECT_EQ(RunBy(TVornReading::Compiled, "{ \"in\" print } 1 if").Result, "3:if");
}

} // namespace
} // namespace vorn
