#!/usr/bin/env bash
# The door-box puzzle of the gallery (view "doorbox", a close-up of 800 x
# 600): a cabinet door whose emblem is cut into nine boxes b1 .. b9 (three
# rows of three, 120 units square, from (220, 90)) and four brass knobs at the
# inner corners; each knob turns the four boxes around it one corner on,
# clockwise. The view shuffles the boxes with twelve random turns as it is
# made. Also writes the knobs' sound, sound/dver_turn.ogg.
# Run by scripts/demo/gallery.sh (root, build, out, work and png come from there).
set -euo pipefail
dst=$out/quests/quest_start/doorbox
s=$work/doorbox
mkdir -p "$s" "$out/sound"

# The door, its panels and the frame of the emblem.
png -size 800x600 xc:'#5a3820' -fill '#6a4428' -draw 'roundrectangle 60,20 740,580 20,20' \
    -fill '#5a3820' -draw 'roundrectangle 90,50 710,550 14,14' -fill '#6a4428' -draw 'roundrectangle 110,70 690,530 10,10' \
    -fill '#2a1a10' -draw 'rectangle 206,76 594,464' -fill '#b8903c' -draw 'rectangle 212,82 588,458' \
    -fill '#c8a35a' -draw 'circle 660,300 660,284' -fill '#8a6a28' -draw 'circle 660,300 660,292' "$s/back.png"
# The emblem: a compass rose on a quartered field, cut into the nine boxes.
png -size 360x360 xc:'#2c4a6a' -fill '#6a2c2c' -draw 'rectangle 0,0 179,179' -draw 'rectangle 180,180 359,359' \
    -fill '#e8d8a8' -draw 'circle 180,180 180,40' -fill '#2c4a6a' -draw 'circle 180,180 180,56' \
    -fill '#e8c040' -draw 'polygon 180,20 204,180 180,340 156,180' -draw 'polygon 20,180 180,156 340,180 180,204' \
    -fill '#f4ecd8' -draw 'polygon 180,20 196,180 180,180' -draw 'polygon 340,180 180,196 180,180' \
    -draw 'polygon 180,340 164,180 180,180' -draw 'polygon 20,180 180,164 180,180' \
    -fill '#e8c040' -draw 'circle 180,180 180,166' \
    -fill '#f4ecd8' -draw 'circle 30,30 30,18' -draw 'circle 330,30 330,18' -draw 'circle 30,330 30,318' \
    -draw 'circle 330,330 330,318' "$work/doorbox_emblem.png"
n=1
for r in 0 1 2; do
    for c in 0 1 2; do
        png "$work/doorbox_emblem.png" -crop "120x120+$(( c * 120 ))+$(( r * 120 ))" +repage \
            -fill none -stroke '#1a1008' -strokewidth 3 -draw 'rectangle 1,1 118,118' \
            -stroke '#f4ecd880' -strokewidth 1 -draw 'line 3,3 116,3' -draw 'line 3,3 3,116' "$s/b$n.png"
        n=$(( n + 1 ))
    done
done
for k in k1 k2 k3 k4; do
    png -size 48x48 xc:none -fill '#6a5010' -draw 'circle 24,24 24,2' -fill '#d8b050' -draw 'circle 24,24 24,5' \
        -fill '#f4e0a0' -draw 'ellipse 24,24 6,18 0,360' -fill '#8a6a28' -draw 'circle 24,24 24,19' "$s/$k.png"
done
{
    echo "back 0 0"
    n=1
    for r in 0 1 2; do for c in 0 1 2; do
        echo "b$n $(( 220 + c * 120 )) $(( 90 + r * 120 ))"; n=$(( n + 1 ))
    done; done
    echo "k1 316 186"
    echo "k2 436 186"
    echo "k3 316 306"
    echo "k4 436 306"
} > "$s/layers.txt"
rm -rf "$dst"
mkdir -p "$dst"
"$build/tools/sheetpack" "$s" "$dst" > /dev/null

# The knob's sound: a short wooden knock and a click.
python3 - "$work" <<'PY'
import math, struct, sys, wave
rate, seconds = 22050, 0.25
with wave.open(f"{sys.argv[1]}/dver_turn.wav", "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    frames = bytearray()
    for i in range(int(rate * seconds)):
        t = i / rate
        knock = math.exp(-t * 30) * math.sin(2 * math.pi * 180 * t)
        click = math.exp(-(t - 0.12) * 80) * math.sin(2 * math.pi * 1400 * t) if t > 0.12 else 0
        frames += struct.pack("<h", int(9000 * knock + 4000 * click))
    w.writeframes(bytes(frames))
PY
oggenc -Q -q 0 --serial 1 -o "$out/sound/dver_turn.ogg" "$work/dver_turn.wav"
