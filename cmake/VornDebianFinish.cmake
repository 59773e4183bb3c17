# Run by cpack after it has installed the files of the packages into its
# staging directory and before it packs them (CPACK_PRE_BUILD_SCRIPTS): the
# finishing touches Debian expects of every binary package, as its own
# packaging tools would give them. A plain installation goes without them.
# The settings come from cmake/VornPackaging.cmake.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# Libraries, with the CMake and pkg-config files beside them, belong in the
# multiarch directory, and GNUInstallDirs chooses it for the prefix /usr only.
set(multiarch_libdir "lib/${CPACK_VORN_LIBRARY_ARCHITECTURE}")
if(CPACK_VORN_LIBRARY_ARCHITECTURE AND NOT CPACK_VORN_LIBDIR STREQUAL multiarch_libdir)
  message(FATAL_ERROR "Debian packages keep libraries in /usr/${multiarch_libdir}, but this "
    "build installs them to ${CPACK_VORN_LIBDIR}: configure it with "
    "-DCMAKE_INSTALL_PREFIX=/usr to make the packages.")
endif()

# The changelog must tell of the version being packaged.
file(STRINGS "${CPACK_VORN_DEBIAN_CHANGELOG}" latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^[^ ]+ \\(([^)]+)\\)" OR NOT CMAKE_MATCH_1 STREQUAL CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR "The latest entry of ${CPACK_VORN_DEBIAN_CHANGELOG} is not for version "
    "${CPACK_PACKAGE_VERSION}: add one that says what changed.")
endif()

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")

# Manual pages and changelogs compressed, without the file name and time
# that would make every build differ.
find_program(gzip gzip REQUIRED)
foreach(file IN LISTS staged)
  if(file MATCHES "/usr/share/man/.*\\.[0-9]$" OR file MATCHES "/usr/share/doc/[^/]+/changelog$")
    execute_process(COMMAND "${gzip}" -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

# Programs and libraries lose the compiler's notes, and their debugging
# information: cpack has stripped the programs and shared libraries already.
# Static libraries keep the symbols that linking needs, and their members
# get the same dates and owners in every build.
set(no_notes --remove-section=.comment --remove-section=.note)
foreach(file IN LISTS staged)
  if(file MATCHES "\\.a$")
    set(options --strip-debug ${no_notes} --enable-deterministic-archives)
  elseif(file MATCHES "/usr/bin/[^/]+$" OR file MATCHES "/usr/lib/.*\\.so(\\.[0-9.]+)?$")
    set(options --strip-unneeded ${no_notes})
  else()
    continue()
  endif()
  execute_process(COMMAND "${CPACK_VORN_STRIP}" ${options} "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
