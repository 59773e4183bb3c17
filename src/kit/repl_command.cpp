// vornkit repl: an interactive prompt over one runtime.
//
// Every line runs by the plain reading in a fresh run whose stack starts as
// the previous line left it, so the stack and the variables persist. (The
// compiled engine keeps only what a run's result needs: a value beneath the
// top that nothing takes need never be made.) The
// prompt's own lines (the stack after each line) go through the runtime's
// output, in order with what the script writes.
#include "kit/blocks_around.hpp"
#include "kit/commands.hpp"
#include "kit/line_editor.hpp"
#include "kit/value_text.hpp"

#include "core/native_stack.hpp"
#include "core/output.hpp"
#include "core/runtime.hpp"
#include "engine/interpreter.hpp"
#include "platform/platform.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace vorn::kit {

namespace {

constexpr const char* kPrompt = "vorn> ";
constexpr const char* kGoesOn = "...   ";

TVornRuntime* gRuntime = nullptr;

// Ctrl-C: stops the line that runs (the runtime's stop is an atomic flag,
// safe to set here), or tells the editor to drop the line being typed.
extern "C" void OnInterrupt(int) {
  TKitLineEditor::Interrupted = 1;
  if (gRuntime) gRuntime->Stop();
}

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0; // no restart: the editor's read returns, and it is seen
  sigaction(SIGINT, &action, nullptr);
}

class TPrompt {
public:
  // `terminal`: the lines come from a terminal, which echoes Ctrl-C where
  // the line's output stands.
  explicit TPrompt(bool terminal)
      : terminal_(terminal), runtime_([this](std::string_view bytes) {
          if (!bytes.empty()) lastByte_ = bytes.back();
          return TVornOutput::WriteToStandardOutput(bytes);
        }) {
    runtime_.Output.SetFlushEachLine(TVornOutput::StandardOutputIsTerminal());
    runtime_.Reading = TVornReading::Reference;
  }

  // Runs one entry (complete: no string or block left open) and shows the stack.
  void Run(const std::string& entry) {
    gRuntime = &runtime_;
    RunWithNativeStack(runtime_, [&] {
      TVornInterpreter line(runtime_);
      line.Stack = std::move(stack_);
      line.Execute(TVornText(entry));
      stack_ = std::move(line.Stack);
    });
    gRuntime = nullptr;
    runtime_.Output.Flush();
    std::string shown;
    if (lastByte_ != '\n' && lastByte_ != 0) shown += "\n";
    if (runtime_.StopReason() == TVornStop::Interrupt)
      shown += terminal_ ? "\ninterrupted\n" : "interrupted\n";
    // A stop ends the line that met it, never the session.
    runtime_.ClearStop();
    shown += ShowStack(stack_) + "\n";
    runtime_.Output.Write(shown);
    runtime_.Output.Flush();
    lastByte_ = 0;
  }

private:
  bool terminal_;
  TVornRuntime runtime_;
  std::vector<TVornObject> stack_;
  char lastByte_ = 0;
};

// Lines from a terminal, with editing and history.
int Interactive() {
  TKitLineEditor editor("vornkit", HistoryFile());
  TPrompt prompt(/*terminal=*/true);
  std::string entry;
  std::string line;
  for (;;) {
    TKitLineEditor::TRead read = editor.Read(entry.empty() ? kPrompt : kGoesOn, line);
    if (read == TKitLineEditor::TRead::End) {
      std::fputs("\n", stdout);
      return 0;
    }
    if (read == TKitLineEditor::TRead::Interrupted) {
      std::fputs("\n", stdout);
      entry.clear();
      continue;
    }
    entry += line;
    entry += '\n';
    if (EndsOpen(entry)) continue;
    if (entry.find_first_not_of(" \t\n") != std::string::npos)
      editor.Remember(entry.substr(0, entry.size() - 1));
    prompt.Run(entry);
    entry.clear();
  }
}

// Lines from a pipe or a file, run as at the prompt.
int FromInput() {
  TPrompt prompt(/*terminal=*/false);
  std::string entry;
  // (C's line reading, not the C++ streams: their set-up would cost every
  // vornkit command at start, run included.)
  char* bytes = nullptr;
  size_t room = 0;
  ssize_t got = 0;
  while ((got = getline(&bytes, &room, stdin)) > 0) {
    std::string line(bytes, static_cast<size_t>(got));
    if (line.back() == '\n') line.pop_back();
    // As a script is read: carriage returns do not count.
    std::erase(line, '\r');
    entry += line;
    entry += '\n';
    if (EndsOpen(entry)) continue;
    prompt.Run(entry);
    entry.clear();
  }
  std::free(bytes);
  if (!entry.empty()) prompt.Run(entry);
  return 0;
}

} // namespace

int ReplCommand(const TKitArguments& arguments) {
  if (!arguments.empty()) return UsageError("repl", "takes no arguments");
  platform::PrepareHostProcess();
  CatchInterrupts();
  return isatty(0) ? Interactive() : FromInput();
}

} // namespace vorn::kit
