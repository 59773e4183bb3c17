# Runs PROGRAM and fails unless it exits with 0 and writes exactly the
# contents of the file EXPECTED to standard output.
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE actual)
file(READ ${EXPECTED} expected)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${status}; its output:\n${actual}")
endif()
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM} wrote:\n${actual}\nexpected:\n${expected}")
endif()
