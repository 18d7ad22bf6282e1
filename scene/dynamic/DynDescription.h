#pragma once
#include <string>

struct SDynFile;

// A small text description of a dynamic object, from which tools/dynwrite
// writes the ".dyn" file and its DYNAMIC twin (and tests build their meshes).
// One statement a line, words separated by blanks, a word in double quotes may
// hold blanks or be empty; a line whose first word starts with '#' is a comment.
//
//   frames FIRST LAST                      frame range of the file
//   ticks N                                tick_per_frame of the twin (160)
//   animation NAME START END LOOP [NEXT]   LOOP 0 or 1
//   material ID TEXTURE [VALUE ...]        values of frame index 0, 1, ...
//   object NAME MATERIAL X Y Z             starts a mesh object
//   vertex X Y U V                         a base vertex of the last object
//   face A B C                             a face of the last object
//   frame X Y [X Y ...]                    a frame of the last object, one
//                                          position per base vertex (u, v kept)
//   frameuv X Y U V [...]                  a frame with texture coordinates
//   effect part_system NAME MESH DESCRIPTION
//   effect sound NAME SOUND
//   effect TYPE                            an effect of another type
//   event TYPE EFFECT FRAME PARAMETER VALUE
//   event TYPE                             an event of another type
//   record KIND                            a record of another kind
//
// False, with "line N: ..." in `error`, at the first statement that can't be read.
bool ParseDynDescription(const std::string& text, SDynFile& out, std::string& error);
