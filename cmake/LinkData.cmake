# Links every top-level entry of the data folder into the executable's folder,
# so that the game, which reads its data from its own folder, finds it there.
# Usage: cmake -DDATA_DIR=<data> -DTARGET_DIR=<folder of the executable> -P LinkData.cmake
file(GLOB entries RELATIVE ${DATA_DIR} ${DATA_DIR}/*)
foreach(entry ${entries})
  set(link ${TARGET_DIR}/${entry})
  if(IS_SYMLINK ${link} OR NOT EXISTS ${link})
    file(REMOVE ${link})
    file(CREATE_LINK ${DATA_DIR}/${entry} ${link} SYMBOLIC)
  endif()
endforeach()
