// What vornkit says about itself.
#include "kit/cat.hpp"
#include "kit/commands.hpp"

#include <cstdio>
#include <string>

namespace vorn::kit {

namespace {

// Holds the help texts, splits command lines and reports wrong ones. HelpText maps a name to its
// text, SplitArguments sorts arguments without judging whether an option is known, and UsageError
// prints a message and hands back the status to exit with. Nothing here keeps state between calls.
// Views from HelpText point to static text, while those in a TKitCommandLine point into the
// caller's arguments and live no longer than these. The texts are raw literals, so a closing
// parenthesis followed at once by a double quote would end one early.
constexpr std::string_view kOverview = R"(usage: vornkit COMMAND [ARGUMENTS]

The script writer's companion of vorn.

commands:
  check FILE...   report likely mistakes, with their places, without running
  run [FILE]      run a script as vorn does; the places of error messages
                  go to standard error
  trace FILE      run a script and show every word it runs on standard error
  repl            an interactive prompt
  lsp             the language server for editors, on standard input and
                  output
  help COMMAND    the help of a command

options:
  --help          this help
  --version       the version of vornkit

Run "vornkit help COMMAND" for a command's options; "man vornkit" tells all.
)";

// The check names, their split into errors and warnings, and status 2 are written out by hand.
// They have to stay in step with CheckName, SeverityOf and kUsageStatus.
constexpr std::string_view kCheck = R"(usage: vornkit check [--format=text|json] FILE...

Reads each script as vorn would, without running it, and reports likely
mistakes, one a line, as FILE:LINE:COLUMN: error|warning: MESSAGE [CHECK].
A FILE of - is standard input.

Errors: a string or block left open (open-string, open-block), a string that
ends in a backslash (cut-escape), an integer division by a literal zero
(zero-divisor). Warnings: a word that looks like a misspelt keyword
(misspelt-keyword), a variable read but stored nowhere (unknown-variable) or
stored but read nowhere (unused-variable), a word that pops an empty stack
(empty-stack), code after return (unreachable), and if, while or ? with
their operands in the wrong order (reversed-operands).

A block that is never run, { vornkit: ignore } 0 if, on a line silences the
diagnostics of that line; { vornkit: ignore empty-stack } 0 if only those of
the checks it names.

options:
  --format=text   the form above (the default)
  --format=json   a JSON array of objects with the keys file, line, column,
                  endLine, endColumn, severity, check and message

exit status: 1 when there is an error, 2 when a file cannot be read or the
command line is wrong, 0 otherwise.
)";

// The usage puts --strict before FILE, the order SplitArguments needs under stopAtOperand: after
// the first operand, --strict would be an operand too.
constexpr std::string_view kRun = R"(usage: vornkit run [--strict] [FILE [ARGUMENT...]]

Runs the script FILE, or standard input without one (or with -), exactly as
vorn does: the same output, the same exit status, the same message for a
file that cannot be opened; further arguments are ignored. Besides, the
place of every error message goes to standard error, as
FILE:LINE:COLUMN: MESSAGE, followed by the nested runs around it, innermost
first.

options:
  --strict        end with status 70 when any error message was written
)";

constexpr std::string_view kTrace = R"(usage: vornkit trace [--limit=N] [--from=LINE] FILE

Runs the script FILE (- for standard input) and writes to standard error,
before each word runs, its place, the depth of the runs around it, the word
and the top of the stack it finds:
  FILE:LINE:COLUMN: [DEPTH] WORD  <SIZE> VALUES...
The script's own output goes to standard output as with vorn.

options:
  --limit=N       write at most N lines; the script then runs on untraced
  --from=LINE     start with the first word run on line LINE or later
)";

// The history paths repeat what HistoryFile builds, so a change there has to be made here as well.
constexpr std::string_view kRepl = R"(usage: vornkit repl

An interactive prompt. Every line runs at once in one runtime: variables and
the stack stay from line to line, and the stack is shown after each line, as
<3> 1 2 "abc". A line that leaves a string or a block open goes on in the
next. Ctrl-C stops a running line (or drops the line being typed), Ctrl-D
ends the session. Line editing and history come from libedit; the history
is kept in $XDG_STATE_HOME/vornkit/history (~/.local/state/vornkit/history).

When standard input is no terminal, its lines are read and run the same way,
without a prompt and without editing.
)";

constexpr std::string_view kLsp = R"(usage: vornkit lsp [--stdio]

The language server of vorn, for editors: speaks the Language Server
Protocol on standard input and output (--stdio, which some clients pass,
changes nothing). It reports the diagnostics of vornkit check as a document
is opened and changed, and answers hover (a keyword's effect on the stack
and what it does; where a variable is stored and read), go to definition and
find references of variables with literal names, completion of keywords and
of the document's variable names, the document's symbols (variables holding
blocks as functions), folding of blocks and semantic tokens. It never runs a
script. Messages to the server's log go to the client, never to standard
error.

exit status: 0 when the client shut the server down before exit or the end
of the input, 1 otherwise.
)";

} // namespace

std::string_view HelpText(std::string_view command) {
  if (command.empty()) return kOverview;
  if (command == "check") return kCheck;
  if (command == "run") return kRun;
  if (command == "trace") return kTrace;
  if (command == "repl") return kRepl;
  if (command == "lsp") return kLsp;
  // An unknown name gives an empty view, which callers can tell from a real help text because none
  // of those is empty.
  return {};
}

TKitCommandLine SplitArguments(const TKitArguments& arguments, bool stopAtOperand) {
  TKitCommandLine line;
  // True while a leading dash still marks an option; once false it stays false for the rest of the
  // arguments.
  bool options = true;
  for (std::string_view argument : arguments) {
    // Only the first "--" is dropped. Any later one finds options false and is kept as an operand.
    if (options && argument == "--") {
      options = false;
    } else if (options && argument.size() > 1 && argument.front() == '-') {
      // The reference is used only within this turn of the loop, since a later emplace_back may
      // move the elements.
      TKitCommandLine::TOption& option = line.Options.emplace_back();
      const size_t equals = argument.find('=');
      // The name keeps its dashes: "--limit=5" gives "--limit" and "5". Without an equals sign,
      // find returns npos and substr takes the whole argument.
      option.Name = argument.substr(0, equals);
      if (equals != std::string_view::npos) {
        option.Value = argument.substr(equals + 1);
        // Tells "--format=", which has an empty value, from "--format", which has none.
        option.HasValue = true;
      }
    } else {
      line.Operands.push_back(argument);
      // With stopAtOperand, "a --strict" gives two operands; without it, one operand and one
      // option. A lone "-" is an operand and ends the options likewise.
      options = options && !stopAtOperand;
    }
  }
  return line;
}

int UsageError(std::string_view command, std::string_view message) {
  // The hint follows the command: an empty name points to --help, while "check" points to "vornkit
  // help check".
  std::string line = command.empty() ? Cat("vornkit: ", message, "\nTry \"vornkit --help\".\n")
                                     : Cat("vornkit ", command, ": ", message,
                                           "\nTry \"vornkit help ", command, "\".\n");
  std::fwrite(line.data(), 1, line.size(), stderr);
  return kUsageStatus;
}

} // namespace vorn::kit
