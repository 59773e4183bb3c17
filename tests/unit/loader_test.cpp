// Script loading: the text-stream rules (carriage returns dropped, byte 26
// ends the input), files that cannot be read as scripts, and input that
// arrives through a pipe in many pieces.
#include "core/script_loader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vorn {
namespace {

using namespace std::string_literals;

constexpr char kCtrlZ = 26;

std::string Str(const TVornText& text) {
  return std::string(text.View());
}

// Only the size and a comparison, so that failures on megabytes stay short.
void ExpectSameBytes(const std::string& got, const std::string& want) {
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << "contents differ";
}

// What a script file holds, and what the loader must make of it.
struct LoadCase {
  std::string Name;
  std::string Bytes;
  std::string Script;
};

std::string WithoutCarriageReturns(std::string bytes) {
  std::erase(bytes, '\r');
  return bytes;
}

// Megabytes with carriage returns everywhere, also at the edges of the
// loader's read chunks.
std::string LargeInput() {
  std::string bytes;
  while (bytes.size() < 3 * (size_t(1) << 20) + 777)
    bytes += "\"line\" println\r\n{ 1 2 + }\r\r\n";
  return bytes;
}

std::vector<LoadCase> LoadCases() {
  std::string large = LargeInput();
  std::string largeStopped = large;
  largeStopped.insert(size_t(3) << 19, 1, kCtrlZ);
  return {
      {"Plain", "1 2 + println\n", "1 2 + println\n"},
      {"Empty", "", ""},
      {"CrLfLines", "\"a\r\nb\" println\r\n", "\"a\nb\" println\n"},
      {"LoneCarriageReturns", "\r\ra\rb\r", "ab"},
      {"CtrlZEnds", "ab"s + kCtrlZ + "cd", "ab"},
      {"CtrlZFirst", std::string(1, kCtrlZ) + "cd", ""},
      {"CtrlZAfterCarriageReturn", "a\r"s + kCtrlZ + "\rb", "a"},
      {"ZeroBytesKept", "a\0b"s, "a\0b"s},
      {"HighBytesKept", "\x7f\x80\xff", "\x7f\x80\xff"},
      {"Large", large, WithoutCarriageReturns(large)},
      {"LargeStoppedByCtrlZ", largeStopped,
       WithoutCarriageReturns(largeStopped.substr(0, size_t(3) << 19))},
  };
}

TEST(ScriptFromBytes, AppliesTextStreamRules) {
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.Name);
    ExpectSameBytes(Str(ScriptFromBytes(c.Bytes)), c.Script);
  }
}

class ScriptFile : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("vorn_loader_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(ScriptFile, ReadsWholeFilesWithTheSameRules) {
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.Name);
    std::filesystem::path path = Write(c.Name + ".vorn", c.Bytes);
    std::optional<TVornText> script = LoadScriptFile(path.c_str());
    ASSERT_TRUE(script.has_value());
    ExpectSameBytes(Str(*script), c.Script);
  }
}

TEST_F(ScriptFile, NothingForWhatCannotBeRead) {
  std::filesystem::create_directories(dir_ / "folder.vorn");
  for (const std::filesystem::path& path :
       {dir_ / "missing.vorn", dir_ / "folder.vorn", dir_ / "no" / "such" / "dir.vorn"}) {
    SCOPED_TRACE(path.string());
    EXPECT_FALSE(LoadScriptFile(path.c_str()).has_value());
  }
}

// Writes `bytes` into a pipe from another thread, in uneven pieces, while the
// loader reads the other end.
std::string ReadThroughPipe(const std::string& bytes) {
  int ends[2];
  if (::pipe(ends) != 0) {
    ADD_FAILURE() << "pipe: " << errno;
    return {};
  }
  std::thread writer([&bytes, out = ends[1]] {
    size_t done = 0, piece = 1;
    while (done < bytes.size()) {
      size_t size = std::min(piece, bytes.size() - done);
      ssize_t written = ::write(out, bytes.data() + done, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      done += size_t(written);
      piece = piece * 3 % 200003 + 1;
    }
    ::close(out);
  });
  TVornText script = ReadScript(ends[0]);
  // The loader stops at a byte 26; drain what follows so that the writer
  // does not wait for a reader that has gone.
  std::vector<char> rest(1 << 16);
  while (::read(ends[0], rest.data(), rest.size()) > 0) {
  }
  writer.join();
  ::close(ends[0]);
  return Str(script);
}

TEST(ReadScript, PipeInputArrivesWhole) {
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.Name);
    ExpectSameBytes(ReadThroughPipe(c.Bytes), c.Script);
  }
}

} // namespace
} // namespace vorn
