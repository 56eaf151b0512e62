# Writes one shell's completion script: cmake -DFINCALC=PROGRAM -DSHELL=NAME
# -DOUT=FILE -P completion.cmake runs `PROGRAM --completion NAME` into FILE.
execute_process(COMMAND ${FINCALC} --completion ${SHELL} OUTPUT_FILE ${OUT}.new RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "fincalc --completion ${SHELL} failed: ${status}")
endif()
file(RENAME ${OUT}.new ${OUT})
