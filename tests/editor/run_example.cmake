# Runs one example program and compares what it writes with its .out file,
# which holds the exact bytes vorn writes, CR LF line ends and all, so that
# a user's cmp or diff of the two agrees. An example must end with status 0
# and write nothing to standard error. With DIRECT=ON the script file itself is started, through
# its #! line, with the directory of the built vorn first in PATH. LAUNCHER,
# a list, goes before vorn on the command line (Wine, for a vorn.exe).
#
#   cmake -DVORN=<vorn> -DSCRIPT=<name.vorn> -DEXPECTED=<name.out> [-DDIRECT=ON]
#         [-DLAUNCHER=<program>] -P run_example.cmake
#
# The output goes through a file, not a variable: execute_process would turn
# CR LF into LF in a variable and hide a wrong line end. The file stays in the
# working directory for a closer look when the test fails.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${EXPECTED}")
  message(FATAL_ERROR "${SCRIPT} has no expected output: ${EXPECTED} is missing")
endif()
get_filename_component(name "${SCRIPT}" NAME_WE)
if(DIRECT)
  string(APPEND name ".shebang")
endif()
set(actual_file "${CMAKE_CURRENT_BINARY_DIR}/${name}.actual")

if(DIRECT)
  get_filename_component(vorn_dir "${VORN}" DIRECTORY)
  set(ENV{PATH} "${vorn_dir}:$ENV{PATH}")
  set(command "${SCRIPT}")
else()
  set(command ${LAUNCHER} "${VORN}" "${SCRIPT}")
endif()
# Under a launcher (Wine), a run that ends with status 1 and writes nothing
# at all is started again up to twice: Wine now and then ends a process it is
# still starting that way. Every example writes something, so a fault of
# vorn.exe of that shape still shows in every run.
set(starts_left 3)
while(starts_left GREATER 0)
  math(EXPR starts_left "${starts_left} - 1")
  execute_process(COMMAND ${command}
                  INPUT_FILE /dev/null
                  OUTPUT_FILE "${actual_file}"
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE status)
  file(SIZE "${actual_file}" written)
  if(NOT LAUNCHER OR NOT "${status}" STREQUAL "1" OR written GREATER 0 OR NOT "${errors}" STREQUAL "")
    break()
  endif()
  if(starts_left GREATER 0)
    message(STATUS "status 1 with no output under ${LAUNCHER}; started again")
  endif()
endwhile()

set(faults "")
if(NOT "${status}" STREQUAL "0")
  string(APPEND faults "exit status: ${status}\n")
endif()
if(NOT "${errors}" STREQUAL "")
  string(APPEND faults "standard error: ${errors}\n")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${EXPECTED}" "${actual_file}"
                RESULT_VARIABLE different OUTPUT_QUIET ERROR_QUIET)
if(different)
  string(APPEND faults "the output differs from ${EXPECTED}; compare\n"
                       "  ${EXPECTED}\n  ${actual_file}\n")
endif()
if(NOT "${faults}" STREQUAL "")
  message(FATAL_ERROR "${SCRIPT}:\n${faults}")
endif()
