// Uses the installed library through its public header only, and says
// whether a script ran with the output, status and variables expected.
#include <vorn/vorn.hpp>

#include <iostream>
#include <sstream>

int main() {
  std::ostringstream out;
  vorn::Runtime runtime(out);
  runtime.SetVariable("who", "package");
  const int32_t status =
      runtime.RunText("\"hello, \" who $ . println answer 6 int 7 int * = ; answer $");
  const bool ok = out.str() == "hello, package\r\n" && status == 42 &&
                  runtime.GetVariable("answer") == vorn::Value(42);
  std::cout << (ok ? "consumer: ok" : "consumer: FAILED") << '\n';
  if (!ok) std::cout << "output: " << out.str() << "status: " << status << '\n';
  return ok ? 0 : 1;
}
