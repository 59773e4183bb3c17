// Reading lines at a terminal with libedit: editing, and a history kept in
// a file.
#pragma once

#include <string>

struct editline;
struct history;

namespace vorn::kit {

class TKitLineEditor {
public:
  // `historyFile`: where the history is loaded from and saved to; empty
  // keeps it for the session only.
  TKitLineEditor(const char* program, std::string historyFile);
  ~TKitLineEditor();
  TKitLineEditor(const TKitLineEditor&) = delete;
  TKitLineEditor& operator=(const TKitLineEditor&) = delete;

  enum class TRead { Line, Interrupted, End };
  // Reads one line (without its line feed) after `prompt`. Interrupted when
  // Ctrl-C came while it was typed; End at Ctrl-D on an empty line.
  TRead Read(const std::string& prompt, std::string& line);
  // Adds an entry to the history and saves it.
  void Remember(const std::string& entry);

  // Set by the SIGINT handler of the prompt.
  static volatile int Interrupted;

private:
  static const char* Prompt(editline* editor);

  editline* editor_;
  history* history_;
  std::string historyFile_;
  std::string prompt_;
};

// The file that keeps the prompt's history: vornkit/history in the user's
// state directory ($XDG_STATE_HOME, or ~/.local/state); its directory is
// made if need be. Empty when there is no home to keep it in.
std::string HistoryFile();

} // namespace vorn::kit
