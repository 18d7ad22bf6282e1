# Plays a scenario (SCENERUN, DATA, OUT, SCRIPT) and fails when it does not
# pass or when the game wrote anything on standard error.
execute_process(COMMAND ${SCENERUN} --quiet --fill-shots-only --data ${DATA} --out ${OUT} ${SCRIPT}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "scenerun ended with ${result}\n${errors}")
endif()
# What the offscreen video driver lacks is said by the platform layer, not by our data.
string(REGEX REPLACE "sdl: no relative mouse mode[^\n]*\n" "" errors "${errors}")
if(NOT errors STREQUAL "")
  message(FATAL_ERROR "the game wrote on standard error:\n${errors}")
endif()
