// An example host program that embeds vorn: it runs scripts with their output
// captured in a string, hands them values through variables, and reads the
// results back.
#include <vorn/vorn.hpp>

#include <iostream>
#include <string>
#include <string_view>

namespace {

// Script output arrives with every line feed sent as CR LF; for display on a
// terminal the carriage returns are taken out again.
std::string WithoutCarriageReturns(std::string_view text) {
  std::string plain;
  for (char byte : text)
    if (byte != '\r') plain += byte;
  return plain;
}

} // namespace

int main() {
  std::string output;
  vorn::Runtime runtime([&output](std::string_view bytes) { output.append(bytes); });

  // Input for the script, through variables.
  runtime.SetVariable("name", "embedder");
  runtime.SetVariable("limit", 10);

  int32_t status = runtime.RunText(R"(
    "Hello, " name $ . "!" . println
    sum 0 = ;  i 1 = ;
    { sum sum $ i $ + = ;  i i $ 1 + = ; } { i $ limit $ <= } while
    "The sum of 1 to " limit $ . " is " . sum $ . println
    sum $
  )");

  std::cout << "The script wrote:\n" << WithoutCarriageReturns(output);
  std::cout << "Its status: " << status << '\n';
  std::cout << "The variable sum: " << runtime.GetVariable("sum").AsInt() << '\n';

  // A function defined by a script, called from C++ with its argument set.
  runtime.RunText("square { x $ x $ * } = ;");
  runtime.SetVariable("x", 12);
  vorn::Value square = runtime.Evaluate(runtime.GetVariable("square"));
  std::cout << "square of 12: " << square.AsInt() << '\n';

  // Script errors are reported in the script's output, never thrown.
  output.clear();
  runtime.RunText("1 int 0 int /");
  std::cout << "An error: " << WithoutCarriageReturns(output);
  return 0;
}
