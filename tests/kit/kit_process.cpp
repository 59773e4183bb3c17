// Files for the tests.
#include "kit_process.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kit_tests {

// Files are read and written as raw bytes: ReadFile gives nullopt for a path it cannot open, and
// TTempFile keeps path_ empty if creating or writing its file failed.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TTempFile::TTempFile(std::string_view bytes, std::string_view suffix) {
  std::string name = (std::filesystem::temp_directory_path() / "vornkit-test-XXXXXX").string();
  name += suffix;
  // mkstemps needs the suffix's length to find the X's before it, and replaces them in name
  // itself.
  int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return;
  bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  if (written) path_ = name;
}

TTempFile::~TTempFile() {
  if (!path_.empty()) std::remove(path_.c_str());
}

} // namespace kit_tests
