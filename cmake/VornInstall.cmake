# Installation: the vorn and vornkit programs, their manuals, guide, examples and editor
# files, and the embedding library as a CMake package (vorn::vorn) and a
# pkg-config module. Every destination is relative, so --prefix and DESTDIR
# are honoured.
#
# Each rule belongs to one of two components, which become the two binary
# packages (cmake/VornPackaging.cmake):
#   interpreter  the vorn program and everything for its users
#   development  the header, libraries, CMake package and pkg-config module
# A shared library, when there is one, belongs in a component of its own, so
# that programs using it need not pull in the development files.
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

install(TARGETS vorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT interpreter)
# vornkit, the script writer's companion, goes with the program.
if(TARGET vornkit)
  install(TARGETS vornkit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT interpreter)
endif()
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

# The manuals name the installed guides and examples by their place under
# /usr. Installed under another prefix, they name their places there instead;
# the prefix is known only when installing (--prefix, and cpack chooses its
# own), so the pages are written then.
foreach(page vorn vornkit)
  set(vorn_manual ${PROJECT_SOURCE_DIR}/man/${page}.1)
  if(NOT EXISTS ${vorn_manual} OR (page STREQUAL "vornkit" AND NOT TARGET vornkit))
    continue()
  endif()
  set(vorn_installed_manual ${PROJECT_BINARY_DIR}/install-manual/${page}.1)
  string(CONFIGURE [[
    set(docdir "@CMAKE_INSTALL_DOCDIR@")
    if(NOT IS_ABSOLUTE "${docdir}")
      set(docdir "${CMAKE_INSTALL_PREFIX}/${docdir}")
    endif()
    file(READ "@vorn_manual@" page)
    string(REPLACE "/usr/share/doc/vorn" "${docdir}" page "${page}")
    file(WRITE "@vorn_installed_manual@" "${page}")
  ]] vorn_write_manual @ONLY)
  install(CODE "${vorn_write_manual}" COMPONENT interpreter)
  install(FILES ${vorn_installed_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT interpreter)
endforeach()

# Guide and examples, as far as they exist. The globs are checked again at
# every build, so files added later are picked up.
file(GLOB vorn_guides CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/docs/*.md)
if(vorn_guides)
  install(FILES ${vorn_guides} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT interpreter)
endif()
file(GLOB vorn_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.vorn
  ${PROJECT_SOURCE_DIR}/examples/*.out)
if(vorn_examples)
  install(FILES ${vorn_examples} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
    COMPONENT interpreter)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/examples/embed)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/embed
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT interpreter)
endif()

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
foreach(kind ftdetect syntax)
  install(FILES ${PROJECT_SOURCE_DIR}/editor/vim/${kind}/vorn.vim
    DESTINATION ${vorn_vim_package}/${kind} COMPONENT interpreter)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/editor/textmate/vorn.tmLanguage.json
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vorn/textmate COMPONENT interpreter)
