# Binary packages. In a build configured with the prefix /usr,
#   cpack -G DEB
# makes two Debian packages out of the install components
# (cmake/VornInstall.cmake):
#   vorn         interpreter: the program, manual, guide, examples, editor files
#   libvorn-dev  development: header, static library, CMake package,
#                pkg-config module; it depends on vorn of the same version
# cmake/VornDebianFinish.cmake then gives them what Debian expects of every
# package and a plain installation does without.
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
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS interpreter)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORN_PACKAGE_MAINTAINER}")
# dpkg-shlibdeps (from dpkg-dev) finds the shared libraries a package's
# programs use, and the versions of their packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_INTERPRETER_PACKAGE_NAME vorn)
set(CPACK_DEBIAN_INTERPRETER_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvorn-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)

# Each package's description starts with its own synopsis, the first line
# below; an empty summary keeps CPack from putting the project's in front of
# both. One line of the Debian description per line, each under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
string(JOIN "\n" CPACK_DEBIAN_INTERPRETER_DESCRIPTION
  "interpreter for the vorn stack-based scripting language"
  "vorn runs scripts written in a small, late-typed, postfix language:"
  "words work on an operand stack, code blocks are values, and named"
  "values live in one global table."
  ""
  "This package holds the vorn program with its manual, guide and"
  "examples, and syntax files for Vim and TextMate.")
string(JOIN "\n" CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "development files for embedding the vorn interpreter in C++"
  "vorn runs scripts written in a small, late-typed, postfix language:"
  "words work on an operand stack, code blocks are values, and named"
  "values live in one global table."
  ""
  "This package holds the header, the static library, the CMake package"
  "and the pkg-config module for C++ programs that run vorn scripts."
  "An example program comes with the vorn package.")

# Debian's own files: copyright, changelog and lintian overrides. They go
# into the packages only (EXCLUDE_FROM_ALL keeps them out of a plain
# installation), each to the documentation directory of its package.
set(vorn_debian_dir ${PROJECT_SOURCE_DIR}/packaging/debian)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${vorn_debian_dir}/copyright ${vorn_debian_dir}/changelog
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
# The override for a statically linked program applies only when it is one;
# lintian reports an override that matches nothing.
set(vorn_overrides ${PROJECT_BINARY_DIR}/debian/vorn.lintian-overrides)
get_target_property(vorn_link_options vorn LINK_OPTIONS)
set(vorn_override_parts ${vorn_debian_dir}/vorn.lintian-overrides)
if("-static" IN_LIST vorn_link_options)
  list(APPEND vorn_override_parts ${vorn_debian_dir}/vorn.static.lintian-overrides)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vorn_override_parts})
set(vorn_override_text)
foreach(part IN LISTS vorn_override_parts)
  file(READ ${part} text)
  string(APPEND vorn_override_text "${text}")
endforeach()
file(CONFIGURE OUTPUT ${vorn_overrides} CONTENT "${vorn_override_text}" @ONLY)
install(FILES ${vorn_overrides} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
  RENAME vorn COMPONENT interpreter EXCLUDE_FROM_ALL)

# Read by cmake/VornDebianFinish.cmake when cpack runs.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/VornDebianFinish.cmake)
set(CPACK_VORN_DEBIAN_CHANGELOG ${vorn_debian_dir}/changelog)
set(CPACK_VORN_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(CPACK_VORN_LIBRARY_ARCHITECTURE "${CMAKE_LIBRARY_ARCHITECTURE}")
set(CPACK_VORN_STRIP "${CMAKE_STRIP}")

set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/" "__pycache__")
include(CPack)
