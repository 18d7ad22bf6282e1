#!/usr/bin/env bash
# The guide character: "effects/professor.xml" with the mesh "professor"
# (effects/professor.dyn over the loose sheet effects/professor.png, written
# by tools/dynwrite) whose body parts show what the guide brings: "arm" with
# "flask" or "key" held out, else "shoulder" and "forearm" hanging; "cepohca"
# is the cap and "blik6" the glint on the spectacles. "show" slides the figure
# in from the right, "hide" out. "effects/character.xml" is the speech bubble
# beside it.
# Run by scripts/make-demo-data.sh (root, build, out, work and png come from there).
set -euo pipefail
dynwrite=$build/tools/dynwrite
[ -x "$dynwrite" ] || { echo "guide.sh: build tools/dynwrite first ($dynwrite)" >&2; exit 1; }
mkdir -p "$out/effects"

# The sheet, 256 x 256: one region per body part.
png -size 256x256 xc:none \
    -fill '#5a3a28' -stroke '#2a1a10' -strokewidth 3 -draw 'roundrectangle 4,4 92,156 20,20' \
    -fill '#d8b89a' -draw 'polygon 38,4 58,4 48,40' \
    -fill '#f0d0b0' -stroke '#6a4a30' -strokewidth 2 -draw 'circle 128,32 128,4' \
    -fill none -stroke '#303030' -draw 'circle 118,30 118,22' -draw 'circle 138,30 138,22' \
    -fill '#3a3a5a' -stroke '#1a1a2a' -draw 'roundrectangle 162,8 222,36 8,8' \
    -fill '#ffffff' -stroke none -draw 'circle 240,16 240,6' \
    -fill '#5a3a28' -stroke '#2a1a10' -strokewidth 2 -draw 'roundrectangle 8,164 40,220 10,10' \
    -fill '#5a3a28' -draw 'roundrectangle 56,164 88,220 10,10' \
    -fill '#5a3a28' -draw 'roundrectangle 98,80 158,112 12,12' -fill '#f0d0b0' -draw 'circle 104,96 104,86' \
    -fill '#a0e0c0' -stroke '#305040' -draw 'polygon 176,70 192,70 192,84 204,120 164,120 176,84' \
    -fill '#e8c040' -stroke '#6a5010' -draw 'circle 222,96 222,84' -draw 'rectangle 230,92 252,100' \
    "$out/effects/professor.png"
python3 - "$work/professor.txt" <<'PY'
import sys
lines = ["# The guide: dynwrite input.", "frames 0 1", "animation default 0 1 1",
         "material 0 effects/professor.png 255 255"]

def uv(x0, y0, x1, y1):
    return [(x0 / 256, y0 / 256), (x1 / 256, y0 / 256), (x1 / 256, y1 / 256), (x0 / 256, y1 / 256)]

def obj(name, region, x0, y0, x1, y1, z):
    corners = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    out = [f"object {name} 0 {(x0 + x1) // 2} {(y0 + y1) // 2} {z}"]
    out += [f"vertex {x} {y} {u:.4f} {v:.4f}" for (x, y), (u, v) in zip(corners, uv(*region))]
    out += ["face 0 1 2", "face 0 2 3"]
    out += ["frame " + " ".join(f"{x} {y}" for x, y in corners)] * 2
    return out

parts = [  # name, sheet region, screen rectangle, depth
    ("coat", (4, 4, 92, 156), 1060, 420, 1210, 768, 0),
    ("head", (100, 4, 156, 60), 1090, 330, 1172, 422, 1),
    ("cepohca", (162, 8, 222, 36), 1086, 304, 1176, 346, 2),
    ("blik6", (230, 6, 250, 26), 1144, 360, 1158, 374, 3),
    ("shoulder", (8, 164, 40, 220), 1044, 440, 1078, 610, 1),
    ("forearm", (56, 164, 88, 220), 1040, 600, 1072, 700, 1),
    ("arm", (98, 80, 158, 112), 976, 410, 1072, 462, 2),
    ("flask", (164, 70, 204, 120), 948, 360, 992, 430, 3),
    ("key", (208, 84, 254, 108), 940, 388, 1000, 414, 3),
]
for name, region, x0, y0, x1, y1, z in parts:
    lines += obj(name, region, x0, y0, x1, y1, z)
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
"$dynwrite" "$work/professor.txt" "$out/effects/professor.dyn"
# The figure slides in from the right edge ("show") and back out ("hide").
# Its pivot and "pos" are the same point, so at rest every vertex stands where
# the sheet above places it. A mesh takes a new "pos" only when its angle or
# scale changes, so each slide leans the figure into its walk ("angle", back
# to upright at the end of "show"): the lean carries the move to the mesh.
# Between its two (equal) frames the mesh redraws its vertices only while it
# interpolates ("interpol"), so the figure follows every update.
cat > "$out/effects/professor.xml" <<'XML'
<?xml version="1.0"?>
<!-- The guide: the mesh "professor" slides in ("show") and out ("hide"), leaning as it walks. -->
<ANIMATOR>
  <MODEL type="dynamic_object" id="professor" script="assets/effects/professor.dyn" anim_speed="400" interpol="true"
         cent_x="1075" cent_y="450" x="1435" y="450" angle="-0.08"/>
  <ANIMATION name="show" active_func="slide">
    <FUNC type="2d" name="slide" handle="professor.pos" linear="true"><POINT t="0" x="1435" y="450"/><POINT t="0.8" x="1075" y="450"/></FUNC>
    <FUNC type="1d" name="lean" handle="professor.angle" linear="true"><POINT t="0" val="-0.08"/><POINT t="0.8" val="0"/></FUNC>
  </ANIMATION>
  <ANIMATION name="hide" active_func="slide">
    <FUNC type="2d" name="slide" handle="professor.pos" linear="true"><POINT t="0" x="1075" y="450"/><POINT t="0.8" x="1435" y="450"/></FUNC>
    <FUNC type="1d" name="lean" handle="professor.angle" linear="true"><POINT t="0" val="0"/><POINT t="0.8" val="0.08"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML

# The speech bubble: a parchment panel around the phrase, left of the guide.
png -size 48x40 xc:none -fill '#fbf6e8' -stroke '#6a5010' -strokewidth 2 -draw 'roundrectangle 1,1 46,38 12,12' \
    "$out/effects/character_bubble.png"
cat > "$out/effects/character.xml" <<'XML'
<?xml version="1.0"?>
<!-- The guide's speech bubble: the pivot moves the panel and its text together. -->
<ANIMATOR>
  <MODEL type="talk_bubble" id="bubble" tex="effects/character_bubble.png" trans="0"
         left_out="0" left_cent="12" right_cent="36" right_out="48"
         top_out="0" top_cent="12" bottom_cent="28" bottom_out="40"/>
  <MODEL type="text" id="bubble_text" font="JakobC" size="22" w="360" h="120" align_x="center" align_y="center"
         red="0.23" green="0.16" blue="0.1" trans="0"/>
  <MODEL type="v2_comm_handle" id="bubble_pivot" x="800" y="350">
    <HNDLE name="bubble.pos"/><HNDLE name="bubble_text.pos"/>
  </MODEL>
</ANIMATOR>
XML
