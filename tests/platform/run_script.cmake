# Runs a scenario script headless and compares standard output and the exit
# status with the expected ones: cmake -DVANTOREL=... -DSCRIPT=x.vs -DEXPECTED=x.out [-DSTATUS=0] -P run_script.cmake
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
execute_process(COMMAND ${VANTOREL} --headless --script ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ ${EXPECTED} expected)
if(NOT rc EQUAL STATUS)
  message(FATAL_ERROR "status ${rc}, expected ${STATUS}\n${err}")
endif()
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n--- got ---\n${out}\n--- stderr ---\n${err}")
endif()
