# After gallery_puzzles.run (OUT holds its shots and log): every gallery frame
# of a built puzzle (DATA's gallery sheets) shows its puzzle as a new player
# first sees it open, the close-up cut from the run's shot of it by THUMB
# (scripts/demo/gallery_thumb.sh). A frame drawn from the puzzle's pictures
# as they lie in its files shows the solved arrangement; one not drawn again
# after its puzzle changed shows the old look. PUZZLES holds the fragments
# that name each slot's view.
set(gallery ${DATA}/assets/quests/quest_start/gallery)
file(READ ${OUT}/gallery_puzzles.log log)
file(READ ${gallery}/batch.xml batches)
# One region per line: sheet name, then the region's attributes.
string(REGEX MATCHALL "<BATCH name=\"[^\"]+\"|<ITEM id=\"slot_[^\"]+\" left=\"[0-9]+\" top=\"[0-9]+\"" items "${batches}")
file(GLOB fragments ${PUZZLES}/*.xml)
file(MAKE_DIRECTORY ${OUT}/frames)
set(failures "")
foreach(fragment ${fragments})
  file(READ ${fragment} text)
  if(NOT text MATCHES "<PUZZLE slot=\"([^\"]+)\" view=\"([^\"]+)\"")
    continue()
  endif()
  set(slot ${CMAKE_MATCH_1})
  set(view ${CMAKE_MATCH_2})
  if(NOT log MATCHES "view popup ${view} at (-?[0-9]+) (-?[0-9]+)\n" OR NOT EXISTS ${OUT}/${view}.png)
    string(APPEND failures "${slot}: gallery_puzzles.run does not open and shoot ${view}\n")
    continue()
  endif()
  set(x ${CMAKE_MATCH_1})
  set(y ${CMAKE_MATCH_2})
  set(sheet "")
  set(left "")
  foreach(item ${items})
    if(item MATCHES "<BATCH name=\"([^\"]+)\"")
      set(current ${CMAKE_MATCH_1})
    elseif(item MATCHES "\"slot_${slot}\" left=\"([0-9]+)\" top=\"([0-9]+)\"")
      set(sheet ${current})
      math(EXPR left "${CMAKE_MATCH_1} + 9")
      math(EXPR top "${CMAKE_MATCH_2} + 9")
    endif()
  endforeach()
  if(left STREQUAL "")
    string(APPEND failures "${slot}: no frame slot_${slot} in the gallery's sheets\n")
    continue()
  endif()
  execute_process(COMMAND bash ${THUMB} ${OUT}/${view}.png ${x} ${y} ${DATA}/assets/quests/quest_start/${view}
    ${OUT}/frames/${slot}_opened.png RESULT_VARIABLE cut)
  execute_process(COMMAND convert ${gallery}/${sheet}.png -crop 132x82+${left}+${top} +repage
    ${OUT}/frames/${slot}_frame.png RESULT_VARIABLE crop)
  # Pixels that differ by more than a tenth: none where the frame was drawn
  # from the same shot, a few where another renderer drew the shot. The
  # letters of a row spelt in another order differ in about a hundred.
  execute_process(COMMAND compare -metric AE -fuzz 10% ${OUT}/frames/${slot}_opened.png
    ${OUT}/frames/${slot}_frame.png null: ERROR_VARIABLE compared)
  string(REGEX MATCH "^[0-9]+" differing "${compared}")
  if(NOT cut EQUAL 0 OR NOT crop EQUAL 0 OR differing STREQUAL "")
    string(APPEND failures "${slot}: could not compare (${compared})\n")
  elseif(differing GREATER 24)
    string(APPEND failures "${slot}: the frame differs from ${view} as it opens in ${differing} of 10824 pixels "
      "(${OUT}/frames/${slot}_*.png)\n")
  endif()
endforeach()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "gallery frames that do not show their puzzle as it opens "
    "(scripts/demo/gallery.sh draws them again):\n${failures}")
endif()
