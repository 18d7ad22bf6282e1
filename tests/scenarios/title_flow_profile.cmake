# After the title-flow scenario: the run's profile folder holds the player it
# named. cmake -DPROFILE=<folder> -DPLAYER=<name> -P title_flow_profile.cmake
# The player list of "0.set" names the player; the player's own section (the
# first player's file "1") was written with its digest when the game scene closed.
foreach(file 0.set 0.md5 1.set 1.md5)
  if(NOT EXISTS "${PROFILE}/${file}")
    message(FATAL_ERROR "the profile folder ${PROFILE} has no ${file}")
  endif()
endforeach()
file(STRINGS "${PROFILE}/0.set" users REGEX ";${PLAYER};")
if(NOT users)
  message(FATAL_ERROR "the player list in ${PROFILE}/0.set does not name ${PLAYER}")
endif()
file(STRINGS "${PROFILE}/0.set" mode REGEX "game_mode_${PLAYER}")
if(NOT mode)
  message(FATAL_ERROR "${PROFILE}/0.set keeps no game mode for ${PLAYER}")
endif()
