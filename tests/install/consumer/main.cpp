// Uses the installed library through its public header only, and says
// whether a script ran with the output, status, variables, host words (one
// of each form) and report expected, and whether the library is the
// header's version.
#include <vorn/vorn.hpp>

#include <iostream>
#include <sstream>

int main() {
  std::ostringstream out;
  vorn::Runtime runtime(out);
  runtime.SetVariable("who", "package");
  runtime.DefineWord("twice", 1, 1, [](vorn::WordCall& call) { call.Push(2 * call.PopInt()); });
  runtime.DefineWord("less", [](int32_t left, int32_t right) { return left - right; });
  const int32_t status =
      runtime.RunText("\"hello, \" who $ . println answer 22 1 less twice = ; answer $");
  const vorn::RunResult failed = runtime.Run("1 0 /");
  const vorn::Version version = vorn::LibraryVersion();
  const bool ok = out.str() == "hello, package\r\nMathError: Devide by zero\r\n" && status == 42 &&
                  runtime.GetVariable("answer") == vorn::Value(42) &&
                  failed.Ended == vorn::Ending::DivideByZero && failed.Reason.Where.Column == 5 &&
                  version.Major == VORN_VERSION_MAJOR && version.Minor == VORN_VERSION_MINOR &&
                  version.Patch == VORN_VERSION_PATCH;
  std::cout << (ok ? "consumer: ok" : "consumer: FAILED") << '\n';
  if (!ok) std::cout << "output: " << out.str() << "status: " << status << '\n';
  return ok ? 0 : 1;
}
