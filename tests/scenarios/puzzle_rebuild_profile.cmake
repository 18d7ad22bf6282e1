# After puzzle_rebuild.run: every puzzle of the gallery is solved and its view
# has been built once from the save (the walk back from the hall) and saved
# again. This goes on from that profile folder: the game starts again in the
# hall and the player walks into the gallery (puzzle_rebuild/walk_in.run),
# then the game starts twice in the gallery (puzzle_rebuild/restart.run), each
# time building every puzzle view from the save; after each run the saved
# state of every puzzle view (profiledump) must be the one the first run left.
# A puzzle whose saved state changed is named.
# cmake -DSCENERUN=<tool> -DPROFILEDUMP=<tool> -DDATA=<data folder> -DOUT=<puzzle_rebuild's folder> -P puzzle_rebuild_profile.cmake
set(puzzles letters bath clock cogwheels doorbox elamps fish flowerclock foodchain gems mushrooms rotator
  knights owlvines flowervines machine gongs microscope morse pedestal piano portrait radio sprouts spyglass
  towers vault lock)
get_filename_component(stages "${CMAKE_CURRENT_LIST_DIR}/puzzle_rebuild" ABSOLUTE)

# The saved block of every puzzle view, as profiledump prints it, into <prefix>_<puzzle>.
function(read_saved_views prefix)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${OUT}/profile ${PROFILEDUMP} Ada
    OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "profiledump Ada failed (${status}):\n${dump}")
  endif()
  foreach(puzzle ${puzzles})
    string(REGEX MATCH "\n${puzzle}: [0-9]+ bytes\n(  [^\n]*\n)+" block "${dump}")
    if(NOT block MATCHES "is_done=\"true\"")
      message(FATAL_ERROR "the saved game holds no finished view ${puzzle}:\n${block}")
    endif()
    set(${prefix}_${puzzle} "${block}" PARENT_SCOPE)
  endforeach()
endfunction()

file(REMOVE_RECURSE ${OUT}/saved)
read_saved_views(first)
set(run 0)
foreach(stage walk_in restart restart)
  math(EXPR run "${run} + 1")
  execute_process(COMMAND ${SCENERUN} --quiet --fill-shots-only --data ${DATA} --out ${OUT} ${stages}/${stage}.run
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scenerun ${stage}.run failed (${status}): see ${OUT}/${stage}.log")
  endif()
  read_saved_views(now)
  set(changed "")
  foreach(puzzle ${puzzles})
    if(NOT now_${puzzle} STREQUAL first_${puzzle})
      list(APPEND changed ${puzzle})
      file(WRITE ${OUT}/saved/first/${puzzle}.txt "${first_${puzzle}}")
      file(WRITE ${OUT}/saved/${run}_${stage}/${puzzle}.txt "${now_${puzzle}}")
    endif()
  endforeach()
  if(changed)
    string(REPLACE ";" " " changed "${changed}")
    message(FATAL_ERROR "built again from the save (run ${run}, ${stage}.run), these puzzles saved another "
      "state: ${changed} (the saved states are in ${OUT}/saved/first and ${OUT}/saved/${run}_${stage})")
  endif()
endforeach()
