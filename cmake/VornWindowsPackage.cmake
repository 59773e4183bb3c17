# The Windows package: `cpack -G ZIP` in a build for Windows (see README.md)
# makes vorn-<version>-win64.zip, to unpack anywhere. It holds vorn.exe, which
# is linked statically and needs no DLL beside it, with the README, the
# licence, the manual page as plain text and the examples:
#
#   vorn-<version>-win64/vorn.exe, README.md, LICENSE, vorn.txt, examples/
#
# Its own install component keeps it apart from the install rules for a
# prefix (bin/, lib/, include/, share/), which `cmake --install` follows.
set(vorn_zip_component windows_zip)

install(TARGETS vorn RUNTIME DESTINATION . COMPONENT ${vorn_zip_component})
file(GLOB vorn_zip_documents CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${vorn_zip_documents} DESTINATION . COMPONENT ${vorn_zip_component})
file(GLOB vorn_zip_examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.vorn
  ${PROJECT_SOURCE_DIR}/examples/*.out)
install(FILES ${vorn_zip_examples} DESTINATION examples COMPONENT ${vorn_zip_component})

# Windows has no man command: the page, with its version
# (cmake/VornInstall.cmake), goes in rendered as plain text, 78 columns
# wide, which a console window shows whole.
find_program(VORN_GROFF groff)
if(VORN_GROFF)
  set(vorn_manual_text ${PROJECT_BINARY_DIR}/vorn.txt)
  add_custom_command(OUTPUT ${vorn_manual_text}
    COMMAND ${VORN_GROFF} -mandoc -Tascii -P-c -P-b -P-u ${PROJECT_BINARY_DIR}/man/vorn.1
            > ${vorn_manual_text}
    DEPENDS ${PROJECT_BINARY_DIR}/man/vorn.1
    COMMENT "Rendering the manual page as text"
    VERBATIM)
  add_custom_target(vorn_manual_text ALL DEPENDS ${vorn_manual_text})
  install(FILES ${vorn_manual_text} DESTINATION . COMPONENT ${vorn_zip_component})
else()
  message(WARNING "groff was not found: the Windows package goes without the manual")
endif()

set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The vorn authors")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES TRUE)
# Only the package's component, installed at the top of the archive.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};vorn;${vorn_zip_component};/")
include(CPack)
