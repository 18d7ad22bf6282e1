#!/usr/bin/env bash
# The picture-rotator puzzle of the gallery (MINIKARTINAVIEW "rotator", a
# close-up of 800 x 600): a landscape cut into eight square pieces in a carved
# frame, four above and four below. A click turns a piece half round, and its
# two neighbours on the ring round the frame with it (the types: 1 2 3 5 above,
# 4 6 7 8 below, so the ring 1-2-3-5-8-7-6-4 runs round the edge). Six pieces
# stand upside down at the start; two clicks (the corners 1 and 8) set the
# picture right. A gem lights in the frame by every piece that stands right.
# Sound: rock_machine.
# Run by scripts/demo/gallery.sh (root, build, out, work and png set).
set -euo pipefail
src=$work/puzzles/rotator
mkdir -p "$src" "$out/sound"

# --- The wall and the carved frame with its sockets, one above or below each piece.
sockets=()
for c in 0 1 2 3; do
    x=$(( 79 + c * 164 + 75 ))
    sockets+=(-draw "circle $x,92 $x,83" -draw "circle $x,442 $x,433")
done
png -size 800x600 xc:'#3a2c3a' -fill '#44344a' -draw 'rectangle 0,0 799,40' -draw 'rectangle 0,520 799,599' \
    -fill '#00000060' -draw 'roundrectangle 50,70 766,478 10,10' \
    -fill '#5a3a1e' -stroke '#2a1808' -strokewidth 3 -draw 'roundrectangle 40,60 760,468 12,12' \
    -fill none -stroke '#d0a848' -strokewidth 3 -draw 'roundrectangle 56,76 744,452 6,6' \
    -stroke none -fill '#20140a' -draw 'rectangle 72,103 728,431' \
    -fill '#2a1a0c' -stroke '#8a6a30' -strokewidth 2 "${sockets[@]}" -stroke none \
    -font DejaVu-Serif-Italic -pointsize 18 -fill '#d8c8a0' -gravity south -annotate +0+40 'Evening over Sablemere' \
    "$src/back.png"

# --- The landscape, cut into the pieces (150 x 150, 14 apart).
png -size 642x314 gradient:'#b86a48'-'#34406a' -rotate 180 \
    -fill '#e8b070' -draw 'circle 470,80 470,40' \
    -fill '#4a4862' -draw 'polygon 0,200 120,90 230,170 330,70 470,190 560,120 642,170 642,314 0,314' \
    -fill '#34502e' -draw 'polygon 0,240 160,190 300,230 460,200 642,240 642,314 0,314' \
    -fill '#2a4c68' -draw 'ellipse 330,285 220,30 0,360' \
    -fill '#1c3418' -draw 'polygon 60,260 80,180 100,260' -draw 'polygon 95,265 115,170 135,265' \
    -draw 'polygon 560,262 580,190 600,262' \
    -fill '#8a6a48' -draw 'rectangle 230,215 290,255' -fill '#5a2414' -draw 'polygon 222,218 260,188 298,218' \
    -fill '#e8c060' -draw 'rectangle 254,232 266,255' \
    "$work/rotator_picture.png"
layers="back 0 0"$'\n'
# The picture set right, frame and lit gems included: the view shows it once
# solved, since pieces built again start from their data.
whole=(convert "$src/back.png" -crop 688x376+56+76 +repage)
place=(1 2 3 5 4 6 7 8)
i=0
for r in 0 1; do
    for c in 0 1 2 3; do
        type=${place[$i]}
        # The pieces of types 3 and 6 stand right; the others are drawn upside down.
        turn=180
        [ "$type" = 3 ] || [ "$type" = 6 ] && turn=0
        convert "$work/rotator_picture.png" -crop "150x150+$(( c * 164 ))+$(( r * 164 ))" +repage \
            -rotate "$turn" -fill none -stroke '#1a100880' -strokewidth 2 -draw 'rectangle 0,0 149,149' \
            -strip -define png:exclude-chunks=date,time "$src/p$type.png"
        x=$(( 79 + c * 164 ))
        y=$(( 110 + r * 164 ))
        gy=$(( r == 0 ? 83 : 433 ))
        png -size 20x20 xc:none -fill '#40e070' -stroke '#d0f8d8' -strokewidth 2 -draw 'circle 10,10 10,2' \
            -fill '#ffffffb0' -stroke none -draw 'circle 7,7 7,5' "$src/p${type}_gem.png"
        layers+="p$type $x $y"$'\n'"p${type}_gem $(( x + 65 )) $gy"$'\n'
        whole+=(\( "$work/rotator_picture.png" -crop "150x150+$(( c * 164 ))+$(( r * 164 ))" +repage \
            -fill none -stroke '#1a100880' -strokewidth 2 -draw 'rectangle 0,0 149,149' \) \
            -geometry "+$(( x - 56 ))+$(( y - 76 ))" -composite \
            "$src/p${type}_gem.png" -geometry "+$(( x + 9 ))+$(( gy - 76 ))" -composite)
        i=$(( i + 1 ))
    done
done
"${whole[@]}" -strip -define png:exclude-chunks=date,time "$src/whole.png"
layers+="whole 56 76"$'\n'
printf '%s' "$layers" > "$src/layers.txt"
pack_view "$src" rotator

# --- Stone grinding on stone as a piece turns.
python3 "$root/scripts/demo/sound.py" "$out/sound/rock_machine.ogg" 0.35 \
    noise:0:6:0.3 90\>60:0:5:0.35 180\>120:0:8:0.12
