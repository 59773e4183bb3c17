#include "child_process.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace script_tests {
namespace {

using Clock = std::chrono::steady_clock;

// Owns one end of a pipe.
class FileDescriptor {
public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : Fd(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : Fd(other.Fd) { other.Fd = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Close();
      Fd = other.Fd;
      other.Fd = -1;
    }
    return *this;
  }
  ~FileDescriptor() { Close(); }

  int Get() const { return Fd; }
  bool IsOpen() const { return Fd >= 0; }
  void Close() {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
  }

private:
  int Fd = -1;
};

struct Pipe {
  FileDescriptor Read;
  FileDescriptor Write;
};

// Close-on-exec, so the child keeps only the ends that are moved to 0, 1 and
// 2. (Set after the pipe is made, with calls every POSIX system has: the
// runner starts one child at a time.)
bool MakePipe(Pipe& pipe) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  pipe.Read = FileDescriptor(fds[0]);
  pipe.Write = FileDescriptor(fds[1]);
  return ::fcntl(fds[0], F_SETFD, FD_CLOEXEC) == 0 && ::fcntl(fds[1], F_SETFD, FD_CLOEXEC) == 0;
}

std::string ErrnoText(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// Returns the child's pid, or -1 with `error` set.
pid_t Spawn(const std::vector<std::string>& argv, Pipe& in, Pipe& out, Pipe& err,
            std::string& error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.Read.Get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.Write.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.Write.Get(), STDERR_FILENO);

  // The runner ignores SIGPIPE; the child starts with the usual default.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  int result = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    error = ErrnoText("posix_spawn", result);
    return -1;
  }
  return pid;
}

// Moves bytes between the runner and the child until both output pipes are
// closed or the deadline passes.
class PipePump {
public:
  PipePump(FileDescriptor input, std::string_view pending, FileDescriptor out, FileDescriptor err)
      : Input(std::move(input)), Pending(pending), Out(std::move(out)), Err(std::move(err)) {
    if (Pending.empty())
      Input.Close();
    else
      ::fcntl(Input.Get(), F_SETFL, O_NONBLOCK);
  }

  // Returns false when the deadline passed first.
  bool Run(Clock::time_point deadline, ProcessResult& result) {
    while (Out.IsOpen() || Err.IsOpen()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      PollOnce(static_cast<int>(left.count()), result);
    }
    return true;
  }

private:
  FileDescriptor Input;
  std::string_view Pending;
  FileDescriptor Out;
  FileDescriptor Err;

  void PollOnce(int timeoutMs, ProcessResult& result) {
    pollfd fds[3] = {{Input.Get(), POLLOUT, 0}, {Out.Get(), POLLIN, 0}, {Err.Get(), POLLIN, 0}};
    if (::poll(fds, 3, timeoutMs) < 0) return; // EINTR: the loop tries again
    if (fds[0].revents != 0) WriteInput();
    if (fds[1].revents != 0) ReadInto(Out, result.Stdout);
    if (fds[2].revents != 0) ReadInto(Err, result.Stderr);
  }

  // A child that ends without reading all of its input is no fault of the
  // runner: the rest is dropped.
  void WriteInput() {
    ssize_t written = ::write(Input.Get(), Pending.data(), Pending.size());
    if (written < 0 && errno != EAGAIN && errno != EINTR) Input.Close();
    if (written > 0) Pending.remove_prefix(static_cast<size_t>(written));
    if (Pending.empty()) Input.Close();
  }

  static void ReadInto(FileDescriptor& from, std::string& to) {
    char buffer[65536];
    ssize_t count = ::read(from.Get(), buffer, sizeof buffer);
    if (count > 0)
      to.append(buffer, static_cast<size_t>(count));
    else if (count == 0 || (errno != EAGAIN && errno != EINTR))
      from.Close();
  }
};

void RecordEnd(int waitStatus, ProcessResult& result) {
  if (WIFEXITED(waitStatus))
    result.ExitStatus = WEXITSTATUS(waitStatus);
  else if (WIFSIGNALED(waitStatus))
    result.Signal = WTERMSIG(waitStatus);
}

} // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, std::string_view input,
                         std::chrono::milliseconds timeout) {
  ProcessResult result;
  Pipe in, out, err;
  if (!MakePipe(in) || !MakePipe(out) || !MakePipe(err)) {
    result.StartError = ErrnoText("pipe", errno);
    return result;
  }
  pid_t pid = Spawn(argv, in, out, err, result.StartError);
  if (pid < 0) return result;
  // Only the child keeps these ends; holding them here would keep the pipes open.
  in.Read.Close();
  out.Write.Close();
  err.Write.Close();

  PipePump pump(std::move(in.Write), input, std::move(out.Read), std::move(err.Read));
  if (!pump.Run(Clock::now() + timeout, result)) {
    result.TimedOut = true;
    ::kill(pid, SIGKILL);
  }
  int waitStatus = 0;
  while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  RecordEnd(waitStatus, result);
  return result;
}

} // namespace script_tests
