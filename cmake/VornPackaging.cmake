# Binary packages: `cpack -G DEB` in a build directory makes vorn_<version>_<arch>.deb
# holding everything the install rules install, under /usr.
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "vorn developers")
set(CPACK_PACKAGE_CONTACT "vorn developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# One line of the Debian description per line here, each under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "vorn runs scripts written in a small, late-typed, postfix language:"
  "words work on an operand stack, code blocks are values, and named"
  "values live in one global table."
  "The package holds the vorn interpreter with its manual, guide and"
  "examples, and the library, header, CMake package and pkg-config module"
  "for embedding the interpreter in C++ programs.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "vorn developers")
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps (from dpkg-dev) finds the C and C++ runtime versions needed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/" "__pycache__")
include(CPack)
