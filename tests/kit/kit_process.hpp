// Starting the built vornkit and vorn from the tests.
#pragma once

#include "child_process.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit_tests {

using script_tests::ProcessResult;

inline constexpr std::chrono::seconds kTimeout{60};

// vornkit with these arguments and this standard input.
inline ProcessResult Vornkit(std::vector<std::string> arguments, std::string_view input = {}) {
  arguments.insert(arguments.begin(), VORNKIT);
  return script_tests::RunProcess(arguments, input, kTimeout);
}

inline ProcessResult Vorn(std::vector<std::string> arguments, std::string_view input = {}) {
  arguments.insert(arguments.begin(), VORN);
  return script_tests::RunProcess(arguments, input, kTimeout);
}

inline std::filesystem::path SourceDir() {
  return VORN_SOURCE_DIR;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path);

// A file of its own with these bytes, removed with the object.
class TTempFile {
public:
  explicit TTempFile(std::string_view bytes, std::string_view suffix = ".vorn");
  ~TTempFile();
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

} // namespace kit_tests
