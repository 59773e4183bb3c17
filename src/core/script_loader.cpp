// Script input in large chunks, with the text-stream rules applied on the way.
#include "core/script_loader.hpp"

#include "platform/platform.hpp"

#include <cstring>
#include <memory>
#include <string>

namespace vorn {

namespace {

constexpr size_t kChunkSize = 1 << 20;
constexpr char kEndOfInput = 26;

// The length of the leading bytes that the text-stream rules keep as they are.
size_t PlainRun(std::string_view bytes) {
  const char* carriageReturn =
      static_cast<const char*>(std::memchr(bytes.data(), '\r', bytes.size()));
  size_t limit = carriageReturn ? size_t(carriageReturn - bytes.data()) : bytes.size();
  const char* end = static_cast<const char*>(std::memchr(bytes.data(), kEndOfInput, limit));
  return end ? size_t(end - bytes.data()) : limit;
}

// Hands each run of bytes that the text-stream rules keep to `keep`, in
// order; false once a byte 26 ends the input.
template <typename Keep> bool KeptRuns(std::string_view bytes, Keep keep) {
  while (!bytes.empty()) {
    size_t run = PlainRun(bytes);
    keep(bytes.substr(0, run));
    if (run == bytes.size()) return true;
    if (bytes[run] == kEndOfInput) return false;
    bytes.remove_prefix(run + 1);
  }
  return true;
}

// Appends `bytes` without carriage returns; false once a byte 26 is met.
bool AppendTextStream(TVornText& script, std::string_view bytes) {
  return KeptRuns(bytes, [&](std::string_view run) { script.AppendInPlace(run); });
}

// Applies the text-stream rules to `size` bytes at `bytes` in place; returns
// how many stay. `ended` is set once a byte 26 is met.
size_t CompactTextStream(char* bytes, size_t size, bool& ended) {
  size_t kept = 0;
  ended = !KeptRuns(std::string_view(bytes, size), [&](std::string_view run) {
    if (run.data() != bytes + kept) std::memmove(bytes + kept, run.data(), run.size());
    kept += run.size();
  });
  return kept;
}

// Reads a file of known size straight into the script's own bytes, saving a
// copy of every byte. False when reading must go on by chunks (the file has
// grown since it was measured); true when the whole input is read.
bool ReadInPlace(int fd, TVornText& script) {
  for (;;) {
    size_t room = 0;
    char* spare = script.SpareBytes(room);
    if (room == 0) return false;
    ptrdiff_t got = platform::ReadSome(fd, spare, room);
    if (got <= 0) return true;
    bool ended = false;
    script.CommitSpare(CompactTextStream(spare, size_t(got), ended));
    if (ended) return true;
  }
}

} // namespace

TVornText ReadScript(int fd) {
  TVornText script;
  platform::FileFacts facts = platform::Examine(fd);
  if (facts.Kind == platform::FileKind::Regular && facts.Size > 0) {
    // One byte more than the file holds, so that the read meeting its end
    // still has room and the chunked reading below is not needed. A byte 26
    // may end a large file early, so its first chunk is read before room is
    // made for all of it.
    const size_t whole = static_cast<size_t>(facts.Size) + 1;
    script = TVornText::WithCapacity(whole < kChunkSize ? whole : kChunkSize);
    if (ReadInPlace(fd, script)) return script;
    if (whole > script.size() + 1) {
      TVornText grown = TVornText::WithCapacity(whole);
      grown.AppendInPlace(script.View());
      script = std::move(grown);
      if (ReadInPlace(fd, script)) return script;
    }
  }
  // Left uninitialised: its pages are only touched as far as reads fill them,
  // which keeps the start-up of a small script cheap.
  std::unique_ptr<char[]> chunk(new char[kChunkSize]);
  for (;;) {
    ptrdiff_t got = platform::ReadSome(fd, chunk.get(), kChunkSize);
    if (got <= 0) break;
    if (!AppendTextStream(script, std::string_view(chunk.get(), size_t(got)))) break;
  }
  return script;
}

namespace {

// Reads the script file open as `fd` (-1 when it could not be opened) and
// closes it.
std::optional<TVornText> LoadOpenedFile(int fd) {
  if (fd < 0) return std::nullopt;
  platform::FileKind kind = platform::Examine(fd).Kind;
  if (kind == platform::FileKind::Unknown || kind == platform::FileKind::Directory) {
    platform::CloseFile(fd);
    return std::nullopt;
  }
  // Closed however reading ends, running out of memory included.
  struct Closer {
    int Fd;
    ~Closer() { platform::CloseFile(Fd); }
  } closer{fd};
  return ReadScript(fd);
}

} // namespace

std::optional<TVornText> LoadScriptFile(const char* path) {
  return LoadOpenedFile(platform::OpenForReading(path));
}

std::optional<TVornText> LoadScriptFile(const std::filesystem::path& path) {
  return LoadOpenedFile(platform::OpenForReading(path));
}

TVornText ScriptFromBytes(std::string_view bytes) {
  TVornText script;
  AppendTextStream(script, bytes);
  return script;
}

} // namespace vorn
