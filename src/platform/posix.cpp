// The platform calls on POSIX systems (Linux, and others through the same
// portable calls). What only Linux offers is asked for where it exists and
// done without elsewhere.
#include "platform/platform.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<sys/random.h>)
#include <sys/random.h> // getentropy, where unistd.h does not declare it
#endif
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace vorn::platform {

void PrepareHostProcess() {
  // A reader that goes away must not end the script; failed writes are
  // simply dropped by the output stream.
  std::signal(SIGPIPE, SIG_IGN);
#ifdef M_ARENA_MAX
  // The script runs on a second thread (for its large stack) while this one
  // waits: one malloc arena serves both, and that thread does not map an
  // arena of its own at start-up.
  mallopt(M_ARENA_MAX, 1);
#endif
}

int OpenForReading(const char* path) {
  return ::open(path, O_RDONLY | O_CLOEXEC);
}

int OpenForReading(const std::filesystem::path& path) {
  return OpenForReading(path.c_str());
}

void CloseFile(int fd) {
  ::close(fd);
}

FileFacts Examine(int fd) {
  struct stat info; // filled by fstat, read only when it succeeds
  if (::fstat(fd, &info) != 0) return {};
  if (S_ISDIR(info.st_mode)) return {FileKind::Directory};
  if (!S_ISREG(info.st_mode)) return {FileKind::Other};
  return {FileKind::Regular, info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0};
}

ptrdiff_t ReadSome(int fd, char* into, size_t most) {
  for (;;) {
    ssize_t got = ::read(fd, into, most);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

bool WriteToStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool StandardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

StackRange CurrentThreadStack() {
  StackRange range;
#ifdef __linux__
  // No portable call tells a thread's stack; elsewhere the size stays 0 and
  // the nesting bound alone limits the depth.
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) != 0) return range;
  void* low = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
    range.Low = reinterpret_cast<uintptr_t>(low);
    range.Size = size;
  }
  pthread_attr_destroy(&attributes);
#endif
  return range;
}

namespace {

struct ThreadStart {
  void (*Entry)(void*);
  void* Argument;
};

void* StartThread(void* start) {
  auto* thread = static_cast<ThreadStart*>(start);
  thread->Entry(thread->Argument);
  return nullptr;
}

} // namespace

bool RunOnThreadWithStack(size_t stackSize, void (*entry)(void*), void* argument) {
  ThreadStart start{entry, argument};
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  bool started = pthread_attr_setstacksize(&attributes, stackSize) == 0 &&
                 pthread_create(&thread, &attributes, &StartThread, &start) == 0;
  pthread_attr_destroy(&attributes);
  if (started) pthread_join(thread, nullptr);
  return started;
}

bool CanReserveAddressSpace(size_t bytes) {
  void* memory =
      ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) return false;
  ::munmap(memory, bytes);
  return true;
}

bool FillWithRandomBytes(void* into, size_t count) {
  auto* bytes = static_cast<unsigned char*>(into);
  while (count > 0) {
    size_t step = count < 256 ? count : 256; // the most one call may ask for
    if (::getentropy(bytes, step) != 0) return false;
    bytes += step;
    count -= step;
  }
  return true;
}

void AdviseHugePages([[maybe_unused]] void* memory, [[maybe_unused]] size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
  uintptr_t begin = (reinterpret_cast<uintptr_t>(memory) + kHugePage - 1) & ~(kHugePage - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + size) & ~(kHugePage - 1);
  // Only advice: where the kernel declines, the pages are ordinary ones.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

} // namespace vorn::platform
