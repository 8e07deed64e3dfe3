# Runs one scenario script headless; fails when the run fails or, when a golden
# NAME.out sits beside the script, when the output differs from it.
execute_process(COMMAND ${VANTOREL} --headless --script ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "script failed (${rc}):\n${err}\n--- output ---\n${out}")
endif()
if(EXISTS ${GOLDEN})
  file(READ ${GOLDEN} expected)
  if(NOT out STREQUAL expected)
    file(WRITE ${ACTUAL} "${out}")
    message(FATAL_ERROR "output differs from ${GOLDEN}; actual output in ${ACTUAL}\n"
                        "(diff -u ${GOLDEN} ${ACTUAL})")
  endif()
endif()
