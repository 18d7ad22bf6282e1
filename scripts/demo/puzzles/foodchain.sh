#!/usr/bin/env bash
# The food-chain puzzle of the gallery (MINIFOODCHAIN "foodchain", a close-up
# of 800 x 600): four stone pads joined by three carved arrows, and four
# animal statues (eagle, snake, frog, fly) standing on the wrong pads. An
# arrow lights when the statue at its start eats the one at its end: eagle
# -> snake -> frog -> fly along the pads p1 -> p2 -> p3 -> p4. Each statue's
# layer stands on its right pad (where the skip glides it); its "start_slot"
# puts it elsewhere. In the corner a stone lid (crishca, its shadow
# crishca_ten, with a flamingo, a butterfly and the gems 1 and 5 carved on
# it) covers a dragonfly; the closing show slides it aside. Sound: vitraj.
# Run by scripts/demo/gallery.sh (root, build, out, work and png set).
set -euo pipefail
src=$work/puzzles/foodchain
mkdir -p "$src" "$out/sound"

# --- The floor: warm sandstone slabs.
png -size 800x600 gradient:'#8a7458'-'#5a4a36' \
    -fill none -stroke '#4a3c2a60' -strokewidth 2 \
    -draw 'line 0,200 800,200' -draw 'line 0,400 800,400' -draw 'line 266,0 266,200' -draw 'line 533,0 533,200' \
    -draw 'line 133,200 133,400' -draw 'line 400,200 400,400' -draw 'line 666,200 666,400' \
    -draw 'line 266,400 266,600' -draw 'line 533,400 533,600' -stroke none \
    -fill '#2a2018' -draw 'roundrectangle 640,450 760,560 10,10' \
    -font DejaVu-Serif-Italic -pointsize 18 -fill '#f0e0c0' -gravity north -annotate +0+14 'Who eats whom?' \
    "$src/back.png"

# --- The pads: p1 (170, 170), p2 (400, 300), p3 (630, 170), p4 (390, 500).
# The arrow from p3 to p4 keeps well clear of p2, so that it cannot be taken
# for an arrow from the statue in the middle.
pads=("p1 170 170" "p2 400 300" "p3 630 170" "p4 390 500")
layers="back 0 0"$'\n'
png -size 70x50 xc:none -fill '#8ae0e8c0' -stroke '#3a7a80' -strokewidth 1 \
    -draw 'ellipse 20,18 18,7 -15,195' -draw 'ellipse 50,18 18,7 -15,195' \
    -stroke none -fill '#2a6a5a' -draw 'ellipse 35,26 4,20 0,360' -fill '#101810' -draw 'circle 35,8 35,4' "$src/dragonfly.png"
layers+="dragonfly 665 480"$'\n'
png -size 120x110 xc:none -fill '#00000070' -draw 'roundrectangle 0,0 119,109 12,12' "$src/crishca_ten.png"
layers+="crishca_ten 648 458"$'\n'
png -size 120x110 xc:none -fill '#a89070' -stroke '#5a4a30' -strokewidth 3 -draw 'roundrectangle 2,2 117,107 12,12' \
    -fill none -stroke '#c8b090' -strokewidth 2 -draw 'roundrectangle 10,10 109,99 8,8' "$src/crishca.png"
layers+="crishca 640 450"$'\n'
png -size 36x50 xc:none -fill '#e88aa0' -stroke '#8a3a50' -strokewidth 1 -draw 'ellipse 18,30 12,8 0,360' \
    -fill none -stroke '#e88aa0' -strokewidth 3 -draw 'bezier 22,26 32,10 20,4 14,8' -stroke '#8a3a50' \
    -draw 'line 16,38 16,49' -draw 'line 20,38 22,49' "$src/flamingo.png"
layers+="flamingo 656 470"$'\n'
png -size 40x30 xc:none -fill '#f0b030' -stroke '#7a5010' -strokewidth 1 -draw 'ellipse 11,12 10,9 0,360' \
    -draw 'ellipse 29,12 10,9 0,360' -fill '#4a3010' -draw 'ellipse 20,15 2,10 0,360' "$src/butterfly.png"
layers+="butterfly 706 470"$'\n'
for gem in 1 5; do
    colour=$([ "$gem" = 1 ] && echo '#40c0e0' || echo '#e04060')
    png -size 18x18 xc:none -fill "$colour" -stroke '#f0f0f0' -strokewidth 1 -draw 'polygon 9,1 17,9 9,17 1,9' "$src/$gem.png"
done
layers+="1 668 528"$'\n'"5 720 528"$'\n'
for pad in "${pads[@]}"; do
    read -r name x y <<< "$pad"
    png -size 140x140 xc:none -fill '#00000050' -draw 'circle 74,76 74,8' \
        -fill '#b8a888' -stroke '#6a5a40' -strokewidth 3 -draw 'circle 70,70 70,4' \
        -fill none -stroke '#d8c8a8' -strokewidth 2 -draw 'circle 70,70 70,14' "$src/$name.png"
    layers+="$name $(( x - 70 )) $(( y - 70 ))"$'\n'
done

# --- The arrows between the pads: a carved groove lit gold, a star on the middle one.
arrow() { # name x0 y0 x1 y1
    local name=$1 x0=$2 y0=$3 x1=$4 y1=$5
    local left=$(( (x0 < x1 ? x0 : x1) - 20 )) top=$(( (y0 < y1 ? y0 : y1) - 20 ))
    local w=$(( (x0 > x1 ? x0 - x1 : x1 - x0) + 40 )) h=$(( (y0 > y1 ? y0 - y1 : y1 - y0) + 40 ))
    local ax=$(( x0 - left )) ay=$(( y0 - top )) bx=$(( x1 - left )) by=$(( y1 - top ))
    local head
    head=$(python3 -c "
import math
a = math.atan2($by - $ay, $bx - $ax)
p = [($bx, $by), ($bx - 22 * math.cos(a - 0.45), $by - 22 * math.sin(a - 0.45)), ($bx - 22 * math.cos(a + 0.45), $by - 22 * math.sin(a + 0.45))]
print(' '.join('%d,%d' % (round(x), round(y)) for x, y in p))")
    # The groove carved in the floor shows where the arrow runs while it is
    # dark, its head too: which way it points is the puzzle's whole clue.
    local groove_head
    groove_head=$(python3 -c "
print(' '.join('%d,%d' % (int(x) + $left, int(y) + $top) for x, y in (p.split(',') for p in '$head'.split())))")
    convert "$src/back.png" -stroke '#3a2e20' -strokewidth 9 -draw "line $x0,$y0 $x1,$y1" \
        -strokewidth 2 -fill '#3a2e20' -draw "polygon $groove_head" \
        -strip -define png:exclude-chunks=date,time "$src/back.png"
    png -size ${w}x${h} xc:none -stroke '#ffd860' -strokewidth 9 -draw "line $ax,$ay $bx,$by" \
        -stroke '#fff4c0' -strokewidth 3 -draw "line $ax,$ay $bx,$by" -stroke '#ffd860' -strokewidth 2 -fill '#ffd860' \
        -draw "polygon $head" "$src/$name.png"
    layers+="$name $left $top"$'\n'
}
# From pad edge to pad edge (the pads' radius is 66, the arrows keep 6 off it).
edge() { python3 -c "
import math
x0, y0, x1, y1 = $1, $2, $3, $4
d = math.hypot(x1 - x0, y1 - y0)
ux, uy = (x1 - x0) / d, (y1 - y0) / d
print(round(x0 + 72 * ux), round(y0 + 72 * uy), round(x1 - 72 * ux), round(y1 - 72 * uy))"; }
arrow a1 $(edge 170 170 400 300)
arrow a2 $(edge 400 300 630 170)
arrow a3 $(edge 630 170 390 500)
png -size 30x30 xc:none -fill '#fff0a0' -stroke '#c89020' -strokewidth 1 \
    -draw 'polygon 15,1 19,11 29,11 21,17 24,28 15,21 6,28 9,17 1,11 11,11' "$src/a2_a.png"
layers+="a2_a 500 220"$'\n'

# --- The statues: a stone medallion each with its animal and its name; each
# layer on its right pad.
statue() { # name x y label draw...
    local name=$1 x=$2 y=$3 label=$4
    shift 4
    png -size 110x110 xc:none -fill '#d8d0c0' -stroke '#7a7060' -strokewidth 3 -draw 'circle 55,55 55,3' \
        "$@" -stroke none -font DejaVu-Serif-Bold -pointsize 13 -fill '#3a3020' -gravity south -annotate +0+12 "$label" \
        "$src/$name.png"
    layers+="$name $(( x - 55 )) $(( y - 55 ))"$'\n'
}
statue eagle 170 170 Eagle -fill '#7a5030' -stroke '#3a2010' -strokewidth 2 \
    -draw 'polygon 55,30 20,55 40,52 55,70 70,52 90,55' -fill '#f0e0a0' -draw 'circle 55,30 55,22'
statue snake 400 300 Snake -fill none -stroke '#3a8a3a' -strokewidth 7 -draw 'bezier 25,65 40,25 70,75 85,35' \
    -fill '#3a8a3a' -stroke none -draw 'circle 85,35 85,29'
statue frog 630 170 Frog -fill '#5aa040' -stroke '#2a5a20' -strokewidth 2 -draw 'ellipse 55,55 26,18 0,360' \
    -fill '#f0f0d0' -draw 'circle 42,38 42,32' -draw 'circle 68,38 68,32' -fill '#101010' \
    -draw 'circle 42,38 42,35' -draw 'circle 68,38 68,35'
statue fly 390 500 Fly -fill '#c0e0f080' -stroke '#6a8090' -strokewidth 1 -draw 'ellipse 40,40 16,9 -30,210' \
    -draw 'ellipse 70,40 16,9 30,390' -fill '#202020' -stroke none -draw 'ellipse 55,55 9,14 0,360'
printf '%s' "$layers" > "$src/layers.txt"
pack_view "$src" foodchain

# --- Two statues changing places: a glassy ring over a stone scrape.
python3 "$root/scripts/demo/sound.py" "$out/sound/vitraj.ogg" 0.7 1568:0:5:0.18 2093:0.05:5:0.14 noise:0:12:0.12
