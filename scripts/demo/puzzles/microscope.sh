#!/usr/bin/env bash
# The microscope puzzle of the gallery ("microscope", MINIMICROSCOPEVIEW): the
# bright round field of a microscope with a drifting glass slide, on which
# green cocci, violet rods and orange spirals swim among grey motes; beside
# it a brass panel with the trays to fill: two cocci, one rod and one spiral.
# A click catches a bacterium (the motes cannot be caught); a caught one
# shrinks away and swims in again elsewhere. Writes
# quests/quest_start/microscope/, the sound sound/pan.ogg and the fragment
# scripts/demo/puzzles/microscope.xml.
# Run by scripts/demo/gallery.sh (root, build, out, work, png, pack_view and puzzle_script set).
set -euo pipefail
s=$work/microscope
mkdir -p "$s" "$out/sound"

# The field: centre (330, 300), radius 270. The trays on the panel at the
# right: kind, label, slot count, top.
trays=(coccus:Cocci:2:120 bacillus:Rods:1:290 spirillum:Spirals:1:420)

# --- The eyepiece: black housing, the lit field with a soft vignette, and the
# brass panel with a tray per kind (its label, and a dim print of the kind
# in every slot).
png -size 800x600 xc:'#0c0c10' \
    \( -size 540x540 radial-gradient:'#fbf6df'-'#c9d8c4' \
       \( -size 540x540 xc:none -fill white -draw 'circle 270,270 270,2' \) -alpha off -compose copyopacity -composite \) \
    -geometry +60+30 -compose over -composite \
    \( -size 800x600 xc:none -fill none -stroke '#00000070' -strokewidth 40 -draw 'circle 330,300 330,50' -blur 0x14 \) \
    -composite \
    -fill none -stroke '#3a3020' -strokewidth 10 -draw 'circle 330,300 330,28' \
    -stroke '#a08040' -strokewidth 3 -draw 'circle 330,300 330,22' -stroke none \
    -fill '#6a5230' -draw 'roundrectangle 636,60 786,560 16,16' -fill '#b8903c' -draw 'roundrectangle 642,66 780,554 12,12' \
    -font DejaVu-Serif-Bold -pointsize 18 -fill '#3a2410' -annotate +668+96 'SAMPLES' \
    "$s/back.png"
for t in "${trays[@]}"; do
    IFS=: read -r kind label n top <<< "$t"
    slots=()
    for (( i = 0; i < n; i++ )); do
        x=$(( 662 + i * 56 ))
        slots+=(-draw "roundrectangle $x,$(( top + 28 )) $(( x + 48 )),$(( top + 76 )) 8,8")
    done
    png "$s/back.png" -fill '#5a4020' -draw "roundrectangle 652,$(( top + 20 )) 772,$(( top + 84 )) 10,10" \
        -fill '#2a2418' "${slots[@]}" \
        -font DejaVu-Serif -pointsize 16 -fill '#3a2410' -annotate "+660+$(( top + 14 ))" "$label" "$s/back.png"
done

# --- The slide: a glass disc with a faint counting grid and a few cells,
# drawn half transparent over the field.
grid=()
for v in $(seq 40 40 520); do grid+=(-draw "line $v,0 $v,559" -draw "line 0,$v 559,$v"); done
png -size 560x560 xc:none -fill '#dfeee6' -draw 'circle 280,280 280,4' \
    -stroke '#9ab8aa' -strokewidth 1 "${grid[@]}" -stroke none \
    -fill '#b8d4c8' -draw 'ellipse 170,380 34,22 20,380' -draw 'ellipse 390,150 28,36 0,360' \
    -draw 'ellipse 420,420 20,14 0,360' \
    \( -size 560x560 xc:none -fill white -draw 'circle 280,280 280,4' \) -compose DstIn -composite \
    "$s/slide.png"

# --- The bacteria: a cluster of green spheres, a violet rod with a pale
# core, an orange spiral, and a grey mote.
png -size 48x48 xc:none -stroke '#2a6a2a' -strokewidth 2 -fill '#6cc05a' \
    -draw 'circle 17,18 17,6' -draw 'circle 31,17 31,6' -draw 'circle 24,31 24,19' \
    -stroke none -fill '#c8f0b0' -draw 'circle 14,15 14,12' -draw 'circle 28,14 28,11' -draw 'circle 21,28 21,25' \
    "$s/coccus.png"
png -size 64x28 xc:none -stroke '#4a2a7a' -strokewidth 2 -fill '#9a6ad0' -draw 'roundrectangle 3,4 60,23 10,10' \
    -stroke none -fill '#d8c0f4' -draw 'roundrectangle 14,11 49,16 3,3' "$s/bacillus.png"
png -size 64x32 xc:none -fill none -stroke '#a04a10' -strokewidth 6 \
    -draw 'path "M 4,16 C 10,2 16,2 22,16 C 28,30 34,30 40,16 C 46,2 52,2 60,16"' \
    -stroke '#f0a040' -strokewidth 3 \
    -draw 'path "M 4,16 C 10,2 16,2 22,16 C 28,30 34,30 40,16 C 46,2 52,2 60,16"' "$s/spirillum.png"
png -size 14x14 xc:none -fill '#70707080' -draw 'circle 7,7 7,2' -fill '#50505060' -draw 'circle 9,8 9,6' "$s/mote.png"

{
    echo "back 0 0"
    echo "slide 50 20"
    echo "mote 323 293"
    echo "coccus 306 276"
    echo "bacillus 298 286"
    echo "spirillum 298 284"
    for t in "${trays[@]}"; do
        IFS=: read -r kind _ n top <<< "$t"
        # The collector's own place (its picture is not shown) and its slots,
        # each lit with a small print of its kind on a glow.
        png -size 2x2 xc:none "$s/col_$kind.png"
        echo "col_$kind 700 $(( top + 40 ))"
        for (( i = 1; i <= n; i++ )); do
            png -size 48x48 radial-gradient:'#fff4b0'-'#fff4b000' \
                \( "$s/$kind.png" -resize 40x40 \) -gravity center -compose over -composite "$s/col_${kind}_$i.png"
            echo "col_${kind}_$i $(( 662 + (i - 1) * 56 )) $(( top + 28 ))"
        done
    done
} > "$s/layers.txt"
pack_view "$s" microscope

# --- The fragment.
{
    cat <<'XML'
<?xml version="1.0"?>
<!-- The gallery's microscope puzzle (written by scripts/demo/puzzles/microscope.sh). -->
<PUZZLE slot="microscope" view="microscope">
<MINIMICROSCOPEVIEW name="microscope" type="child" back="back">
  <LINKS><VIEW name="gallery"/></LINKS>
XML
    puzzle_script
    cat <<'XML'
  <BACK id="slide" speed="7" radius="24"/>
  <BACTERY id="mote" r="240" x="330" y="300" count="12" timer_max="4" timer_min="2" max_size="1" min_size="0.6" angle_speed="2" size_speed="0.2" speed="16"/>
  <BACTERY id="coccus" id2="bacillus" id3="spirillum" r="200" x="330" y="300" count="8" recycle="true" respawn_time="4" collect="true" timer_max="3" timer_min="1.5" max_size="1.15" min_size="0.8" angle_speed="0.8" size_speed="0.3" speed="12"/>
XML
    for t in "${trays[@]}"; do
        IFS=: read -r kind _ n _ <<< "$t"
        echo "  <COLLECTOR id=\"col_$kind\" count=\"$n\" parent=\"$kind\"/>"
    done
    echo '</MINIMICROSCOPEVIEW>'
    echo '</PUZZLE>'
} > "$root/scripts/demo/puzzles/microscope.xml"

# --- The catch: a small wet "pan" of the slide, a falling ping over a soft thud.
python3 - "$work/pan.wav" <<'PY'
import math, struct, sys, wave
rate, seconds = 22050, 0.35
frames = bytearray()
for i in range(int(rate * seconds)):
    t = i / rate
    ping = math.sin(2 * math.pi * (1400 - 900 * t / seconds) * t) * math.exp(-t * 14)
    thud = math.sin(2 * math.pi * 160 * t) * math.exp(-t * 30)
    frames += struct.pack("<h", int(12000 * (0.6 * ping + 0.5 * thud)))
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(bytes(frames))
PY
oggenc -Q -q 0 --serial 1 -o "$out/sound/pan.ogg" "$work/pan.wav"
