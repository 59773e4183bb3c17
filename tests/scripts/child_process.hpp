// Runs a program with given standard input and collects what it writes, its
// exit status, and whether it had to be stopped.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace script_tests {

struct ProcessResult {
  std::string StartError; // why the program could not be started; empty when it ran
  std::string Stdout;
  std::string Stderr;
  int ExitStatus = -1; // 0 to 255 when the program exited
  int Signal = 0;      // the signal that ended it, if one did
  bool TimedOut = false;
};

// Starts argv[0] with the arguments, writes `input` to its standard input and
// closes it, and reads both output streams until the program ends. A program
// still running after `timeout` is killed, so a hang fails a case instead of
// blocking the whole suite.
ProcessResult RunProcess(const std::vector<std::string>& argv, std::string_view input,
                         std::chrono::milliseconds timeout);

} // namespace script_tests
