/*
 * Starts a program with its input on a pipe and both output streams on a pseudo-terminal, then
 * gathers what it writes. The constructor sets up terminal, pipe and process in that order, and a
 * failure leaves its reason in startError_. Reads add to one buffer that is returned whole each
 * time, while ended_ records that the process has been waited for, so that it is neither waited
 * for nor killed again.
 */
#include "terminal_program.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace terminal_tests {
namespace {

using Clock = std::chrono::steady_clock;

std::string ErrnoText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Opens a pseudo-terminal whose output processing is off; returns the
// controlling side and sets `device` to the side the program gets.
int OpenTerminal(int& device, std::string& error) {
  int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0) {
    error = ErrnoText("posix_openpt");
    return -1;
  }
  ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
  const char* name = nullptr;
  if (::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0 ||
      (name = ::ptsname(terminal)) == nullptr) {
    error = ErrnoText("pseudo-terminal set-up");
    ::close(terminal);
    return -1;
  }
  // O_NOCTTY keeps this terminal from becoming the test process's own controlling terminal.
  device = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios settings{};
  if (device < 0 || ::tcgetattr(device, &settings) != 0) {
    error = ErrnoText(name);
    if (device >= 0) ::close(device);
    ::close(terminal);
    return -1;
  }
  // With output processing on, the terminal could itself put a carriage return before each line
  // feed, and the program's CR LF would arrive as CR CR LF.
  settings.c_oflag &= ~tcflag_t(OPOST);
  ::tcsetattr(device, TCSANOW, &settings);
  return terminal;
}

// A pipe holding all of `input`, closed for writing; returns its read end.
int InputPipe(std::string_view input, std::string& error) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    error = ErrnoText("pipe2");
    return -1;
  }
  while (!input.empty()) {
    ssize_t written = ::write(ends[1], input.data(), input.size());
    if (written <= 0) {
      error = ErrnoText("writing the input");
      ::close(ends[0]);
      ::close(ends[1]);
      return -1;
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    input.remove_prefix(static_cast<size_t>(written));
  }
  ::close(ends[1]);
  return ends[0];
}

pid_t Spawn(const std::string& program, int input, int device, std::string& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, device, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, device, STDERR_FILENO);
  std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  int result = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    // posix_spawn returns its error code instead of setting errno, which is where ErrnoText looks.
    errno = result;
    error = ErrnoText("posix_spawn");
    return -1;
  }
  return pid;
}

} // namespace

TerminalProgram::TerminalProgram(const std::string& program, std::string_view input) {
  int device = -1;
  terminal_ = OpenTerminal(device, startError_);
  if (terminal_ < 0) return;
  int inputEnd = InputPipe(input, startError_);
  if (inputEnd >= 0) pid_ = Spawn(program, inputEnd, device, startError_);
  // Only the program keeps the terminal's other side open, so its end shows
  // as the end of the terminal here.
  ::close(device);
  if (inputEnd >= 0) ::close(inputEnd);
}

TerminalProgram::~TerminalProgram() {
  // The process must be reaped after the kill, or it would stay behind as a zombie.
  if (pid_ > 0 && !ended_) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  if (terminal_ >= 0) ::close(terminal_);
}

bool TerminalProgram::ReadSome(int timeoutMs) {
  pollfd watched{terminal_, POLLIN, 0};
  int ready = ::poll(&watched, 1, timeoutMs);
  // True means that reading may go on: a timeout or an interrupted poll is no end, and the caller
  // checks its deadline again.
  if (ready <= 0) return ready == 0 || errno == EINTR;
  char buffer[4096];
  ssize_t count = ::read(terminal_, buffer, sizeof buffer);
  if (count > 0) {
    received_.append(buffer, static_cast<size_t>(count));
    return true;
  }
  if (count < 0 && errno == EINTR) return true;
  closed_ = true; // EIO: no process holds the other side any more
  return false;
}

std::string TerminalProgram::ReadAtLeast(size_t count, std::chrono::seconds limit) {
  auto deadline = Clock::now() + limit;
  // The result can be longer than count, since a read takes whatever is there, and shorter when
  // the terminal closes or the limit passes first. Bytes from earlier calls count too.
  while (terminal_ >= 0 && !closed_ && received_.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) break;
  }
  return received_;
}

std::string TerminalProgram::ReadToEnd(std::chrono::seconds limit) {
  // npos is the largest size_t, a length the buffer never reaches, so only the terminal's end, a
  // failed read or the limit stops the reading.
  return ReadAtLeast(std::string::npos, limit);
}

bool TerminalProgram::IsRunning() {
  if (pid_ <= 0 || ended_) return false;
  pid_t result = ::waitpid(pid_, &waitStatus_, WNOHANG);
  // This call has reaped the process and stored its status, which a later Wait returns without
  // waiting again.
  if (result == pid_) ended_ = true;
  return result == 0;
}

int TerminalProgram::Wait() {
  if (pid_ <= 0) return -1;
  while (!ended_) {
    if (::waitpid(pid_, &waitStatus_, 0) == pid_ || errno != EINTR) ended_ = true;
  }
  // An end by a signal gives -1, which no exit status can equal, as those run from 0 to 255.
  return WIFEXITED(waitStatus_) ? WEXITSTATUS(waitStatus_) : -1;
}

} // namespace terminal_tests
