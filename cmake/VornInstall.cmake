# Installation: the vorn and vornkit programs, their manuals, guide, examples and editor
# files, and the embedding library as a CMake package (vorn::vorn) and a
# pkg-config module. Every destination is relative, so --prefix and DESTDIR
# are honoured.
#
# Each rule belongs to one of these components, which become the binary
# packages (cmake/VornPackaging.cmake):
#   interpreter  the programs and everything for their users     (vorn)
#   library      the shared library, for the programs that use it (libvorn0)
#   development  the header, the static library, the link to the shared
#                one, the CMake package and the pkg-config module (libvorn-dev)
#   licence      LICENSE, in a plain installation only: the packages carry
#                the same text in their copyright files
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME interpreter)

# The embedding library is the core library, installed as libvorn: the
# static library is vorn::vorn, the shared one (when built) vorn::vorn_shared.
# Inside the build their users also reach the internal headers under src/;
# once installed they offer only the public header.
target_compile_features(vorn_core PUBLIC cxx_std_17)
set_target_properties(vorn_core PROPERTIES OUTPUT_NAME vorn EXPORT_NAME vorn)
get_target_property(vorn_core_includes vorn_core INTERFACE_INCLUDE_DIRECTORIES)
if(vorn_core_includes)
  set(vorn_core_build_includes)
  foreach(dir IN LISTS vorn_core_includes)
    list(APPEND vorn_core_build_includes "$<BUILD_INTERFACE:${dir}>")
  endforeach()
  set_property(TARGET vorn_core PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${vorn_core_build_includes})
endif()
set(vorn_libraries vorn_core)
if(TARGET vorn_shared)
  target_compile_features(vorn_shared PUBLIC cxx_std_17)
  set_target_properties(vorn_shared PROPERTIES EXPORT_NAME vorn_shared)
  list(APPEND vorn_libraries vorn_shared)
endif()
foreach(library IN LISTS vorn_libraries)
  target_include_directories(${library} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()

install(TARGETS vorn_core EXPORT vornTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
if(TARGET vorn_shared)
  install(TARGETS vorn_shared EXPORT vornTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
      NAMELINK_COMPONENT development
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/vorn/vorn.hpp
  ${PROJECT_SOURCE_DIR}/include/vorn/word_frame.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vorn COMPONENT development)

# CMake package: find_package(vorn) gives vorn::vorn.
set(vorn_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vorn)
install(EXPORT vornTargets NAMESPACE vorn:: DESTINATION ${vorn_package_dir}
  COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vornConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vornConfig.cmake INSTALL_DESTINATION ${vorn_package_dir})
# Before 1.0 a minor version may change the API, so only the same minor matches.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vornConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vornConfig.cmake ${PROJECT_BINARY_DIR}/vornConfigVersion.cmake
  DESTINATION ${vorn_package_dir} COMPONENT development)

# pkg-config module. Relative directories are written relative to the .pc
# file's own place, so a package unpacked anywhere still points at itself.
set(vorn_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(VORN_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH vorn_pc_up "/prefix/${vorn_pc_dir}" "/prefix")
  string(REGEX REPLACE "/$" "" vorn_pc_up "${vorn_pc_up}")
  set(VORN_PC_PREFIX "\${pcfiledir}/${vorn_pc_up}")
endif()
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(VORN_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(VORN_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/vorn.pc.in ${PROJECT_BINARY_DIR}/vorn.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vorn.pc DESTINATION ${vorn_pc_dir} COMPONENT development)

# A program of the vorn package and its manual page, man/NAME.1. The page
# shows the version, which the build writes into its .Os line, and names the
# installed guide and examples by their place under /usr; installed under
# another prefix, it names their places there instead. The prefix is known
# only when installing (--prefix, and cpack chooses its own), so the page
# is written then.
function(vorn_install_program name)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT interpreter)
  set(source ${PROJECT_SOURCE_DIR}/man/${name}.1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} page)
  if(NOT page MATCHES "(^|\n)\\.Os[^\n]*")
    message(FATAL_ERROR "man/${name}.1 has no .Os line for the version")
  endif()
  string(REGEX REPLACE "(^|\n)\\.Os[^\n]*" "\\1.Os vorn ${PROJECT_VERSION}" page "${page}")
  # Written only when it changes, so that a configure rebuilds nothing else.
  set(versioned ${PROJECT_BINARY_DIR}/man/${name}.1)
  set(written "")
  if(EXISTS ${versioned})
    file(READ ${versioned} written)
  endif()
  if(NOT written STREQUAL page)
    file(WRITE ${versioned} "${page}")
  endif()
  set(installed ${PROJECT_BINARY_DIR}/install-manual/${name}.1)
  string(CONFIGURE [[
    set(docdir "@CMAKE_INSTALL_DOCDIR@")
    if(NOT IS_ABSOLUTE "${docdir}")
      set(docdir "${CMAKE_INSTALL_PREFIX}/${docdir}")
    endif()
    file(READ "@versioned@" page)
    string(REPLACE "/usr/share/doc/vorn" "${docdir}" page "${page}")
    file(WRITE "@installed@" "${page}")
  ]] write_page @ONLY)
  install(CODE "${write_page}" COMPONENT interpreter)
  install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT interpreter)
endfunction()

# The programs of the vorn package, one line each.
vorn_install_program(vorn)
if(TARGET vornkit)
  vorn_install_program(vornkit)
endif()

# The README, and the guides in docs/ as a folder beside it, so that the
# links between them work as in the source tree. Links to what is not
# installed are mended once everything is in place (at the end of this file).
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT interpreter)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  COMPONENT interpreter)

# The examples, as in examples/: a script that starts with #! is run as a
# command (./countdown.vorn), so it keeps its execute permission. The globs
# are checked again at every build, so files added later are picked up.
file(GLOB vorn_example_entries CONFIGURE_DEPENDS LIST_DIRECTORIES true
  ${PROJECT_SOURCE_DIR}/examples/*)
foreach(entry IN LISTS vorn_example_entries)
  if(IS_DIRECTORY ${entry})
    install(DIRECTORY ${entry} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
      COMPONENT interpreter)
    continue()
  endif()
  file(READ ${entry} start LIMIT 2 HEX)
  if(start STREQUAL "2321") # "#!"
    install(PROGRAMS ${entry} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
      COMPONENT interpreter)
  else()
    install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
      COMPONENT interpreter)
  endif()
endforeach()

# The licence goes with a plain installation. The Debian packages carry the
# same text in their copyright files instead (cmake/VornPackaging.cmake).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT licence)

# Editor files. Vim loads every package under pack/*/start/ of the
# directories on its runtime path, which include share/vim/vimfiles under
# its own prefix; "dist-bundle" is where Debian keeps the packages it
# installs. The TextMate grammar, which editors import, waits in the data
# directory of vorn.
set(vorn_vim_package ${CMAKE_INSTALL_DATAROOTDIR}/vim/vimfiles/pack/dist-bundle/start/vorn)
foreach(kind ftdetect syntax indent)
  install(FILES ${PROJECT_SOURCE_DIR}/editor/vim/${kind}/vorn.vim
    DESTINATION ${vorn_vim_package}/${kind} COMPONENT interpreter)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/editor/textmate/vorn.tmLanguage.json
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vorn/textmate COMPONENT interpreter)

# The documents are written for the source tree; once every file of the
# documentation is in place (also the copyright file that a package puts
# there, in cmake/VornPackaging.cmake, hence deferred to the end of the
# project's top directory), a link to something not installed gives way to
# its text (cmake/VornDocLinks.cmake).
function(vorn_install_doc_link_mending)
  string(CONFIGURE [[
    set(docdir "@CMAKE_INSTALL_DOCDIR@")
    if(NOT IS_ABSOLUTE "${docdir}")
      set(docdir "${CMAKE_INSTALL_PREFIX}/${docdir}")
    endif()
    include("@PROJECT_SOURCE_DIR@/cmake/VornDocLinks.cmake")
    vorn_mend_doc_links("$ENV{DESTDIR}${docdir}")
  ]] mend @ONLY)
  install(CODE "${mend}" COMPONENT interpreter)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vorn_install_doc_link_mending)
