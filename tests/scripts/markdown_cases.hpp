// Examples in the documentation, checked like case files.
//
// A fenced block marked `vorn` is a script; the next fenced block marked
// `output` is exactly what it writes, one line feed after each line shown.
// `output status=N` gives an exit status other than 0. Every vorn block needs
// its output block, so no example goes unchecked by accident.
#pragma once

#include "case_file.hpp"

#include <string_view>

namespace script_tests {

CaseFile ParseMarkdownExamples(std::string_view text);

} // namespace script_tests
