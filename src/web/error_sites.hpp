// Where in the script the error messages of a playground run come from, so
// that the page can mark those places in its editor and go to them from the
// output.
//
// It listens to the run's log, which learns an error's place only when the
// error happens: a run that meets no error costs nothing more.
#pragma once

#include "core/run_log.hpp"

#include <cstddef>
#include <string>

namespace vorn {

class TPageErrorSites {
public:
  // Listens to `log` from now on (the log's one listener).
  explicit TPageErrorSites(TVornRunLog& log);
  TPageErrorSites(const TPageErrorSites&) = delete;
  TPageErrorSites& operator=(const TPageErrorSites&) = delete;

  // The first kMostErrors errors in the order of their messages, a line
  // each: the byte offset of the place in the script, a tab and the message
  // line. The offset is empty for an error with no place in the script (a
  // stop, or code made while the script ran).
  const std::string& Lines() const { return lines_; }

  // Errors told at most: the page marks the distinct places among them,
  // and a loop that meets one error a million times needs only its first.
  static constexpr size_t kMostErrors = 1000;

private:
  static void Tell(void* context, const TVornErrorRecord& record);
  void Add(const TVornErrorRecord& record);

  std::string lines_;
  size_t told_ = 0;
};

} // namespace vorn
