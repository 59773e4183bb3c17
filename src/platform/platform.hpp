// The calls that differ between operating systems, in one place.
//
// Everything else in vorn is written against this interface; posix.cpp and
// windows.cpp each implement all of it, and the build compiles exactly one.
// The rules that make vorn behave the same everywhere are kept here too:
// script bytes are read unchanged (the loader applies the text-stream rules
// itself), output bytes are written unchanged (the output stream has already
// turned every line feed into CR LF), and a failed read or write is reported
// to the caller instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace vorn::platform {

// Sets up the vorn program's process before it reads or writes anything:
// standard input and output carry bytes unchanged, a reader of standard
// output that goes away does not end the process, and no error ends in a
// dialog or a signal instead of a failed call.
void PrepareHostProcess();

// Script input, through file descriptors of the C runtime. Every descriptor
// opened here is binary, so a read returns the bytes of the file.
inline constexpr int kStandardInput = 0;
// A descriptor for reading the file at `path`, or -1 when it cannot be opened.
// A path of bytes is taken as it is (on Windows, in the ANSI code page, as the
// command line gives it); a filesystem path holds wide text on Windows.
int OpenForReading(const char* path);
int OpenForReading(const std::filesystem::path& path);
void CloseFile(int fd);

enum class FileKind { Regular, Directory, Other, Unknown };
struct FileFacts {
  FileKind Kind = FileKind::Unknown;
  uint64_t Size = 0; // for a regular file
};
FileFacts Examine(int fd);

// Reads up to `most` bytes: the count read, 0 at the end of the input, or
// less than 0 after an error. An interrupted read is tried again.
ptrdiff_t ReadSome(int fd, char* into, size_t most);

// Writes all of `bytes` to standard output; false when they could not all be
// written (output closed, full, or its reader gone).
bool WriteToStandardOutput(std::string_view bytes);
// Whether standard output is a terminal (on Windows a console: the NUL
// device, which the C runtime also calls a terminal, is none).
bool StandardOutputIsTerminal();

// The stack of the calling thread: its lowest address and its size, or a
// size of 0 where the system cannot tell.
struct StackRange {
  uintptr_t Low = 0;
  size_t Size = 0;
};
StackRange CurrentThreadStack();

// Runs `entry(argument)` to its end on a new thread with a stack of
// `stackSize` bytes, reserved rather than committed where the system makes
// the difference, and waits for it. The thread computes with the same
// floating-point settings as the caller. False, without running anything,
// when no such thread could be made.
bool RunOnThreadWithStack(size_t stackSize, void (*entry)(void*), void* argument);

// A stack of its own for code that must go deeper than the stack it runs on
// allows: reserved whole when made, its pages used only as deep as the code
// goes, with a guard page below it. Code is called onto it in place, on the
// calling thread (no thread is made or waited for), and the caller goes on
// where it was when that code returns.
struct SideStack;
// A side stack of `size` bytes, or nullptr when none could be had.
SideStack* MakeSideStack(size_t size);
void FreeSideStack(SideStack* stack);
// Its usable bytes: the range where it is known before it runs, else a Low
// of 0 and its size (the range then shows from inside, see CallOnSideStack).
StackRange SideStackRange(const SideStack* stack);
// Calls `entry(argument)` with `stack` as its stack and returns when it
// returns; `entry` must not throw (nothing unwinds from one stack onto the
// other). A side stack runs one call at a time, and a call may call onto
// another side stack in turn. False, without calling, when the switch could
// not be made.
bool CallOnSideStack(SideStack* stack, void (*entry)(void*), void* argument);

// Whether `bytes` of address space could be had now: reserved for a moment
// and given back, nothing touched. Under a limit on the address space (a
// thread's stack counts whole against it) this tells what is left for data.
bool CanReserveAddressSpace(size_t bytes);

// Fills `into` with `count` bytes from the system's source of random
// numbers, fit for keys that must not be guessed; false when it failed.
bool FillWithRandomBytes(void* into, size_t count);

// Asks for huge pages for a large block of memory where the system offers
// them; only advice, which the system may ignore.
void AdviseHugePages(void* memory, size_t size);

} // namespace vorn::platform
