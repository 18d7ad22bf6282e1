#!/usr/bin/env bash
# The letter lock of the gallery (MINIZAMOK "lock"): a close-up of 800 x 600,
# a brass lock plate on an oak door with "QUILL" engraved before four windows;
# behind each window a wheel of five letters turns a step at a time with the
# arrow keys above and below it (the common button sheet's "arrow_up" and
# "arrow_down"), at most two steps either way. "QUILLMOOR" opens the lock.
# Writes data/assets/quests/quest_start/lock/ (layers: back, the wheels
# wheel1..wheel4, the door in front of them, the places of the buttons
# w<n>_up and w<n>_down)
# and effects/move.xml, the slide of a wheel.
# Run by scripts/demo/gallery.sh (root, build, out, work, png and pack_view set).
set -euo pipefail
s=$work/puzzles/lock
mkdir -p "$s" "$out/effects"

# --- Behind the door: the dark cavity the wheels turn in.
png -size 800x600 xc:'#1a120a' "$s/back.png"

# --- The wheels: ivory drums of five letters, 64 units a letter; the middle
# letter stands in the window at rest.
wheels=(ATSKM EOANI URIOE RDELT)
for i in 0 1 2 3; do
    letters=${wheels[$i]}
    draw=()
    seams=()
    for r in 0 1 2 3 4; do
        draw+=(-annotate "+0+$(( r * 64 + 6 ))" "${letters:r:1}")
        [ $r -gt 0 ] && seams+=(-draw "line 4,$(( r * 64 )) 59,$(( r * 64 ))")
    done
    png -size 64x320 gradient:'#fff8e4'-'#d8c8a0' \
        -fill '#00000010' -draw 'rectangle 0,0 7,319' -draw 'rectangle 56,0 63,319' \
        -font DejaVu-Serif-Bold -pointsize 44 -fill '#3a2a18' -gravity north "${draw[@]}" \
        -gravity northwest -stroke '#00000030' "${seams[@]}" \
        "$s/wheel$(( i + 1 )).png"
done

# --- The door in front of the wheels: dark oak planks and a brass plate
# with "QUILL" engraved before four windows (60 x 60, cut out over the wheels
# at x 380, 460, 540, 620 and y 300) and a keyhole below.
planks=()
for x in 0 160 320 480 640; do planks+=(-draw "line $x,0 $x,599"); done
holes=()
rims=()
for x in 380 460 540 620; do
    holes+=(-draw "rectangle $(( x - 30 )),270 $(( x + 29 )),329")
    rims+=(-draw "roundrectangle $(( x - 34 )),266 $(( x + 33 )),333 6,6")
done
png -size 800x600 gradient:'#5a3a22'-'#3a2414' -stroke '#2a1a0c' -strokewidth 3 "${planks[@]}" -stroke none \
    -fill '#2a1a0c' -draw 'circle 80,40 80,34' -draw 'circle 720,40 720,34' -draw 'circle 80,560 80,554' \
    -draw 'circle 720,560 720,554' \
    -fill '#00000050' -draw 'roundrectangle 108,178 708,438 24,24' \
    -fill '#b8903c' -stroke '#5a4010' -strokewidth 4 -draw 'roundrectangle 100,170 697,427 24,24' \
    -stroke '#e8c878' -strokewidth 2 -draw 'roundrectangle 110,180 687,417 18,18' \
    -fill '#8a6a28' -stroke '#5a4010' -strokewidth 3 "${rims[@]}" -stroke none \
    -font DejaVu-Serif-Bold -pointsize 40 -fill '#6a4a18' -annotate +146+318 'QUILL' \
    -fill '#fff0c060' -annotate +144+316 'QUILL' \
    -fill '#2a1a0c' -draw 'circle 250,372 250,362' -draw 'polygon 244,374 256,374 259,394 241,394' \
    -fill '#e8c878' -draw 'circle 130,200 130,194' -draw 'circle 670,200 670,194' -draw 'circle 130,400 130,394' \
    -draw 'circle 670,400 670,394' \
    \( -size 800x600 xc:none -fill black "${holes[@]}" \) -compose DstOut -composite \
    "$s/front.png"

layers=("back 0 0")
for i in 1 2 3 4; do layers+=("wheel$i $(( 380 + (i - 1) * 80 - 32 )) 140"); done
layers+=("front 0 0")
for i in 1 2 3 4; do
    x=$(( 380 + (i - 1) * 80 - 28 ))
    layers+=("w${i}_up $x 212 56 40" "w${i}_down $x 348 56 40")
done
printf '%s\n' "${layers[@]}" > "$s/layers.txt"
pack_view "$s" lock

# --- The slide of a wheel: "pos.h" is its place, "pos.shift" its offset,
# slid by the animation "move" from its first key to its second in a quarter
# of a second (the lock sets both keys before every slide).
cat > "$out/effects/move.xml" <<'XML'
<?xml version="1.0"?>
<!-- The slide of a part by an offset (the letter lock's wheels): "move" slides
     "pos.shift" from its first key to its second; the game sets the keys. -->
<ANIMATOR>
  <MODEL type="sprite" id="entity"/>
  <MODEL type="v2_sh_comm_handle" id="pos"><HNDLE name="entity.pos"/></MODEL>
  <ANIMATION name="move" active_func="moving">
    <FUNC type="2d" name="moving" handle="pos.shift"><POINT t="0" x="0" y="0"/><POINT t="0.25" x="0" y="0"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML
