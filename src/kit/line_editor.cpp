// The prompt's line editing, by libedit (BSD licence, from Debian).
#include "kit/line_editor.hpp"

#include <histedit.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vorn::kit {

// Wraps one libedit editor and its history for a prompt. The constructor loads the history and
// registers the object as client data, through which the static Prompt callback finds the text
// that Read stored. Interrupted is shared by all instances: a signal handler sets it, and Read
// clears and tests it around each line. HistoryFile works out a path fit for the constructor.
volatile int TKitLineEditor::Interrupted = 0;

namespace {

constexpr int kHistorySize = 1000;

} // namespace

TKitLineEditor::TKitLineEditor(const char* program, std::string historyFile)
    : editor_(el_init(program, stdin, stdout, stderr)), history_(history_init()),
      historyFile_(std::move(historyFile)) {
  HistEvent event;
  history(history_, &event, H_SETSIZE, kHistorySize);
  history(history_, &event, H_SETUNIQUE, 1);
  if (!historyFile_.empty()) history(history_, &event, H_LOAD, historyFile_.c_str());
  el_set(editor_, EL_CLIENTDATA, this);
  el_set(editor_, EL_PROMPT, &TKitLineEditor::Prompt);
  el_set(editor_, EL_EDITOR, "emacs");
  el_set(editor_, EL_HIST, history, history_);
  // The user's own key bindings (~/.editrc), as other libedit programs read them.
  el_source(editor_, nullptr);
}

TKitLineEditor::~TKitLineEditor() {
  history_end(history_);
  el_end(editor_);
}

const char* TKitLineEditor::Prompt(editline* editor) {
  void* self = nullptr;
  el_get(editor, EL_CLIENTDATA, &self);
  return static_cast<TKitLineEditor*>(self)->prompt_.c_str();
}

TKitLineEditor::TRead TKitLineEditor::Read(const std::string& prompt, std::string& line) {
  prompt_ = prompt;
  // Cleared before reading, so that a Ctrl-C from before this prompt does not discard the new
  // line.
  Interrupted = 0;
  int count = 0;
  const char* got = el_gets(editor_, &count);
  // Tested before the result, because an interrupted read may return null and would then pass for
  // the end of input.
  if (Interrupted) {
    el_reset(editor_);
    return TRead::Interrupted;
  }
  if (!got || count <= 0) return TRead::End;
  line.assign(got, static_cast<size_t>(count));
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return TRead::Line;
}

void TKitLineEditor::Remember(const std::string& entry) {
  HistEvent event;
  history(history_, &event, H_ENTER, entry.c_str());
  if (!historyFile_.empty()) history(history_, &event, H_SAVE, historyFile_.c_str());
}

std::string HistoryFile() {
  std::filesystem::path directory;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  // A relative path is passed over: XDG_STATE_HOME set to "state" falls through to HOME, as if
  // unset.
  if (state && state[0] == '/')
    directory = state;
  else if (home && home[0] == '/')
    directory = std::filesystem::path(home) / ".local" / "state";
  else
    return {};
  directory /= "vornkit";
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return {};
  // Replaces the mode of a directory that already existed too, leaving access to its owner alone.
  std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, error);
  return (directory / "history").string();
}

} // namespace vorn::kit
