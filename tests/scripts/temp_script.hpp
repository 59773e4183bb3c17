// A script written to a file of its own for the duration of one case.
#pragma once

#include <string>
#include <string_view>

namespace script_tests {

class TempScript {
public:
  // Writes the bytes exactly; Path() is empty when the file could not be made.
  explicit TempScript(std::string_view bytes);
  TempScript(const TempScript&) = delete;
  TempScript& operator=(const TempScript&) = delete;
  ~TempScript();

  const std::string& Path() const { return FilePath; }

private:
  std::string FilePath;
};

} // namespace script_tests
