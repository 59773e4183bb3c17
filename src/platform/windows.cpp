// The platform calls on Windows (built with MinGW-w64).
//
// Two defaults of the C runtime would make vorn.exe differ from the Linux
// build, and both are turned off here: standard input and output start in
// text mode, which would drop carriage returns and stop at a byte 26 a second
// time and turn every CR LF the output stream writes into CR CR LF; and a new
// thread starts with the x87 unit rounding to double precision, where the
// float rules need the 80-bit extended precision the main thread has.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0602 // GetCurrentThreadStackLimits: Windows 8
#endif
#define _CRT_RAND_S // rand_s: the system's random numbers

#include "platform/platform.hpp"

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace vorn::platform {

namespace {

// The C runtime's reads and writes take a 32-bit count.
constexpr size_t kLargestTransfer = size_t(1) << 30;

// A call of the C runtime with a descriptor that is not open (standard input
// closed, say) fails with EBADF instead of ending the process.
void IgnoreInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {}

} // namespace

void PrepareHostProcess() {
  _set_invalid_parameter_handler(&IgnoreInvalidParameter);
  // A script path on a drive without a medium fails to open like any other
  // path instead of asking the user through a dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
}

int OpenForReading(const char* path) {
  return _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int OpenForReading(const std::filesystem::path& path) {
  return _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

void CloseFile(int fd) {
  _close(fd);
}

FileFacts Examine(int fd) {
  struct _stat64 info {};
  if (_fstat64(fd, &info) != 0) return {};
  if ((info.st_mode & _S_IFMT) == _S_IFDIR) return {FileKind::Directory};
  if ((info.st_mode & _S_IFMT) != _S_IFREG) return {FileKind::Other};
  return {FileKind::Regular, info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0};
}

ptrdiff_t ReadSome(int fd, char* into, size_t most) {
  return _read(fd, into, static_cast<unsigned>(most < kLargestTransfer ? most : kLargestTransfer));
}

// Straight to the handle, past the C runtime, so that no text mode of
// descriptor 1 (in a program that embeds vorn, say) translates anything.
bool WriteToStandardOutput(std::string_view bytes) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
  while (!bytes.empty()) {
    DWORD chunk =
        static_cast<DWORD>(bytes.size() < kLargestTransfer ? bytes.size() : kLargestTransfer);
    DWORD written = 0;
    if (!WriteFile(out, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

StackRange CurrentThreadStack() {
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return {static_cast<uintptr_t>(low), static_cast<size_t>(high - low)};
}

namespace {

// The floating-point settings of a thread: the x87 control word (precision
// and rounding of long double) and the SSE control register.
struct FloatSettings {
  unsigned short X87 = 0;
  unsigned Sse = 0;
};

FloatSettings CurrentFloatSettings() {
  FloatSettings settings;
#if defined(__x86_64__) || defined(__i386__)
  __asm__ volatile("fnstcw %0" : "=m"(settings.X87));
  settings.Sse = _mm_getcsr();
#endif
  return settings;
}

void ApplyFloatSettings([[maybe_unused]] const FloatSettings& settings) {
#if defined(__x86_64__) || defined(__i386__)
  __asm__ volatile("fldcw %0" : : "m"(settings.X87));
  _mm_setcsr(settings.Sse);
#endif
}

struct ThreadStart {
  void (*Entry)(void*);
  void* Argument;
  FloatSettings Float;
};

unsigned __stdcall StartThread(void* start) {
  auto* thread = static_cast<ThreadStart*>(start);
  ApplyFloatSettings(thread->Float);
  thread->Entry(thread->Argument);
  return 0;
}

} // namespace

bool RunOnThreadWithStack(size_t stackSize, void (*entry)(void*), void* argument) {
  if (stackSize > UINT_MAX) stackSize = UINT_MAX;
  ThreadStart start{entry, argument, CurrentFloatSettings()};
  // _beginthreadex, not CreateThread, so that the C runtime sets the thread up.
  uintptr_t thread = _beginthreadex(nullptr, static_cast<unsigned>(stackSize), &StartThread, &start,
                                    STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == 0) return false;
  HANDLE handle = reinterpret_cast<HANDLE>(thread);
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
  return true;
}

bool CanReserveAddressSpace(size_t bytes) {
  void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
  if (!memory) return false;
  VirtualFree(memory, 0, MEM_RELEASE);
  return true;
}

bool FillWithRandomBytes(void* into, size_t count) {
  auto* bytes = static_cast<unsigned char*>(into);
  while (count > 0) {
    unsigned int word = 0;
    if (rand_s(&word) != 0) return false;
    size_t step = count < sizeof word ? count : sizeof word;
    std::memcpy(bytes, &word, step);
    bytes += step;
    count -= step;
  }
  return true;
}

// Large pages on Windows need a privilege that a console program does not
// hold; ordinary pages it is.
void AdviseHugePages(void*, size_t) {}

} // namespace vorn::platform
