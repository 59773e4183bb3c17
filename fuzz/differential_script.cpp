// Writes the script that an input of differential_fuzz stands for, so that
// a finding can be read, run with vorn, and turned into a script input (a
// 0 byte, then the script) that libFuzzer's -minimize_crash can shrink.
//
// Usage: differential_script INPUT > SCRIPT
#include "script_generator.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s INPUT > SCRIPT\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string script;
  if (!input.empty() && input[0] == '\0') {
    script = input.substr(1);
  } else {
    vorn::differential::TChoices choices(reinterpret_cast<const uint8_t*>(input.data()),
                                         input.size());
    script = vorn::differential::GenerateScript(choices);
  }
  std::fwrite(script.data(), 1, script.size(), stdout);
  return 0;
}
