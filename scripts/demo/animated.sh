#!/usr/bin/env bash
# Demo animated entities (data/assets/demo/animated/): the cross-fade animators
# of layered entities (effects/cross_fade.xml and its short twin); a workshop
# with a mesh door (tools/dynwrite) that opens (A), rattles (B) and closes (C)
# and a sign that cross-fades through three pictures (A, B, C); and a lift
# whose cabin rides past three floors, with floor buttons, a door that keeps
# still while the cabin moves, and a button that saves the view and builds it
# again. The views' scripts call the globals of the scene runner's
# "animated" mode. Run by scripts/make-demo-data.sh (root, build, out, work, png).
set -euo pipefail
dynwrite=$build/tools/dynwrite
[ -x "$dynwrite" ] || { echo "animated.sh: build tools/dynwrite first ($dynwrite)" >&2; exit 1; }
dst=$out/demo/animated
mkdir -p "$out/effects" "$dst"

# --- The cross-fades: "first" fades the start picture out, "second" (whose
# end the entity waits for) fades the finish picture in; the entity moves
# their second keys to its speed.
crossfade() {
    cat > "$out/effects/$1" <<XML
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="entity"/>
  <MODEL type="sprite" id="finish" trans="0"/>
  <ANIMATION name="fade" active_func="second">
    <FUNC type="1d" name="first" handle="entity.trans" linear="true"><POINT t="0" val="1"/><POINT t="$2" val="0"/></FUNC>
    <FUNC type="1d" name="second" handle="finish.trans" linear="true"><POINT t="0" val="0"/><POINT t="$3" val="1"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML
}
crossfade cross_fade.xml 0.5 1
crossfade cross_fade_instant.xml 0.05 0.1

# --- The workshop: a wall, a floor, a door frame; the sign's three pictures share one place.
src=$work/animated/workshop
mkdir -p "$src"
png -size 1280x768 xc:'#6b5a48' -fill '#8a7358' -draw 'rectangle 0,560 1279,767' \
    -fill '#3b2a1a' -draw 'rectangle 0,552 1279,566' -fill '#2a1e14' -draw 'rectangle 300,240 500,556' "$src/back.png"
png -size 220x330 xc:none -fill none -stroke '#c8a060' -strokewidth 12 -draw 'rectangle 8,8 211,329' "$src/frame.png"
png -size 200x200 xc:none -fill '#c03a2a' -stroke '#f4ecd8' -strokewidth 6 -draw 'circle 100,100 100,14' "$src/sign_a.png"
png -size 200x200 xc:none -fill '#e8c040' -stroke '#f4ecd8' -strokewidth 6 -draw 'polygon 100,12 188,186 12,186' "$src/sign_b.png"
png -size 200x200 xc:none -fill '#3a8a5a' -stroke '#f4ecd8' -strokewidth 6 -draw 'rectangle 20,20 179,179' "$src/sign_c.png"
cat > "$src/layers.txt" <<'TXT'
back 0 0
frame 290 230
sign_a 820 200
sign_b 820 200
sign_c 820 200
TXT
rm -rf "$dst/workshop"
mkdir -p "$dst/workshop"
"$build/tools/sheetpack" "$src" "$dst/workshop" > /dev/null

# The door's picture: planks with a knob.
png -size 64x128 xc:'#7a4a2a' -fill '#5a3418' -draw 'rectangle 0,40 63,44' -draw 'rectangle 0,84 63,88' \
    -fill '#e8d070' -draw 'circle 52,66 52,61' "$dst/door.png"
python3 - "$work/animated/door.txt" <<'PY'
import math, sys
# The panel hangs on its left edge at x 310; its right edge swings in (A),
# rattles half open (B) and swings back (C), ten frames each.
left, right, top, bottom = 310, 490, 250, 546
def edge(f):
    if f < 10:
        return right - (right - left - 40) * f / 9
    if f < 20:
        return left + 40 + 12 * math.sin(math.pi * (f - 10) / 2.5)
    return left + 40 + (right - left - 40) * (f - 20) / 9
lines = ["# The demo door: dynwrite input.", "frames 0 29",
         "animation A 0 9 0", "animation B 10 19 0", "animation C 20 29 0",
         "material 0 demo/animated/door.png",
         f"object door 0 {left + 90} {(top + bottom) // 2} 1"]
lines += [f"vertex {left} {top} 0 0", f"vertex {right} {top} 1 0", f"vertex {right} {bottom} 1 1",
          f"vertex {left} {bottom} 0 1", "face 0 1 2", "face 0 2 3"]
for f in range(30):
    x = round(edge(f))
    # The far edge looks shorter as it swings away.
    lift = round((right - x) * 0.08)
    lines.append(f"frame {left} {top} {x} {top + lift} {x} {bottom - lift} {left} {bottom}")
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
"$dynwrite" "$work/animated/door.txt" "$dst/door.dyn"

cat > "$dst/workshop.xml" <<'XML'
<?xml version="1.0"?>
<!-- The demo workshop of the scene runner's "animated" mode: a click on the
     door plays A, then B, then C from its OnComplete; a click on the sign
     cross-fades it through A, B and C by itself. -->
<QUEST>
<VIEW name="workshop" type="base" back="back" first_create="true">
  <ANIM id="door" script="assets/demo/animated/door.dyn" level="frame" sub_level="1" speed="1">
    <STATE name="A"/><STATE name="B"/><STATE name="C"/>
    <SCRIPT content="function Pick() Animate(myId) return 'true' end
function OnComplete(s)
  if s=='A' or s=='B' then NextAnim(myId) end
  return 'true'
end"/>
  </ANIM>
  <ANIM id="sign" level="sign_a" speed="1.5">
    <STATE name="A" start_layer="sign_a" finish_layer="sign_b"/>
    <STATE name="B" start_layer="sign_b" finish_layer="sign_c"/>
    <STATE name="C" start_layer="sign_c" finish_layer="sign_a"/>
    <SCRIPT content="function Pick() Animate(myId) return 'true' end
function OnComplete(s) return 'true' end"/>
  </ANIM>
</VIEW>
</QUEST>
XML

# --- The lift: a shaft wall in front with the cabin's window; three floors
# seen through it (each with one thing on it), floor buttons, a cabin door and a
# save button.
src=$work/animated/lift
mkdir -p "$src"
png -size 1280x768 xc:'#4a4f58' -fill '#2a2d33' -draw 'rectangle 430,124 850,644' \
    -fill '#6a707a' -draw 'rectangle 120,200 260,560' "$src/back.png"
# The shaft wall above and below the window, in front of the floors that ride past.
png -size 400x134 xc:'#4a4f58' -fill '#2a2d33' -draw 'rectangle 0,124 399,133' "$src/wall_top.png"
png -size 400x134 xc:'#4a4f58' -fill '#2a2d33' -draw 'rectangle 0,0 399,10' "$src/wall_bottom.png"
floor() {  # name colour stripes
    local draw=""
    for i in $(seq 1 "$3"); do draw="$draw -draw 'rectangle $((20 + i * 40)),440 $((40 + i * 40)),500'"; done
    eval png -size 400x500 xc:"'$2'" -fill "'#00000040'" -draw "'rectangle 0,400 399,499'" \
        -fill "'#f4ecd8'" $draw "$src/$1.png"
}
floor floor1 '#7d6650' 1
floor floor2 '#5a6e8a' 2
floor floor3 '#6a8a5a' 3
png -size 80x120 xc:none -fill '#3b2a1a' -draw 'rectangle 34,30 46,116' -fill '#f0e0a0' -draw 'polygon 4,34 76,34 58,2 22,2' "$src/lamp.png"
png -size 120x100 xc:'#9a6a3a' -stroke '#5a3418' -strokewidth 6 -fill none -draw 'line 0,0 119,99' -draw 'line 119,0 0,99' "$src/crate.png"
png -size 60x60 xc:none -fill '#e8c040' -stroke '#8a6a10' -strokewidth 3 -draw 'circle 30,30 30,4' "$src/coin.png"
for n in 1 2 3; do
    png -size 80x80 xc:none -fill '#c8c8c8' -stroke '#202020' -strokewidth 4 -draw 'circle 40,40 40,6' \
        -fill '#202020' -draw "rectangle 26,$((58 - n * 12)) 54,$((62 - n * 12 + 6))" "$src/button$n.png"
done
png -size 120x60 xc:'#3a6ea5' -stroke '#f4ecd8' -strokewidth 4 -fill none -draw 'rectangle 4,4 115,55' "$src/savebutton.png"
png -size 160x400 xc:'#8a8f98' -stroke '#2a2d33' -strokewidth 4 -draw 'line 80,0 80,399' "$src/door_closed.png"
png -size 160x400 xc:none -fill '#8a8f98' -draw 'rectangle 0,0 19,399' -draw 'rectangle 140,0 159,399' "$src/door_open.png"
cat > "$src/layers.txt" <<'TXT'
back 0 0
floor1 440 134
floor2 440 134
floor3 440 134
lamp 500 444
crate 600 464
coin 700 504
wall_top 440 0
wall_bottom 440 634
button1 150 440
button2 150 340
button3 150 240
savebutton 130 620
door_closed 960 184
door_open 960 184
TXT
rm -rf "$dst/lift"
mkdir -p "$dst/lift"
"$build/tools/sheetpack" "$src" "$dst/lift" > /dev/null

button() {
    cat <<XML
  <ENTITY id="stage$1" defModel="button$1"><SCRIPT content="function Pick() MoveLift('stages','$1') return 'true' end"/></ENTITY>
XML
}
{
    cat <<'XML'
<?xml version="1.0"?>
<!-- The demo lift of the scene runner's "animated" mode: the buttons move the
     cabin (3 s a floor), the door does not open while it moves, and the blue
     button saves the view and builds it again from the save. -->
<QUEST>
<LIFT name="lift" type="base" back="back" first_create="true">
  <STAGES id="stages" defModel="floor1" cur_stage="1">
    <SCRIPT content="function OnComplete(s) return 'true' end"/>
    <STAGE id="1" back="floor1"><ENTITY id="lamp" defModel="lamp"><SCRIPT content="function Pick() return 'true' end"/></ENTITY></STAGE>
    <STAGE id="2" back="floor2"><ENTITY id="crate" defModel="crate" pick="false"/></STAGE>
    <STAGE id="3" back="floor3"><ENTITY id="coin" defModel="coin"><SCRIPT content="function Pick() return 'true' end"/></ENTITY></STAGE>
  </STAGES>
XML
    echo '  <ENTITY id="wall_top" defModel="wall_top" pick="false"/>'
    echo '  <ENTITY id="wall_bottom" defModel="wall_bottom" pick="false"/>'
    for n in 1 2 3; do button $n; done
    cat <<'XML'
  <ENTITY id="savebutton" defModel="savebutton"><SCRIPT content="function Pick() ReloadView() return 'true' end"/></ENTITY>
  <ANIM id="lift_door" level="door_closed" auto="false">
    <STATE name="open" start_layer="door_closed" finish_layer="door_open"/>
    <SCRIPT content="function Pick() Animate(myId) return 'true' end
function OnComplete(s) return 'true' end"/>
  </ANIM>
</LIFT>
</QUEST>
XML
} > "$dst/lift.xml"
