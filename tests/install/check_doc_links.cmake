# Every relative link of every installed Markdown document must reach a file
# or folder that is installed, and its #fragment a heading of the document it
# points into.
#
#   cmake -DDOC_DIR=<installed documentation> -P check_doc_links.cmake
#   cmake -DBUILD_DIR=<build> -DSTAGE=<empty folder> -P check_doc_links.cmake
#
# The second form installs the build under STAGE first (as the prefix) and
# checks STAGE/share/doc/vorn.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VornDocLinks.cmake)

if(BUILD_DIR)
  file(REMOVE_RECURSE "${STAGE}")
  execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${STAGE}"
                  OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install ${BUILD_DIR} --prefix ${STAGE} failed: ${status}")
  endif()
  set(DOC_DIR "${STAGE}/share/doc/vorn")
endif()
if(NOT IS_DIRECTORY "${DOC_DIR}")
  message(FATAL_ERROR "${DOC_DIR} is no folder")
endif()

vorn_doc_markdown_files("${DOC_DIR}" documents)
list(LENGTH documents document_count)
if(document_count EQUAL 0)
  message(FATAL_ERROR "${DOC_DIR} holds no Markdown document")
endif()
vorn_check_doc_links("${DOC_DIR}" problems followed)
if(problems)
  list(JOIN problems "\n  " problems)
  message(FATAL_ERROR "broken links in ${DOC_DIR}:\n  ${problems}")
endif()
message(STATUS "${followed} relative links in ${document_count} documents under ${DOC_DIR}: all work")
