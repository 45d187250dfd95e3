# Runs a program on a script (with @SHOT@ replaced by the screenshot path) and checks the exit
# status and that the screenshot is a PNG. Used by CTest: cmake -DPROGRAM= -DSCRIPT= -DSHOT= -DDATA= -P
configure_file(${SCRIPT} ${SHOT}.kvs @ONLY)
file(REMOVE ${SHOT})
execute_process(COMMAND ${PROGRAM} --headless --script ${SHOT}.kvs --data-dir ${DATA}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "script exited with ${status}")
endif()
if(NOT EXISTS ${SHOT})
  message(FATAL_ERROR "no screenshot at ${SHOT}")
endif()
file(READ ${SHOT} signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "${SHOT} is not a PNG (${signature})")
endif()
