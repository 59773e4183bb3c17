// The version of the library as built, which a host compares with the
// header it was compiled against.
#include "vorn/vorn.hpp"

namespace vorn {

Version LibraryVersion() noexcept {
  return Version{VORN_VERSION_MAJOR, VORN_VERSION_MINOR, VORN_VERSION_PATCH};
}

const char* LibraryVersionText() noexcept {
#define VORN_TEXT_OF(x) #x
#define VORN_VERSION_TEXT(a, b, c) VORN_TEXT_OF(a) "." VORN_TEXT_OF(b) "." VORN_TEXT_OF(c)
  return VORN_VERSION_TEXT(VORN_VERSION_MAJOR, VORN_VERSION_MINOR, VORN_VERSION_PATCH);
#undef VORN_VERSION_TEXT
#undef VORN_TEXT_OF
}

} // namespace vorn
