# After the demo-game scenario: the player's saved progress, as profiledump
# prints it, holds the hall as the scenario left it.
# cmake -DPROFILEDUMP=<tool> -DXDG=<folder> -DPLAYER=<name> -P demo_game_profile.cmake
# XDG is the run's XDG_DATA_HOME (the folder that holds Quillmoor.Sablemere).
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${XDG} ${PROFILEDUMP} ${PLAYER}
  OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "profiledump ${PLAYER} failed (${status}):\n${dump}")
endif()
# The checks: the current view, the hall's saved element with its visits and
# the open chest, and the key gone from it (it was used up on the chest).
foreach(pattern
    "cur_view = \"hall\""
    "hall: [0-9]+ bytes\n  <VIEW [^\n]*visits=\"\\+\\+\""
    "<ENTITY id=\"chest\"[^\n]*open=\"true\"")
  if(NOT dump MATCHES "${pattern}")
    message(FATAL_ERROR "the profile of ${PLAYER} does not match ${pattern}:\n${dump}")
  endif()
endforeach()
if(dump MATCHES "<ENTITY id=\"key\"")
  message(FATAL_ERROR "the key used on the chest is still saved in the hall:\n${dump}")
endif()
