# After the whole-game scenario: the end of the game wiped the player's data,
# so profiledump shows Ada's section empty (no saved view, no inventory).
# cmake -DPROFILEDUMP=<tool> -DXDG=<folder> -DPLAYER=<name> -P menu_whole_game_profile.cmake
# XDG is the run's XDG_DATA_HOME (the folder that holds Quillmoor.Sablemere).
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${XDG} ${PROFILEDUMP} ${PLAYER}
  OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "profiledump ${PLAYER} failed (${status}):\n${dump}")
endif()
# The player is still listed, but nothing follows the section's heading.
if(NOT dump MATCHES "users = \"[^\n]*;${PLAYER};")
  message(FATAL_ERROR "${PLAYER} is no longer a player:\n${dump}")
endif()
if(NOT dump MATCHES "\\[${PLAYER}\\]\n*$")
  message(FATAL_ERROR "the data of ${PLAYER} were not wiped:\n${dump}")
endif()
