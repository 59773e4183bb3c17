// vornkit: the script writer's companion of vorn. The subcommands check a
// script, run it with the places of its errors, trace it, open a prompt, or
// serve an editor as its language server.
#include "kit/cat.hpp"
#include "kit/commands.hpp"

#include "vorn/vorn.hpp"

#include <cstdio>
#include <string>

namespace {

void WriteOut(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace

int main(int argc, char** argv) {
  using namespace vorn::kit;
  TKitArguments arguments(argv + 1, argv + argc);
  if (arguments.empty()) {
    std::fwrite(HelpText("").data(), 1, HelpText("").size(), stderr);
    return kUsageStatus;
  }
  const std::string_view command = arguments.front();
  const TKitArguments rest(arguments.begin() + 1, arguments.end());
  if (command == "--help" || command == "-h") {
    WriteOut(HelpText(""));
    return 0;
  }
  if (command == "--version") {
    WriteOut(Cat("vornkit ", vorn::LibraryVersionText(), "\n"));
    return 0;
  }
  if (command == "help") {
    if (rest.empty()) {
      WriteOut(HelpText(""));
      return 0;
    }
    std::string_view text = HelpText(rest.front());
    if (text.empty()) return UsageError("", Cat("no command named \"", rest.front(), "\""));
    WriteOut(text);
    return 0;
  }
  // "vornkit COMMAND --help" is the same as "vornkit help COMMAND"; run takes
  // --help only before the script, whose own arguments it ignores.
  if (!rest.empty() && (rest.front() == "--help" || rest.front() == "-h") &&
      !HelpText(command).empty()) {
    WriteOut(HelpText(command));
    return 0;
  }
  if (command == "check") return CheckCommand(rest);
  if (command == "run") return RunCommand(rest);
  if (command == "trace") return TraceCommand(rest);
  if (command == "repl") return ReplCommand(rest);
  if (command == "lsp") return LspCommand(rest);
  return UsageError("", Cat("no command named \"", command, "\""));
}
