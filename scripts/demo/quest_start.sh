#!/usr/bin/env bash
# The demo game: the quest "start" that the main menu's "play" loads
# (data/assets/quests/quest_start/). One location, the hall, with its guide's
# welcome, a key to take and a chest to open with it; the chest's close-up
# holds a medal for the inventory and a note for the journal; a door leads to
# the attic, a hidden-object scene of three things named on its task lines; a
# picture on the wall is the brick puzzle and the other door opens the balance
# scale, a close-up puzzle like the bricks (the HUD offers "skip" and shows its
# rules). The chest shows whether it is locked, open or emptied; an acrobat
# on a swing under the ceiling holds out a ring to take. Once the
# attic and both puzzles are done, the hall plays the cut-scene "video/cut_a"
# (with its subtitles); back in the hall the game says it is over. What is
# done stays shut with a remark (the emptied chest, the whole picture, the
# doors of the tidy attic and of the balanced scale), so that the hint and
# its way search lead only to what is left.
# Files: loc.xml (the start view), start.xml (the quest script and the view
# definitions; start2.xml, the puzzle gallery behind the hall's arch, comes
# from scripts/demo/gallery.sh), hint.xml (hint points, also the porch's of the hint demo),
# icons2/ (the item icons, added to the preloaded icons/), a picture folder per
# view, swing/ (the acrobat's dynamic object) and the chest's sound. The brick
# puzzle reuses the pictures of scripts/demo/puzzle_views.sh, which runs
# before this script; the balance is
# an 800 x 600 close-up of its own laid out with that demo's pieces, and its
# view is named "weight", the name the balance's pans move their weights to.
# Run by scripts/make-demo-data.sh (root, build, out, work and png come from there).
set -euo pipefail
dst=$out/quests/quest_start
src=$work/quest_start
mkdir -p "$dst" "$src" "$out/sound"

pack() {  # view folder
    rm -f "$dst/$1"/*.png "$dst/$1"/batch.xml "$dst/$1"/layers.xml
    mkdir -p "$dst/$1"
    "$build/tools/sheetpack" "$src/$1" "$dst/$1" > /dev/null
}

# --- The hall: a panelled room, two doors, a framed picture, the chest and the key.
d=$src/hall
mkdir -p "$d"
png -size 1280x768 xc:'#5e4a3a' -fill '#7a6048' -draw 'rectangle 0,520 1279,767' \
    -stroke '#4a3828' -strokewidth 3 -draw 'line 0,520 1279,520' -stroke none \
    -fill '#6a5442' -draw 'rectangle 0,440 1279,520' -fill '#f0e0a0' -draw 'circle 640,60 640,40' "$d/back.png"
door() {  # file colour
    png -size 160x300 xc:none -fill "$2" -stroke '#2a1a10' -strokewidth 4 -draw 'roundrectangle 2,2 157,297 14,14' \
        -fill '#e8d070' -stroke none -draw 'circle 130,160 130,150' "$1"
}
door "$d/door_attic.png" '#6a4a2a'
door "$d/door_scale.png" '#4a5a6a'
png -size 200x150 xc:none -fill '#8a6a30' -draw 'rectangle 0,0 199,149' \
    -fill '#3a78c8' -draw 'rectangle 14,14 185,135' -fill '#f0c860' -draw 'circle 140,50 140,30' \
    -fill '#4f7a30' -draw 'ellipse 80,135 90,40 0,360' "$d/frame.png"
png -size 240x160 xc:none -fill '#7a4a20' -stroke '#3a2010' -strokewidth 4 -draw 'roundrectangle 2,40 237,157 10,10' \
    -draw 'roundrectangle 2,2 237,50 20,20' -fill '#d0a030' -stroke none -draw 'rectangle 108,44 132,80' \
    -fill '#3a2010' -draw 'rectangle 116,56 124,72' "$d/chest.png"
# Open: the lid stands up behind a dark red inside; with the medal's glint and
# the note's corner while it holds them, bare once emptied.
png -size 240x210 xc:none -fill '#6a3a18' -stroke '#3a2010' -strokewidth 4 -draw 'polygon 12,4 228,4 236,64 4,64' \
    -fill '#2a1008' -draw 'rectangle 10,60 230,100' -fill '#7a4a20' -draw 'roundrectangle 2,90 237,207 10,10' \
    -fill '#d0a030' -stroke none -draw 'rectangle 108,94 132,118' "$work/chest_bare.png"
png "$work/chest_bare.png" "$d/chest_empty.png"
png "$work/chest_bare.png" -fill '#c03a3a' -draw 'polygon 70,58 90,58 86,70 74,70' -fill '#e8c040' -stroke '#6a5010' \
    -strokewidth 2 -draw 'circle 80,82 80,71' -fill '#f4ecd8' -stroke '#8a7a5a' -draw 'polygon 140,70 190,64 192,92 142,96' \
    "$d/chest_open.png"
# The arch to the puzzle gallery (scripts/demo/gallery.sh): warm light and gilded frames beyond it.
png -size 160x250 xc:none -fill '#8a8070' -stroke '#4a4438' -strokewidth 4 \
    -draw 'path "M 2,248 L 2,80 A 78,78 0 0 1 158,80 L 158,248 Z"' -stroke none \
    -fill '#7a5a40' -draw 'path "M 22,248 L 22,84 A 58,58 0 0 1 138,84 L 138,248 Z"' \
    -fill '#b8903c' -draw 'rectangle 36,110 70,140' -draw 'rectangle 90,110 124,140' -draw 'rectangle 36,160 70,190' \
    -draw 'rectangle 90,160 124,190' -fill '#5a1a20' -draw 'rectangle 22,220 138,248' \
    -fill '#c8a35a' -stroke '#6a5020' -strokewidth 2 -draw 'roundrectangle 40,46 120,70 5,5' -stroke none \
    -font DejaVu-Serif-Bold -pointsize 13 -fill '#3a2410' -gravity north -annotate +0+50 'Gallery' "$d/arch_gallery.png"
png -size 100x44 xc:none -fill '#e8c040' -stroke '#6a5010' -strokewidth 3 -draw 'circle 20,22 20,4' \
    -draw 'rectangle 38,18 96,26' -draw 'rectangle 76,26 84,40' "$d/key.png"
# The key lies on the floor by the attic door, clear of the remark panel over
# the middle of the floor; the walls keep room for further doors.
cat > "$d/layers.txt" <<'TXT'
back 0 0
door_attic 100 220
door_scale 1020 220
frame 540 140
chest 520 400
chest_open 520 350
chest_empty 520 350
key 170 580
arch_gallery 320 270
ring 916 204
TXT
png -size 32x32 xc:none -fill none -stroke '#e8c040' -strokewidth 5 -draw 'circle 16,18 16,7' \
    -fill '#3ab0d8' -stroke '#1a5a70' -strokewidth 1 -draw 'circle 16,5 16,1' "$d/ring.png"
pack hall

# --- The swing under the ceiling right of the picture: a wooden acrobat on a
# trapeze holds out a ring to take; touched, it swings twice, less and less,
# and hangs still again (a dynamic object made with tools/dynwrite; the ring is
# its mesh object "ring", picture and all).
dynwrite=$build/tools/dynwrite
[ -x "$dynwrite" ] || { echo "quest_start.sh: build tools/dynwrite first ($dynwrite)" >&2; exit 1; }
rm -rf "${dst:?}/swing"
mkdir -p "$dst/swing"
png -size 4x16 xc:'#8a6a40' -fill '#5a4020' -draw 'rectangle 0,0 0,15' "$dst/swing/rope.png"
png -size 112x12 xc:none -fill '#6a4a2a' -stroke '#3a2410' -strokewidth 2 -draw 'roundrectangle 1,1 110,10 4,4' \
    "$dst/swing/bar.png"
# The acrobat: a round head, a striped body on the bar, legs hanging down and
# the right arm held out to the ring.
png -size 64x120 xc:none -fill '#f0c8a0' -stroke '#5a3a20' -strokewidth 2 -draw 'circle 32,16 32,4' \
    -fill '#c83a3a' -draw 'roundrectangle 18,30 46,76 6,6' -stroke none -fill '#f4ecd8' -draw 'rectangle 19,44 45,50' \
    -draw 'rectangle 19,58 45,64' -fill '#3a5a8a' -stroke '#1a2a4a' -strokewidth 2 -draw 'rectangle 20,84 29,118' \
    -draw 'rectangle 35,84 44,118' -fill '#f0c8a0' -stroke '#5a3a20' -draw 'polygon 44,36 63,34 63,42 46,44' \
    "$dst/swing/acrobat.png"
cp "$d/ring.png" "$dst/swing/ring.png"
python3 - "$work/swing.txt" <<'PY'
import math, sys
# Everything turns about the hook in the ceiling at (890, 0): two swings of
# 30 frames each, from 0.25 rad to each side down to nothing.
px, py, frames = 890, 0, 60
lines = ["# The hall's swing: dynwrite input.", f"frames 0 {frames - 1}", f"animation swing 0 {frames - 1} 0",
         "material 0 quests/quest_start/swing/rope.png", "material 1 quests/quest_start/swing/bar.png",
         "material 2 quests/quest_start/swing/acrobat.png", "material 3 quests/quest_start/swing/ring.png"]
def turned(points, f):
    a = 0.25 * (1 - f / (frames - 1)) * math.sin(4 * math.pi * f / (frames - 1))
    c, s = math.cos(a), math.sin(a)
    return [(px + (x - px) * c - (y - py) * s, py + (x - px) * s + (y - py) * c) for x, y in points]
def obj(name, material, z, left, top, right, bottom):
    corners = [(left, top), (right, top), (right, bottom), (left, bottom)]
    out = [f"object {name} {material} {(left + right) // 2} {(top + bottom) // 2} {z}"]
    out += [f"vertex {x} {y} {u} {v}" for (x, y), (u, v) in zip(corners, [(0, 0), (1, 0), (1, 1), (0, 1)])]
    out += ["face 0 1 2", "face 0 2 3"]
    # Whole x values: the XML twin keeps them so.
    out += ["frame " + " ".join(f"{round(x)} {y:.3f}" for x, y in turned(corners, f)) for f in range(frames)]
    return out
lines += obj("rope_left", 0, 0, 840, 0, 844, 250)
lines += obj("rope_right", 0, 0, 936, 0, 940, 250)
lines += obj("bar", 1, 1, 834, 244, 946, 256)
lines += obj("acrobat", 2, 2, 858, 170, 922, 290)
lines += obj("ring", 3, 3, 916, 204, 948, 236)
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
"$dynwrite" "$work/swing.txt" "$dst/swing/swing.dyn"

# --- The chest's close-up (800 x 600): a medal and a folded note on red cloth.
d=$src/chest
mkdir -p "$d"
png -size 800x600 xc:'#5a2a20' -fill '#7a3a2a' -draw 'rectangle 40,40 759,559' \
    -stroke '#3a1a10' -strokewidth 6 -fill none -draw 'rectangle 40,40 759,559' "$d/back.png"
png -size 120x160 xc:none -fill '#c03a3a' -draw 'polygon 30,0 90,0 75,70 45,70' \
    -fill '#e8c040' -stroke '#6a5010' -strokewidth 4 -draw 'circle 60,110 60,64' "$d/medal.png"
png -size 180x120 xc:none -fill '#f4ecd8' -stroke '#8a7a5a' -strokewidth 3 -draw 'polygon 4,20 170,4 176,100 10,116' \
    -stroke '#6a6a7a' -strokewidth 2 -draw 'line 30,40 140,30' -draw 'line 30,60 150,50' -draw 'line 30,80 120,72' "$d/note.png"
printf 'back 0 0\nmedal 220 200\nnote 460 260\n' > "$d/layers.txt"
pack chest

# --- The attic: beams, crates and cobwebs; a cup, a bell and a feather to find.
d=$src/attic
mkdir -p "$d"
png -size 1280x768 xc:'#4a4038' -fill '#5a4a3a' -draw 'polygon 0,0 640,0 0,360' -draw 'polygon 1279,0 640,0 1279,360' \
    -fill '#3a3028' -draw 'rectangle 0,600 1279,767' \
    -fill '#8a6a40' -draw 'rectangle 140,420 400,600' -draw 'rectangle 880,380 1180,600' -draw 'rectangle 520,480 720,600' \
    -stroke '#5a4020' -strokewidth 3 -draw 'line 140,510 400,510' -draw 'line 880,490 1180,490' -stroke none \
    -fill '#c0b8a8' -draw 'circle 1180,40 1180,10' -fill '#9cc4d8' -draw 'roundrectangle 600,420 650,480 8,8' "$d/back.png"
png -size 90x80 xc:none -fill '#f4ecd8' -stroke '#3b2a1a' -strokewidth 3 -draw 'roundrectangle 4,6 66,76 10,10' \
    -fill none -draw 'ellipse 70,40 16,18 -90,90' "$d/cup.png"
png -size 80x90 xc:none -fill '#d0a030' -stroke '#5a4010' -strokewidth 3 \
    -draw 'path "M 10,74 C 10,20 70,20 70,74 Z"' -draw 'circle 40,82 40,74' "$d/bell.png"
# A quill: a curved shaft and a soft vane along it, with a few barbs.
png -size 150x64 xc:none -fill '#eef2f6' -stroke '#8a96a4' -strokewidth 2 \
    -draw 'path "M 26,52 C 44,24 92,6 144,4 C 130,20 110,28 92,34 L 98,38 C 74,48 52,54 26,52 Z"' \
    -stroke '#aab4c0' -strokewidth 1 -draw 'line 52,44 66,28' -draw 'line 74,40 90,22' -draw 'line 98,32 112,14' \
    -stroke '#6a5a4a' -strokewidth 2 -fill none -draw 'path "M 4,62 C 40,44 94,16 144,4"' "$d/feather.png"
printf 'back 0 0\ncup 220 330\nbell 960 290\nfeather 560 536\n' > "$d/layers.txt"
pack attic

# --- The brick picture of the puzzle demo.
from=$out/demo/puzzles/bricks
[ -f "$from/layers.xml" ] || { echo "quest_start.sh: $from is missing (scripts/demo/puzzle_views.sh)" >&2; exit 1; }
rm -rf "${dst:?}/bricks"
mkdir -p "$dst/bricks"
cp "$from"/batch.xml "$from"/layers.xml "$from"/*.png "$dst/bricks/"

# --- The balance as an 800 x 600 close-up: the beam (400 wide) on its stand,
# the pans hanging from its ends, the weights of 1, 2 and 5 and the test tube on
# a shelf below. The places where the pans hold a weight ("_wN_place_left") and
# the tube ("prob_place", the tube as it stands on the right pan) lie on the
# pans' plates, laid out as in the puzzle demo's balance.
d=$src/weight
mkdir -p "$d"
png -size 800x600 xc:'#30343e' -fill '#3a3f4a' -draw 'rectangle 24,24 775,575' -fill '#4a4236' \
    -draw 'rectangle 24,460 775,575' -stroke '#2a2620' -strokewidth 3 -draw 'line 24,460 775,460' -stroke none \
    -fill '#5a4a30' -draw 'rectangle 390,120 410,400' -draw 'rectangle 320,390 480,420' "$d/back.png"
# The beam, the pans, the weights, the tube and the places on the pans are the
# pieces of the puzzle demo's balance (scripts/demo/puzzle_views.sh).
for piece in beam chasha1 chasha2 w1 w2 w5 prob prob_place _w1_place_left _w2_place_left _w5_place_left; do
    cp "$work/pv/weight/$piece.png" "$d/"
done
cat > "$d/layers.txt" <<'TXT'
back 0 0
beam 200 100
chasha1 108 104
chasha2 508 104
_w1_place_left 134 211
_w2_place_left 251 206
_w5_place_left 190 199
prob_place 588 157
w1 140 490
w2 240 482
w5 350 472
prob 620 470
TXT
pack weight

# --- Item icons: the inventory's pictures of the key and the medal, the key
# case the walking demo's guide hands over, and the placeholder "ph" of items
# without one.
d=$src/icons2
mkdir -p "$d"
png -size 80x36 xc:none -fill '#e8c040' -stroke '#6a5010' -strokewidth 3 -draw 'circle 16,18 16,4' \
    -draw 'rectangle 30,14 76,20' "$d/key.png"
png -size 60x80 xc:none -fill '#c03a3a' -draw 'polygon 15,0 45,0 38,35 22,35' \
    -fill '#e8c040' -stroke '#6a5010' -strokewidth 3 -draw 'circle 30,55 30,33' "$d/medal.png"
png -size 48x48 xc:none -fill '#8a8a90' -stroke '#404048' -strokewidth 3 -draw 'circle 24,24 24,4' "$d/ph.png"
png -size 48x48 xc:none -fill none -stroke '#e8c040' -strokewidth 7 -draw 'circle 24,27 24,11' \
    -fill '#3ab0d8' -stroke '#1a5a70' -strokewidth 2 -draw 'circle 24,8 24,2' "$d/ring.png"
png -size 64x48 xc:none -fill '#7a4a2a' -stroke '#3a2010' -strokewidth 3 -draw 'roundrectangle 4,10 59,43 8,8' \
    -fill '#c89a50' -stroke none -draw 'rectangle 27,20 36,32' -fill none -stroke '#3a2010' -strokewidth 3 \
    -draw 'arc 22,2 41,20 180,360' "$d/key_case.png"
printf 'key 0 0\nmedal 0 0\nph 0 0\nring 0 0\nkey_case 0 0\n' > "$d/layers.txt"
pack icons2

# --- The chest's sound: a short creak going down.
python3 - "$work" <<'PY'
import math, struct, sys, wave
rate, seconds = 22050, 0.4
with wave.open(f"{sys.argv[1]}/chest_open.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    frames = bytearray()
    for i in range(int(rate * seconds)):
        t = i / rate
        f = 320 - 200 * t
        frames += struct.pack("<h", int(7000 * math.exp(-t * 6) * math.sin(2 * math.pi * f * t)))
    w.writeframes(bytes(frames))
PY
oggenc -Q -q 0 --serial 1 -o "$out/sound/chest_open.ogg" "$work/chest_open.wav"

# --- The start view, and the hint points: the chest's lock, and the handle
# of the hint demo's porch door (scripts/demo/tutorial.sh).
echo '<LOC loc="hall"/>' > "$dst/loc.xml"
cat > "$dst/hint.xml" <<'XML'
<LAYER tex="#porch:yard" x="700" y="380" w="20" h="20"/>
<LAYER tex="#hall:chest" x="630" y="452" w="20" h="20"/>
XML

# --- The quest file.
cat > "$dst/start.xml" <<'XML'
<?xml version="1.0"?>
<!-- The demo game. Every view's pictures are in the folder of its name; the
     hall's values attic_done, bricks_done and weight_done mark what is solved. -->
<PART>
<SCRIPT><![CDATA[function AllDone()
  if GetViewValue('hall', 'attic_done') == 'true' and GetViewValue('hall', 'bricks_done') == 'true'
      and GetViewValue('hall', 'weight_done') == 'true' then
    return 'true'
  end
  return 'false'
end
function ChestLook()
  -- The chest shows what it is: locked (its first picture), open with
  -- something inside, or open and empty.
  if GetValue('chest', 'open') ~= 'true' then
    return 'true'
  end
  if GetViewValue('hall', 'spare_key') == 'true' and GetViewValue('hall', 'medal_taken') == 'true'
      and GetViewValue('hall', 'note_taken') == 'true' then
    SetModel('chest', 'hall!chest_empty')
  else
    SetModel('chest', 'hall!chest_open')
  end
  return 'true'
end
function OnCloseVideo(name, arg)
  if name == 'end' then
    QuestTalk('demo_the_end', '')
  end
  return 'true'
end]]></SCRIPT>
<VIEW name="hall" type="base" back="back">
  <LINKS>
    <VIEW name="chest"/><VIEW name="bricks"/><VIEW name="attic"/><VIEW name="weight"/>
    <PATH name="attic" source="attic" active="true"/>
    <PATH name="weight" source="weight" active="true"/>
    <PATH name="gallery" source="gallery" active="true"/>
    <APPLY id="key" active="true"/>
  </LINKS>
  <SCRIPT><![CDATA[function OnOpen()
  SetViewValue(myId, 'visits', GetViewValue(myId, 'visits') .. '+')
  if GetViewValue(myId, 'welcomed') ~= 'true' then
    SetViewValue(myId, 'welcomed', 'true')
    ShowProf('demo_prof_hall', '', '')
    QuestTalk('demo_welcome', '')
  end
  RunGlobal('ChestLook')
  CheckEnd()
  return 'true'
end
function CheckEnd()
  if RunGlobal('AllDone') == 'true' and GetViewValue(myId, 'the_end') ~= 'true' then
    SetViewValue(myId, 'the_end', 'true')
    ShowFilm('end', 'video/cut_a', 'hall')
  end
  return 'true'
end]]></SCRIPT>
  <ENTITY id="attic" defModel="door_attic" cursor_over="away">
    <SCRIPT><![CDATA[function Pick()
  -- A hidden-object scene always wants the player while its door leads there:
  -- once its things are found the door stays shut, so neither the hint nor
  -- its way search leads back to it.
  if GetViewValue('hall', 'attic_done') == 'true' then
    QuestTalk('demo_attic_tidy', '')
    return 'false'
  end
  OpenView('attic', '')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="weight" defModel="door_scale" cursor_over="lupa">
    <SCRIPT><![CDATA[function Pick()
  -- Balanced, the scale is nothing more to do: its weights could still be
  -- taken, and the hint's way search would lead back to them.
  if GetViewValue('hall', 'weight_done') == 'true' then
    QuestTalk('demo_scale_balanced', '')
    return 'false'
  end
  OpenView('weight', '')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="gallery" defModel="arch_gallery" cursor_over="away">
    <SCRIPT><![CDATA[function Pick()
  OpenView('gallery', '')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="frame" defModel="frame" cursor_over="lupa">
    <SCRIPT><![CDATA[function Pick()
  -- Once whole, the picture is nothing more to do (nor a hint's target).
  if GetViewValue('hall', 'bricks_done') == 'true' then
    QuestTalk('demo_picture_whole', '')
    return 'false'
  end
  OpenView('bricks', '')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="chest" defModel="chest">
    <SCRIPT><![CDATA[function Apply(id)
  if id == 'key' and GetValue(myId, 'open') ~= 'true' then
    SetValue(myId, 'open', 'true')
    DeleteObj('key')
    PlaySound('chest_open')
    AddPage('key', 'false')
    RunGlobal('ChestLook')
    return 'true'
  end
  return 'false'
end
function Pick()
  if GetValue(myId, 'open') ~= 'true' then
    QuestTalk('demo_chest_locked', '')
    return 'false'
  end
  -- The close-up opens while it holds something: the guide's first visit,
  -- the medal or the note. Emptied, the chest is nothing more to do (nor a
  -- hint's target).
  if GetViewValue('hall', 'spare_key') == 'true' and GetViewValue('hall', 'medal_taken') == 'true'
      and GetViewValue('hall', 'note_taken') == 'true' then
    QuestTalk('demo_chest_empty', '')
    return 'false'
  end
  OpenView('chest', '')
  -- The first look inside brings the guide, who leaves a spare key.
  if GetViewValue('hall', 'spare_key') ~= 'true' then
    SetViewValue('hall', 'spare_key', 'true')
    ShowProf('demo_prof_spare_key', 'key', '')
  end
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="key" defModel="key">
    <SCRIPT><![CDATA[function Pick()
  CatchObj(myId)
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <!-- The acrobat holds out its ring while the ring shows in its hand; touched,
       it swings and the ring flies from the hand into the inventory. -->
  <ANIM id="swing" script="assets/quests/quest_start/swing/swing.dyn" level="ring" speed="0.4" interpol="true">
    <STATE name="swing"/>
    <SCRIPT><![CDATA[function Pick()
  if GetValue(myId, '_ring') == '0' then
    return 'false'
  end
  Animate(myId)
  PickObj('ring', myId, 'ring')
  return 'true'
end
function OnComplete(state)
  return 'true'
end]]></SCRIPT>
  </ANIM>
  <ENTITY id="ring" defModel="ring" draw="false" pick="false"/>
</VIEW>
<VIEW name="chest" type="child" back="back">
  <LINKS><VIEW name="hall"/></LINKS>
  <ENTITY id="medal" defModel="medal">
    <SCRIPT><![CDATA[function Pick()
  PickObj(myId)
  SetViewValue('hall', 'medal_taken', 'true')
  RunGlobal('ChestLook')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="note" defModel="note">
    <SCRIPT><![CDATA[function Pick()
  AddPage('garden', 'true')
  DeleteObj(myId)
  SetViewValue('hall', 'note_taken', 'true')
  RunGlobal('ChestLook')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
</VIEW>
<HOG name="attic" type="base" back="back" arrow="hall">
  <LINKS><VIEW name="hall"/></LINKS>
  <SCRIPT><![CDATA[function OnOpen()
  AddHogTask('attic3')
  return 'true'
end
function OnHogComplete(task)
  PlaySound('hog_complete')
  SetViewValue('hall', 'attic_done', 'true')
  OpenView('hall', '')
  return 'true'
end]]></SCRIPT>
  <TASKS>
    <GROUP name="attic3">
      <!-- One line a thing, side by side across the task area. -->
      <TEXT id="cup" label="demo_find_cup" x="260" y="72"><TARGET id="cup"/></TEXT>
      <TEXT id="bell" label="demo_find_bell" x="460" y="72"><TARGET id="bell"/></TEXT>
      <TEXT id="feather" label="demo_find_feather" x="660" y="72"><TARGET id="feather"/></TEXT>
    </GROUP>
  </TASKS>
  <HOG id="cup" hog="attic3" effect="hide" defModel="cup"/>
  <HOG id="bell" hog="attic3" effect="hide" defModel="bell"/>
  <HOG id="feather" hog="attic3" effect="hide" defModel="feather"/>
</HOG>
<BRICKGAMEVIEW name="bricks" type="child" back="back" fall_speed="400" sound_get="sound/brick_lift" sound="sound/brick_drop">
  <LINKS><VIEW name="hall"/></LINKS>
  <SCRIPT><![CDATA[function OnOpen()
  -- A solved puzzle is only looked at: no hint, no puzzle buttons.
  if GetViewValue(myId, 'is_done') ~= 'true' then
    InitMiniGame(myId)
  end
  return 'true'
end
function OnInit()
  return 'true'
end
function OnReady()
  SetViewValue('hall', 'bricks_done', 'true')
  CloseView(myId)
  RunGlobalView('hall', 'CheckEnd')
  return 'true'
end]]></SCRIPT>
  <ENTITY id="stena" defModel="stena" pick="false"/>
  <BRICK id="b1"/>
  <BRICK id="b2"/>
  <BRICK id="b3"/>
  <BRICK id="b4"/>
  <BRICK id="b5"/>
  <BRICK id="b6"/>
</BRICKGAMEVIEW>
<WEIGHTER name="weight" type="child" back="back">
  <LINKS><VIEW name="hall"/></LINKS>
  <SCRIPT><![CDATA[function OnOpen()
  if GetViewValue(myId, 'is_done') ~= 'true' then
    InitMiniGame(myId)
  end
  Watch()
  return 'true'
end
function Watch()
  if GetViewValue(myId, 'is_done') == 'true' then
    return 'true'
  end
  if GetValue('prob', 'done') == 'true' and GetHandName() == '' then
    OnMiniFinish(myId)
  else
    DelayAction('0.5', "RunGlobalView('weight', 'Watch')")
  end
  return 'true'
end
function OnInit()
  return 'true'
end
function OnReady()
  SetViewValue('hall', 'weight_done', 'true')
  CloseView(myId)
  RunGlobalView('hall', 'CheckEnd')
  return 'true'
end]]></SCRIPT>
  <CHASHA id="chasha1" defModel="chasha1" cent_x="92" cent_y="6" allow="true" pick="false"/>
  <CHASHA id="chasha2" defModel="chasha2" cent_x="92" cent_y="6" pick="false"/>
  <WEIGHER id="beam" defModel="beam" friction="0" pick="false"/>
XML
for gir in w1:1 w2:2 w5:5 prob:3; do
    cat >> "$dst/start.xml" <<XML
  <GIR id="${gir%%:*}" defModel="${gir%%:*}" w="${gir#*:}" cursor_over="hand">
    <SCRIPT><![CDATA[function Pick()
  CatchObj(myId)
  return 'true'
end]]></SCRIPT>
  </GIR>
XML
done
printf '</WEIGHTER>\n</PART>\n' >> "$dst/start.xml"
