// Reading a script into one text.
//
// Input is read as a text stream: carriage returns are dropped and a byte 26
// ends it. A read error ends the input too; what was read so far is kept.
#pragma once

#include "core/text.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace vorn {

// Reads everything from an open file descriptor.
TVornText ReadScript(int fd);
// Opens and reads a script file; nothing when it cannot be opened as a file
// (a directory cannot).
std::optional<TVornText> LoadScriptFile(const char* path);
// The same for a path of the embedding API, which on Windows holds wide text.
std::optional<TVornText> LoadScriptFile(const std::filesystem::path& path);
// Applies the text-stream rules to bytes already in memory.
TVornText ScriptFromBytes(std::string_view bytes);

} // namespace vorn
