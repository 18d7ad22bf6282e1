# After the demo-game runs: what profiledump prints of the player's saved
# progress. STAGE "end": the game played through (demo_e2e); STAGE "resume":
# the profile folder of the run that quit in the middle and of the run that
# started again on it (demo_e2e_quit, demo_e2e_resume).
# cmake -DPROFILEDUMP=<tool> -DXDG=<folder> -DPLAYER=<name> -DSTAGE=end|resume -P demo_e2e_profile.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${XDG} ${PROFILEDUMP} ${PLAYER}
  OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "profiledump ${PLAYER} failed (${status}):\n${dump}")
endif()
# Both: the hall is the current view, the chest stands open, the key was used
# up on it, the inventory holds the guide's spare key (received, not the
# hall's) and the medal, and the brick puzzle is solved.
set(patterns
  "cur_view = \"hall\""
  "<ENTITY id=\"chest\"[^\n]*open=\"true\""
  "panel: [0-9]+ bytes\n  <PANEL>\n      <ENTITY id=\"key\" acquire=\"true\"[^<]*(<[^E][^\n]*\n[^<]*)*<ENTITY id=\"medal\""
  "<BRICKGAMEVIEW name=\"bricks\"[^\n]*is_done=\"true\""
  "eff_done_bricks = \"true\""
  "<VIEW name=\"hall\"[^\n]*bricks_done=\"true\"")
set(absent "<ENTITY id=\"key\" defModel")
if(STAGE STREQUAL "end")
  # Everything done and seen: the attic, the balance, the film, both journal pages.
  list(APPEND patterns
    "<VIEW name=\"hall\"[^\n]*attic_done=\"true\"[^\n]*the_end=\"true\"[^\n]*weight_done=\"true\""
    "<WEIGHTER name=\"weight\"[^\n]*is_done=\"true\""
    "diary: [0-9]+ bytes\n  <DIARY>\n      <PAGE name=\"key\" />\n      <PAGE name=\"garden\" />")
elseif(STAGE STREQUAL "resume")
  # Three starts of the hall (the third run's play adds one), and nothing of
  # what the second run left undone.
  list(APPEND patterns "<VIEW name=\"hall\"[^\n]*visits=\"\\+\\+\"")
  list(APPEND absent "attic_done=" "weight_done=" "the_end=" "eff_done_weight")
else()
  message(FATAL_ERROR "STAGE must be end or resume, not \"${STAGE}\"")
endif()
foreach(pattern ${patterns})
  if(NOT dump MATCHES "${pattern}")
    message(FATAL_ERROR "the profile of ${PLAYER} does not match ${pattern}:\n${dump}")
  endif()
endforeach()
foreach(pattern ${absent})
  if(dump MATCHES "${pattern}")
    message(FATAL_ERROR "the profile of ${PLAYER} holds ${pattern}:\n${dump}")
  endif()
endforeach()
