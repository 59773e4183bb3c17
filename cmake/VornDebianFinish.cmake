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

function(vorn_run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Lintian overrides, written from what a package holds, so that each one
# matches a file and a program added later gets its own: "Devide" is the
# spelling of the interpreter's division error message ("MathError: Devide
# by zero"), as the manual documents it, and scripts compare their output
# against it; a program linked statically (VORN_STATIC_EXECUTABLE) is so on
# purpose; and lintian takes a library compiled with _FORTIFY_SOURCE that
# links no checked function for one compiled without.
function(vorn_write_lintian_overrides root package)
  set(overrides "")
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/usr/*")
  list(SORT files)
  foreach(file IN LISTS files)
    if(IS_SYMLINK "${root}/${file}")
      continue()
    endif()
    set(program FALSE)
    if(file MATCHES "^usr/bin/" OR file MATCHES "^usr/lib/.*\\.so[.0-9]*$")
      set(program TRUE)
    endif()
    if(program OR file MATCHES "^usr/share/man/")
      file(STRINGS "${root}/${file}" misspelt REGEX "Devide" LIMIT_COUNT 1)
    else()
      set(misspelt "")
    endif()
    if(misspelt AND program)
      string(APPEND overrides
        "# The division error message keeps its spelling, which the manual documents\n"
        "# and scripts compare their output against.\n"
        "${package}: spelling-error-in-binary Devide Divide [${file}]\n")
    elseif(misspelt)
      string(APPEND overrides
        "# The manual quotes the division error message byte for byte, as scripts\n"
        "# see it.\n"
        "${package}: typo-in-manual-page Devide Divide [${file}.gz:*]\n")
    endif()
    if(file MATCHES "^usr/bin/")
      execute_process(COMMAND "${CPACK_VORN_READELF}" --program-headers "${root}/${file}"
        OUTPUT_VARIABLE headers ERROR_QUIET)
      if(headers MATCHES "LOAD" AND NOT headers MATCHES "INTERP")
        string(APPEND overrides
          "# Linked statically on purpose: most scripts are small, and their run is\n"
          "# mostly the start of the process; loading the shared C and C++ libraries\n"
          "# takes a run of the empty script from about 2 ms to about 5 ms on x86-64.\n"
          "${package}: statically-linked-binary [${file}]\n")
        # vornkit's prompt links libedit in, and with it the terminal
        # database code of ncurses, which lintian knows by this message (a
        # stripped program need not hold the name "ncurses" at all).
        file(STRINGS "${root}/${file}" curses
          REGEX "Not enough memory to create terminal structure" LIMIT_COUNT 1)
        if(curses)
          string(APPEND overrides
            "# Linked statically on purpose (as above), and with it the line editing of\n"
            "# the prompt (libedit) and the terminal database code it uses (ncurses).\n"
            "${package}: embedded-library ncurses [${file}]\n")
        endif()
      endif()
    endif()
    if(file MATCHES "^usr/lib/.*\\.so[.0-9]*$")
      execute_process(COMMAND "${CPACK_VORN_READELF}" --dyn-syms --wide "${root}/${file}"
        OUTPUT_VARIABLE symbols ERROR_QUIET)
      # Lintian counts no checked form of the memory functions (memcpy and its
      # kin), so a library whose only checked calls are theirs is tagged too.
      string(REGEX REPLACE "__w?mem(cpy|move|set)_chk@" "" counted "${symbols}")
      if(NOT counted MATCHES "__[a-z0-9_]+_chk@")
        string(APPEND overrides
          "# Compiled with _FORTIFY_SOURCE=2 (CMakeLists.txt), but no call in it that\n"
          "# lintian counts has a buffer whose size the compiler knows, so no checked\n"
          "# function is linked for lintian to find.\n"
          "${package}: hardening-no-fortify-functions [${file}]\n")
      endif()
    endif()
  endforeach()
  if(NOT overrides STREQUAL "")
    file(WRITE "${root}/usr/share/lintian/overrides/${package}" "${overrides}")
  endif()
endfunction()

# The library's control files: its symbols file, by dpkg-gensymbols, which
# makes the programs built against it depend on a version of libvorn0 that
# has every function they use, and the ldconfig trigger, where CPack would
# call ldconfig from maintainer scripts. Its Depends, by dpkg-shlibdeps,
# as CPack finds them for the other packages.
function(vorn_finish_library root package)
  file(GLOB libraries LIST_DIRECTORIES false "${root}/usr/lib/*/lib*.so.*")
  set(control "${CPACK_VORN_CONTROL_DIR}/library")
  file(REMOVE_RECURSE "${control}")
  file(MAKE_DIRECTORY "${control}")
  set(work "${CPACK_TOPLEVEL_DIRECTORY}/vorn-library-tools")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}/debian")
  file(WRITE "${work}/debian/control" "")
  set(real_libraries "")
  foreach(library IN LISTS libraries)
    if(NOT IS_SYMLINK "${library}")
      list(APPEND real_libraries "${library}")
    endif()
  endforeach()
  list(TRANSFORM real_libraries PREPEND "-e" OUTPUT_VARIABLE scanned)
  vorn_run(dpkg-gensymbols -q "-p${package}" "-v${CPACK_PACKAGE_VERSION}" "-P${root}"
    ${scanned} "-O${control}/symbols" WORKING_DIRECTORY "${work}")
  # Programs built against the library come from its development package.
  file(READ "${control}/symbols" symbols)
  string(FIND "${symbols}" "\n" header_end)
  math(EXPR header_end "${header_end} + 1")
  string(SUBSTRING "${symbols}" 0 ${header_end} header)
  string(SUBSTRING "${symbols}" ${header_end} -1 entries)
  file(WRITE "${control}/symbols" "${header}* Build-Depends-Package: libvorn-dev\n${entries}")
  # The shlibs file, for tools that do not read symbols files, asks for
  # this version or a later one.
  if(NOT header MATCHES "^([^ ]+)\\.so\\.([0-9]+) ")
    message(FATAL_ERROR "no soname of the form NAME.so.N in the symbols file: ${header}")
  endif()
  file(WRITE "${control}/shlibs"
    "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${package} (>= ${CPACK_PACKAGE_VERSION})\n")
  file(WRITE "${control}/triggers" "activate-noawait ldconfig\n")

  # dpkg-shlibdeps knows the package's tree by its DEBIAN folder, as CPack
  # makes one for the other packages.
  file(MAKE_DIRECTORY "${root}/DEBIAN")
  execute_process(COMMAND dpkg-shlibdeps -O ${real_libraries} WORKING_DIRECTORY "${work}"
    OUTPUT_VARIABLE substvars COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${root}/DEBIAN")
  if(NOT substvars MATCHES "shlibs:Depends=([^\n]*)")
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${real_libraries}")
  endif()
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "${CMAKE_MATCH_1}" PARENT_SCOPE)
  file(REMOVE_RECURSE "${work}")
endfunction()

foreach(entry IN LISTS CPACK_VORN_PACKAGES)
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 component)
  list(GET entry 1 package)
  set(root "${CPACK_TEMPORARY_DIRECTORY}/${component}")
  vorn_write_lintian_overrides("${root}" ${package})
  if(component STREQUAL "library")
    vorn_finish_library("${root}" ${package})
  endif()
endforeach()

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")

# Manual pages and changelogs compressed, without the file name and time
# that would make every build differ.
find_program(gzip gzip REQUIRED)
foreach(file IN LISTS staged)
  if(file MATCHES "/usr/share/man/.*\\.[0-9]$" OR file MATCHES "/usr/share/doc/[^/]+/changelog$")
    vorn_run("${gzip}" -9nf "${file}")
  endif()
endforeach()

# Programs and libraries lose the compiler's notes, and their debugging
# information: cpack has stripped the programs and shared libraries already.
# Static libraries keep the symbols that linking needs, and their members
# get the same dates and owners in every build. Links are left alone (the
# development package's libvorn.so points into the library package).
set(no_notes --remove-section=.comment --remove-section=.note)
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  elseif(file MATCHES "\\.a$")
    set(options --strip-debug ${no_notes} --enable-deterministic-archives)
  elseif(file MATCHES "/usr/bin/[^/]+$" OR file MATCHES "/usr/lib/.*\\.so(\\.[0-9.]+)?$")
    set(options --strip-unneeded ${no_notes})
  else()
    continue()
  endif()
  vorn_run("${CPACK_VORN_STRIP}" ${options} "${file}")
endforeach()
