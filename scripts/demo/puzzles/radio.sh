#!/usr/bin/env bash
# The radio puzzle of the gallery ("radio", MINIRADIOVIEW): a walnut table
# radio with a cream tuning scale from 0 to 100 and its red arrow, a cloth
# speaker, a tuning meter whose needle swings the wider the farther the arrow
# rests from the station, the station lamp, and four switches: I adds 30, II
# adds 20, III takes 10 back and IV (a "min_max" switch) only clicks. The
# station lies at 70; resting there lights the lamp. Writes
# quests/quest_start/radio/, the sounds sound/radio_1.ogg and radio_2.ogg and
# the fragment scripts/demo/puzzles/radio.xml.
# Run by scripts/demo/gallery.sh (root, build, out, work, png, pack_view and puzzle_script set).
set -euo pipefail
s=$work/radio
mkdir -p "$s" "$out/sound"

# The scale: 0 at x 180, 100 at x 620 (max_offset 440), the arrow's rail at y 150.
scale_x=180
scale_w=440
# The switches' centres along the panel and their steps.
switch_x=(220 340 460 580)
switch_move=(30 20 -10 min_max)
switch_label=(I II III IV)

# --- The cabinet: walnut with a rounded top, the scale window, the speaker
# cloth, the meter and the switch panel.
ticks=()
numbers=()
for v in $(seq 0 5 100); do
    x=$(( scale_x + v * scale_w / 100 ))
    if (( v % 10 == 0 )); then
        ticks+=(-draw "line $x,118 $x,142")
        numbers+=(-annotate "+$(( x - 9 ))+172" "$v")
    else
        ticks+=(-draw "line $x,126 $x,138")
    fi
done
slats=()
for y in $(seq 250 18 410); do slats+=(-draw "line 92,$y 318,$y"); done
# The meter's marks, every 12 degrees either side of the top.
mapfile -t marks < <(python3 -c "
import math
for k in range(-4, 5):
    a = math.radians(-90 + k * 12)
    print('-draw'); print(f'line {600+92*math.cos(a):.0f},{360+92*math.sin(a):.0f} {600+104*math.cos(a):.0f},{360+104*math.sin(a):.0f}')
")
png -size 800x600 xc:'#1c1410' \
    \( -size 760x560 gradient:'#7a4a26'-'#4a2a14' \
       \( -size 760x560 xc:'#808080' -seed 3 +noise Gaussian -colorspace gray -motion-blur 0x18+0 \) \
       -compose softlight -composite -compose over \) -geometry +20+20 -composite \
    -fill none -stroke '#2a180a' -strokewidth 6 -draw 'roundrectangle 22,22 777,577 60,60' \
    -stroke '#a0703c' -strokewidth 2 -draw 'roundrectangle 34,34 765,565 50,50' \
    -stroke '#3a2212' -strokewidth 4 -fill '#f2e6c4' -draw 'roundrectangle 140,86 660,200 14,14' \
    -stroke '#6a5a40' -strokewidth 2 "${ticks[@]}" -stroke none \
    -font DejaVu-Sans -pointsize 15 -fill '#4a3a26' "${numbers[@]}" \
    -fill '#3a2212' -draw 'roundrectangle 80,232 330,428 16,16' \
    -fill '#8a7456' -draw 'roundrectangle 88,240 322,420 12,12' \
    -stroke '#5a4a34' -strokewidth 3 "${slats[@]}" -stroke none \
    -fill '#3a2212' -draw 'circle 600,360 600,248' -fill '#efe4c8' -draw 'circle 600,360 600,256' \
    -fill '#d8c8a0' -draw 'circle 600,360 600,300' -fill '#efe4c8' -draw 'circle 600,360 600,306' \
    -stroke '#4a3a26' -strokewidth 3 "${marks[@]}" -stroke none \
    -fill '#2a7a3a' -draw 'polygon 596,258 604,258 600,270' \
    -fill '#3a2212' -draw 'circle 600,360 600,346' \
    -fill '#3a2212' -draw 'roundrectangle 150,452 650,560 12,12' -fill '#5a3a1e' -draw 'roundrectangle 156,458 644,554 10,10' \
    -fill '#3a2212' -draw 'circle 712,146 712,118' -fill '#40302a' -draw 'circle 712,146 712,124' \
    -font DejaVu-Serif-Bold -pointsize 14 -fill '#e8c878' -annotate +677+100 'STATION' \
    -font DejaVu-Serif-Bold -pointsize 20 -fill '#e8c878' -gravity north -annotate +0+47 'SABLEMERE  WIRELESS' \
    "$s/back.png"

# --- The arrow (a red hairline with a brass head) and the meter's needle
# (in the top half of its picture, which turns about its centre). The arrow's
# layer and entity are "pointer": "arrow" names a view's way back, and the
# hint would point at an entity of that name.
png -size 12x96 xc:none -fill '#c01818' -draw 'rectangle 5,8 6,95' -fill '#b8903c' -stroke '#5a4010' \
    -draw 'polygon 0,0 11,0 6,10' "$s/pointer.png"
png -size 12x200 xc:none -fill '#1a1a1a' -draw 'polygon 5,6 7,6 8,100 4,100' -fill '#c01818' -draw 'polygon 5,6 7,6 6,0' \
    "$s/needle.png"

# --- The station lamp, lit (hidden until the arrow rests on the station).
png -size 56x56 radial-gradient:'#e8ffb0'-'#40c04000' -fill '#a8f070' -draw 'circle 28,28 28,12' \
    -fill '#f4ffe0' -draw 'circle 24,24 24,18' "$s/lamp.png"

# --- The switches: a brass plate with a black lever up, and the same lever
# down ("_v"), each plate engraved with its numeral.
for i in 0 1 2 3; do
    for state in up down; do
        if [ $state = up ]; then lever='roundrectangle 34,10 46,52 5,5'; knob='circle 40,14 40,6'; name=switch$(( i + 1 ));
        else lever='roundrectangle 34,48 46,90 5,5'; knob='circle 40,86 40,78'; name=switch$(( i + 1 ))_v; fi
        png -size 80x100 xc:none -fill '#b8903c' -stroke '#5a4010' -strokewidth 2 -draw 'roundrectangle 4,4 75,95 10,10' \
            -stroke none -fill '#2a1a0c' -draw 'circle 40,50 40,38' \
            -fill '#181818' -draw "$lever" -fill '#3a3a3a' -draw "$knob" \
            -font DejaVu-Serif-Bold -pointsize 13 -fill '#5a4010' -gravity northwest \
            -annotate +8+6 "${switch_label[$i]}" "$s/$name.png"
    done
done

{
    echo "back 0 0"
    echo "needle $(( 600 - 6 )) $(( 360 - 100 ))"
    echo "pointer $(( scale_x - 6 )) $(( 150 - 48 ))"
    echo "lamp $(( 712 - 28 )) $(( 146 - 28 ))"
    for i in 0 1 2 3; do
        echo "switch$(( i + 1 )) $(( switch_x[i] - 40 )) 456"
        echo "switch$(( i + 1 ))_v $(( switch_x[i] - 40 )) 456"
    done
} > "$s/layers.txt"
pack_view "$s" radio

# --- The fragment: the lamp is an ordinary entity the arrow lights.
{
    cat <<'XML'
<?xml version="1.0"?>
<!-- The gallery's radio puzzle (written by scripts/demo/puzzles/radio.sh). -->
<PUZZLE slot="radio" view="radio">
<MINIRADIOVIEW name="radio" type="child" back="back">
  <LINKS><VIEW name="gallery"/></LINKS>
XML
    puzzle_script
    echo '  <ENTITY id="lamp" defModel="lamp" pick="false" draw="false"/>'
    echo "  <VARROW id=\"pointer\" max_offset=\"$scale_w\" min_value=\"0\" max_value=\"100\" speed=\"0.8\" dest_value=\"70\"/>"
    echo '  <SENSOR id="needle" cent_x="6" cent_y="100" amplitude="0.9" speed="1.6"/>'
    for i in 0 1 2 3; do
        echo "  <SWITCHER id=\"switch$(( i + 1 ))\" move=\"${switch_move[$i]}\"/>"
    done
    echo '</MINIRADIOVIEW>'
    echo '</PUZZLE>'
} > "$root/scripts/demo/puzzles/radio.xml"

# --- The two clicks of a switch: a short snap of a spring contact, the
# second a little lower and duller.
python3 - "$work" <<'PY'
import math, random, struct, sys, wave
for name, pitch, seed in (("radio_1", 2400, 5), ("radio_2", 1700, 9)):
    rate, seconds = 22050, 0.09
    rng = random.Random(seed)
    frames = bytearray()
    for i in range(int(rate * seconds)):
        t = i / rate
        decay = math.exp(-t * 70)
        snap = 0.6 * rng.uniform(-1, 1) * math.exp(-t * 160)
        ring = 0.5 * math.sin(2 * math.pi * pitch * t) * decay
        frames += struct.pack("<h", int(16000 * (snap + ring)))
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
        w.writeframes(bytes(frames))
PY
oggenc -Q -q 0 --serial 1 -o "$out/sound/radio_1.ogg" "$work/radio_1.wav"
oggenc -Q -q 0 --serial 1 -o "$out/sound/radio_2.ogg" "$work/radio_2.wav"
