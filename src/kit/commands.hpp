// The subcommands of vornkit. Each takes the arguments after its name and
// returns the process's exit status.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn::kit {

using TKitArguments = std::vector<std::string_view>;

int CheckCommand(const TKitArguments& arguments);
int RunCommand(const TKitArguments& arguments);
int TraceCommand(const TKitArguments& arguments);
int ReplCommand(const TKitArguments& arguments);
int LspCommand(const TKitArguments& arguments);

// A command line split into options (an argument that begins with "-", "-"
// alone aside, before "--"; "--name=value" carries a value) and the other
// arguments, in order. With `stopAtOperand`, every argument from the first
// other one on is an operand (the script's own arguments, for run).
struct TKitCommandLine {
  struct TOption {
    std::string_view Name;
    std::string_view Value;
    bool HasValue = false;
  };
  std::vector<TOption> Options;
  std::vector<std::string_view> Operands;
};
TKitCommandLine SplitArguments(const TKitArguments& arguments, bool stopAtOperand = false);

// The help of a subcommand, or of vornkit itself for an empty name; empty
// when there is no such subcommand.
std::string_view HelpText(std::string_view command);

// Writes "vornkit COMMAND: MESSAGE" and the hint to --help to standard
// error, and returns the status of a usage error.
int UsageError(std::string_view command, std::string_view message);
inline constexpr int kUsageStatus = 2;

// The name by which places in standard input are written.
inline constexpr std::string_view kStandardInputName = "<stdin>";

} // namespace vorn::kit
