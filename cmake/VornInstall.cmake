# Installation: the vorn program, its manual, guide and examples, and the
# embedding library as a CMake package (vorn::vorn) and a pkg-config module.
# Every destination is relative, so --prefix and DESTDIR are honoured.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The embedding library is the core library, installed as libvorn. Inside
# the build its users also reach the internal headers under src/; once
# installed it offers only the public header.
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
target_include_directories(vorn_core PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

install(TARGETS vorn RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vorn_core EXPORT vornTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/vorn/vorn.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vorn)

# CMake package: find_package(vorn) gives vorn::vorn.
set(vorn_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vorn)
install(EXPORT vornTargets NAMESPACE vorn:: DESTINATION ${vorn_package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vornConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vornConfig.cmake INSTALL_DESTINATION ${vorn_package_dir})
# Before 1.0 a minor version may change the API, so only the same minor matches.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vornConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vornConfig.cmake ${PROJECT_BINARY_DIR}/vornConfigVersion.cmake
  DESTINATION ${vorn_package_dir})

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
install(FILES ${PROJECT_BINARY_DIR}/vorn.pc DESTINATION ${vorn_pc_dir})

# Manual, guide and examples, as far as they exist. The globs are checked
# again at every build, so files added later are picked up.
file(GLOB vorn_manual CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/vorn.1)
if(vorn_manual)
  install(FILES ${vorn_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
file(GLOB vorn_guides CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/docs/*.md)
if(vorn_guides)
  install(FILES ${vorn_guides} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
file(GLOB vorn_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.vorn
  ${PROJECT_SOURCE_DIR}/examples/*.out)
if(vorn_examples)
  install(FILES ${vorn_examples} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/examples/embed)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/embed
    DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
