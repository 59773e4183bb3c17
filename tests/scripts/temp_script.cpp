/*
 * Creates a uniquely named file in the temporary directory, fills it, and removes it on
 * destruction; a failed write removes it at once and leaves the path empty.
 */
#include "temp_script.hpp"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace script_tests {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

} // namespace

TempScript::TempScript(std::string_view bytes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vorn-case-XXXXXX").string();
  // mkstemp replaces the X characters in place, so pattern holds the real name afterwards.
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return;
  bool written = WriteAll(fd, bytes);
  ::close(fd);
  if (written)
    FilePath = pattern;
  else
    std::remove(pattern.c_str());
}

TempScript::~TempScript() {
  if (!FilePath.empty()) std::remove(FilePath.c_str());
}

} // namespace script_tests
