// Starts a program with its standard output and standard error on a
// pseudo-terminal, so that the program sees a terminal, and reads what it
// writes there as it comes.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace terminal_tests {

class TerminalProgram {
public:
  // Starts `program` with `input` on its standard input (a pipe, closed after
  // the input). The terminal passes bytes through unchanged: it adds no
  // carriage returns of its own, so the test sees exactly what was written.
  TerminalProgram(const std::string& program, std::string_view input);
  TerminalProgram(const TerminalProgram&) = delete;
  TerminalProgram& operator=(const TerminalProgram&) = delete;
  // Kills the program if it still runs.
  ~TerminalProgram();

  // Why the program could not be started; empty when it runs.
  const std::string& StartError() const { return startError_; }

  // Reads until at least `count` bytes have come in all, the program has
  // closed the terminal, or `limit` has passed; returns everything read.
  std::string ReadAtLeast(size_t count, std::chrono::seconds limit);
  // Reads until the program has closed the terminal or `limit` has passed.
  std::string ReadToEnd(std::chrono::seconds limit);

  bool IsRunning();
  // Waits for the end of the program: its exit status, or -1 when a signal
  // ended it.
  int Wait();

private:
  bool ReadSome(int timeoutMs);

  int terminal_ = -1; // the controlling side of the pseudo-terminal
  pid_t pid_ = -1;
  int waitStatus_ = 0;
  bool ended_ = false;
  bool closed_ = false;
  std::string received_;
  std::string startError_;
};

} // namespace terminal_tests
