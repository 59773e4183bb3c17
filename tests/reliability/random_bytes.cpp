// Writes pseudo-random bytes for the input checks, the same on every platform:
// std::mt19937's sequence is fixed by the standard, unlike rand() or awk.
//
// Usage: vorn_random_bytes SEED COUNT [--text]
//   --text  replace the bytes that end a script early (0 and 26) by others,
//           so that vorn reads all COUNT bytes
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--text") != 0)) {
    std::fprintf(stderr, "usage: %s SEED COUNT [--text]\n", argv[0]);
    return 2;
  }
  std::mt19937 generator(
      static_cast<std::mt19937::result_type>(std::strtoul(argv[1], nullptr, 10)));
  size_t count = std::strtoull(argv[2], nullptr, 10);
  bool text = argc == 4;
  std::vector<unsigned char> chunk;
  while (count > 0) {
    size_t size = count < 65536 ? count : 65536;
    chunk.resize(size);
    for (unsigned char& byte : chunk) {
      byte = static_cast<unsigned char>(generator() >> 24);
      if (text && (byte == 0 || byte == 26)) byte = static_cast<unsigned char>(byte + 1);
    }
    if (std::fwrite(chunk.data(), 1, size, stdout) != size) return 1;
    count -= size;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
