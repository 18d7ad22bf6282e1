#!/usr/bin/env bash
# The vault dial puzzle of the gallery (MINIVAULTVIEW "vault", a close-up of
# 800 x 600): a steel safe door with a dial of eight gems round a needle and
# three bolts in its frame. The code lies on a folded note at the foot of the
# door: until it is read, the door only makes the guide say that he does not
# know the code. Six gems in order (sapphire, ruby, topaz, emerald, diamond,
# amethyst) open the bolts two by two; onyx and jade are never part of it.
# Opened, the safe shows its shelves. Sound: safe_open.
# Run by scripts/demo/gallery.sh (root, build, out, work and png set).
set -euo pipefail
src=$work/puzzles/vault
mkdir -p "$src" "$out/sound"

# The gems: name, colour, light colour, place on the dial (eighths of a turn from the top).
gems=(ruby:'#c0182a':'#ff8090':0 topaz:'#e0a018':'#fff0a0':1 jade:'#20a090':'#a0ffe8':2
      sapphire:'#1838c0':'#90b0ff':3 amethyst:'#8a30c0':'#e0b0ff':4 onyx:'#202028':'#9090a0':5
      emerald:'#189040':'#90ffb0':6 diamond:'#d8e8f0':'#ffffff':7)

# --- The door: a riveted steel plate in its frame, the dial's bronze ring.
rivets=()
for x in 40 140 240 340 440 540 640; do rivets+=(-draw "circle $x,34 $x,29" -draw "circle $x,566 $x,561"); done
for y in 134 234 334 434; do rivets+=(-draw "circle 30,$y 30,$(( y - 5 ))" -draw "circle 650,$y 650,$(( y - 5 ))"); done
png -size 800x600 xc:'#1e1e22' \
    \( -size 660x580 gradient:'#6a7078'-'#3e444c' \) -geometry +10+10 -composite \
    -fill none -stroke '#2a2e34' -strokewidth 4 -draw 'rectangle 10,10 669,589' -stroke none \
    -fill '#8a9098' "${rivets[@]}" \
    -fill '#2c3036' -draw 'rectangle 680,0 799,599' -fill '#1a1c20' \
    -draw 'rectangle 680,108 720,152' -draw 'rectangle 680,268 720,312' -draw 'rectangle 680,428 720,472' \
    -fill '#00000060' -draw 'circle 410,300 410,110' \
    -fill '#8a6a30' -stroke '#4a3410' -strokewidth 4 -draw 'circle 400,290 400,112' \
    -fill '#3a3e44' -stroke '#22262a' -strokewidth 3 -draw 'circle 400,290 400,160' -stroke none \
    -fill none -stroke '#c8a050' -strokewidth 2 -draw 'circle 400,290 400,102' -stroke none \
    "$src/back.png"

# --- Gems and their glows, laid out round the dial's centre (400, 290).
{
    echo "back 0 0"
    for entry in "${gems[@]}"; do
        IFS=: read -r name colour light place <<< "$entry"
        png -size 46x46 xc:none -fill "$colour" -stroke '#e8d8a0' -strokewidth 3 -draw 'circle 23,23 23,3' \
            -stroke none -fill "$light" -draw 'polygon 23,8 34,20 23,26 12,20' -fill '#ffffff90' \
            -draw 'circle 16,14 16,11' "$src/$name.png"
        png -size 84x84 xc:none -fill "$light" -draw 'circle 42,42 42,6' -blur 0x8 "$src/${name}_glow.png"
        read -r x y <<< "$(awk -v p="$place" 'BEGIN { a = p * 3.14159265 / 4;
            printf "%d %d", 400 + 135 * sin(a), 290 - 135 * cos(a) }')"
        echo "$name $(( x - 23 )) $(( y - 23 ))"
        echo "${name}_glow $(( x - 42 )) $(( y - 42 ))"
    done
} > "$src/layers.txt"

# --- The bolts (chrome, reaching into the frame), the needle and its knob.
for bolt in b1 b2 b3; do
    png -size 120x36 gradient:'#e0e4ea'-'#70767e' -fill none -stroke '#40444a' -strokewidth 2 \
        -draw 'roundrectangle 1,1 118,34 8,8' "$src/$bolt.png"
done
png -size 18x120 xc:none -fill '#d8b860' -stroke '#5a4410' -strokewidth 1 \
    -draw 'polygon 9,0 16,24 12,110 9,120 6,110 2,24' "$src/needle.png"
png -size 40x40 xc:none -fill '#c8a050' -stroke '#4a3410' -strokewidth 2 -draw 'circle 20,20 20,2' \
    -fill '#8a6a28' -stroke none -draw 'circle 20,20 20,10' "$src/knob.png"

# --- The note, folded and read: the six gems of the code in order. The read
# note lies above the line where the remark about it shows (canvas y 560 on).
png -size 110x80 xc:none -fill '#e8dcc0' -stroke '#8a7a5a' -strokewidth 1 -draw 'polygon 4,10 104,2 108,72 8,78' \
    -stroke '#b8a880' -draw 'line 56,6 58,76' -stroke none \
    -font DejaVu-Serif-Italic -pointsize 14 -fill '#4a3a20' -annotate +22+46 'the code' "$src/note.png"
dots=()
x=28
for colour in '#1838c0' '#c0182a' '#e0a018' '#189040' '#d8e8f0' '#8a30c0'; do
    dots+=(-fill "$colour" -stroke '#3a2a18' -strokewidth 2 -draw "circle $x,94 $x,80")
    x=$(( x + 32 ))
done
png -size 212x164 xc:none -fill '#efe4c8' -stroke '#8a7a5a' -strokewidth 2 -draw 'polygon 6,8 206,2 208,158 2,164' \
    -stroke none -font DejaVu-Serif-Italic -pointsize 18 -fill '#3a2a18' -annotate +20+36 'For the vault:' \
    "${dots[@]}" -stroke none -font DejaVu-Serif-Italic -pointsize 13 -fill '#5a4a30' \
    -annotate +18+138 'left to right - Uncle B.' "$src/note_open.png"

# --- The open safe: the door swung away, shelves with a little casket.
png -size 800x600 xc:'#1e1e22' -fill '#2a2218' -draw 'rectangle 60,40 620,560' \
    -fill '#4a3a26' -draw 'rectangle 60,200 620,214' -draw 'rectangle 60,380 620,394' \
    -fill '#00000060' -draw 'rectangle 60,40 620,70' \
    -fill '#8a5a20' -stroke '#3a2408' -strokewidth 2 -draw 'roundrectangle 260,300 420,380 8,8' \
    -fill '#c8a050' -draw 'rectangle 330,330 350,350' -stroke none \
    -fill '#d8c890' -draw 'rectangle 120,150 200,200' -draw 'rectangle 210,160 280,200' \
    \( -size 150x580 gradient:'#70767e'-'#40464e' \) -geometry +640+10 -composite \
    -fill '#8a9098' -draw 'circle 715,300 715,280' "$src/door_open.png"

cat >> "$src/layers.txt" <<'TXT'
b1 650 112
b2 650 272
b3 650 432
needle 391 180
knob 380 270
note 60 480
note_open 12 360
door_open 0 0
TXT
pack_view "$src" vault

# --- The bolts drawn back and the heavy door swinging: a clunk and a creak.
python3 "$root/scripts/demo/sound.py" "$out/sound/safe_open.ogg" 0.9 \
    110:0:9:0.45 noise:0:25:0.35 320\>170:0.15:3:0.18 noise:0.15:4:0.06
