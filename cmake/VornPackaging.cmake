# Binary packages. In a build configured with the prefix /usr,
#   cpack -G DEB
# makes three Debian packages out of the install components
# (cmake/VornInstall.cmake):
#   vorn         interpreter: the programs, manuals, guide, examples, editor
#                files
#   libvorn0     library: the shared library, named after its soname
#                (libvorn.so.0, VORN_ABI_VERSION), for the programs that
#                load it
#   libvorn-dev  development: header, static library, the link to the shared
#                one, CMake package, pkg-config module; it depends on libvorn0
#                of the same version
# A build without the shared library (VORN_SHARED_LIBRARY=OFF) makes vorn and
# libvorn-dev only. cmake/VornDebianFinish.cmake then gives them what Debian
# expects of every package and a plain installation does without.
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The vorn authors")
set(VORN_PACKAGE_MAINTAINER "The vorn authors <maintainers@vorn.invalid>")
set(CPACK_PACKAGE_CONTACT "${VORN_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL interpreter development)
if(TARGET vorn_shared)
  list(APPEND CPACK_COMPONENTS_ALL library)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORN_PACKAGE_MAINTAINER}")
# dpkg-shlibdeps (from dpkg-dev) finds the shared libraries a package's
# programs use, and the versions of their packages. The library package
# gets its own from cmake/VornDebianFinish.cmake: CPack, finding a shared
# library, would call ldconfig from maintainer scripts, where Debian
# uses a trigger.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS OFF)

set(CPACK_DEBIAN_INTERPRETER_PACKAGE_NAME vorn)
set(CPACK_DEBIAN_INTERPRETER_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libvorn${VORN_ABI_VERSION})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvorn-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)

# Each package's description starts with its own synopsis, the first line
# below; an empty summary keeps CPack from putting the project's in front of
# them. One line of the Debian description per line, each under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
string(JOIN "\n" vorn_package_about
  "vorn runs scripts written in a small, late-typed, postfix language:"
  "words work on an operand stack, code blocks are values, and named"
  "values live in one global table."
  "")
string(JOIN "\n" CPACK_DEBIAN_INTERPRETER_DESCRIPTION
  "interpreter for the vorn stack-based scripting language"
  "${vorn_package_about}"
  "This package holds the vorn program with its manual, guide and"
  "examples, and syntax files for Vim and TextMate.")
string(JOIN "\n" CPACK_DEBIAN_LIBRARY_DESCRIPTION
  "library that runs vorn scripts in C++ programs"
  "${vorn_package_about}"
  "This package holds the shared library, which programs that embed the"
  "vorn interpreter load when they start.")
string(JOIN "\n" CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "development files for embedding the vorn interpreter in C++"
  "${vorn_package_about}"
  "This package holds the header, the static library, the link to the"
  "shared library, the CMake package and the pkg-config module for C++"
  "programs that run vorn scripts. An example program comes with the vorn"
  "package.")

# Debian's own files: copyright and changelog. They go into the packages only
# (EXCLUDE_FROM_ALL keeps them out of a plain installation), each to the
# documentation directory of its package. The lintian overrides, and for
# the library its shlibs and symbols files and ldconfig trigger, are written
# when the packages are made (cmake/VornDebianFinish.cmake).
set(vorn_debian_dir ${PROJECT_SOURCE_DIR}/packaging/debian)
set(CPACK_VORN_PACKAGES)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  list(APPEND CPACK_VORN_PACKAGES "${component}=${package}")
  install(FILES ${vorn_debian_dir}/copyright ${vorn_debian_dir}/changelog
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
set(CPACK_VORN_CONTROL_DIR ${PROJECT_BINARY_DIR}/debian-control)
if(TARGET vorn_shared)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
    ${CPACK_VORN_CONTROL_DIR}/library/shlibs ${CPACK_VORN_CONTROL_DIR}/library/symbols
    ${CPACK_VORN_CONTROL_DIR}/library/triggers)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

# Read by cmake/VornDebianFinish.cmake when cpack runs.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/VornDebianFinish.cmake)
set(CPACK_VORN_DEBIAN_CHANGELOG ${vorn_debian_dir}/changelog)
set(CPACK_VORN_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(CPACK_VORN_LIBRARY_ARCHITECTURE "${CMAKE_LIBRARY_ARCHITECTURE}")
set(CPACK_VORN_STRIP "${CMAKE_STRIP}")
set(CPACK_VORN_READELF "${CMAKE_READELF}")

set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/" "__pycache__")
include(CPack)
