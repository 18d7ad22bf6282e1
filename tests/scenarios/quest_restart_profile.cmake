# After the quest-restart scenario: the player's saved progress, printed by
# profiledump from the run's profile folder, holds the view the player was in,
# the inventory with the four items and the blocks of the pending messages,
# the event manager's queues, the journal and the loop sounds.
# cmake -DPROFILEDUMP=<tool> -DDATA_HOME=<folder> -DPLAYER=<name> -P quest_restart_profile.cmake
set(ENV{XDG_DATA_HOME} "${DATA_HOME}")
execute_process(COMMAND ${PROFILEDUMP} ${PLAYER} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "profiledump ${PLAYER} failed (${result}):\n${dump}")
endif()
foreach(pattern
    "cur_view = \"study\""
    "panel: [0-9]+ bytes\n  <PANEL>"
    "id=\"key\""
    "id=\"coin\""
    "id=\"key_case\""
    "id=\"book\""
    "messages: [0-9]+ bytes\n  <MESSAGES"
    "events: [0-9]+ bytes\n  <EVENT_MANAGER>\n *<OPENERS />\n *<CLOSERS />"
    "diary: [0-9]+ bytes\n  <DIARY"
    "music: [0-9]+ bytes\n  <MUSIC")
  if(NOT dump MATCHES "${pattern}")
    message(FATAL_ERROR "the saved progress of ${PLAYER} lacks ${pattern}:\n${dump}")
  endif()
endforeach()
