#!/usr/bin/env bash
# The portrait puzzle of the gallery ("portrait", MINIPORTRET): a painter's
# corner with a portrait of a lady on an easel, still grey where it is not
# painted, a palette with five wells (red, yellow, blue, green, brown) and a
# brush. The brush dipped into a well paints the grey regions of that colour:
# the green background, the brown hair, the blue dress, the red lips, the
# yellow hat and its red ribbon. Writes quests/quest_start/portrait/, the
# sound sound/20_corridor_ring/paintbrush.ogg and the fragment
# scripts/demo/puzzles/portrait.xml.
# Run by scripts/demo/gallery.sh (root, build, out, work, png, pack_view and puzzle_script set).
set -euo pipefail
s=$work/portrait
mkdir -p "$s" "$out/sound/20_corridor_ring"

# The canvas on the easel: x 110 .. 489, y 50 .. 549 of the 800 x 600 view.
canvas='rectangle 110,50 489,549'
# The shapes of the portrait, painted bottom to top: region id, its colour,
# the paint, the shape (ImageMagick draw primitives) and the colour mark on
# its grey cover (centre x, y and radius of a dab of the paint, inside the
# part of the region that stays grey), which tells the player the colour
# the region wants. "face" is painted already and is no region; it only
# cuts the covers below it.
shapes=(
    "p_back|green|#4e8a4a|$canvas|140 80 7"
    "p_hair|brown|#6a3e1e|ellipse 300,232 104,122 0,360|218 262 7"
    "p_dress|blue|#2e4f9a|polygon 150,549 176,420 236,372 364,372 424,420 450,549|300 470 7"
    "face||#e8c0a0|ellipse 300,238 60,78 0,360 rectangle 278,300 321,384|"
    "p_lips|red|#c02a30|ellipse 300,278 18,8 0,360|300 278 4"
    "p_hat|yellow|#e0b830|ellipse 300,152 150,30 0,360 ellipse 300,118 70,52 180,360 rectangle 230,112 369,152|300 92 7"
    "p_ribbon|red|#b8202a|rectangle 230,128 369,146|300 137 5"
)

# --- A white-on-black mask of each shape.
for entry in "${shapes[@]}"; do
    IFS='|' read -r id _ _ shape _ <<< "$entry"
    draw=()
    # Split the primitives (each starts with a word) into -draw arguments.
    read -ra words <<< "$shape"
    prim=""
    for w in "${words[@]}"; do
        if [[ $w =~ ^[a-z]+$ ]]; then
            [ -n "$prim" ] && draw+=(-draw "$prim")
            prim=$w
        else
            prim+=" $w"
        fi
    done
    draw+=(-draw "$prim")
    convert -size 800x600 xc:black -fill white "${draw[@]}" "$s/mask_$id.png"
done

# --- The studio: a warm plastered wall, the floor, the easel with the
# painted portrait (every shape in its paint, softly shaded), and the table
# the palette lies on.
png -size 800x600 gradient:'#c9b08a'-'#8a6e4c' \
    \( -size 800x600 xc:'#808080' -seed 21 +noise Gaussian -colorspace gray -blur 0x2 \) \
    -compose softlight -composite -compose over \
    -fill '#5a3e26' -draw 'rectangle 0,520 799,599' -fill '#3a2818' -draw 'line 0,520 799,520' \
    -fill '#6a4a2a' -draw 'polygon 150,560 170,560 120,599 96,599' -draw 'polygon 430,560 450,560 504,599 480,599' \
    -draw 'rectangle 290,20 310,60' -fill '#4a3220' -draw 'rectangle 96,544 504,566' \
    -fill '#7a5232' -draw 'rectangle 530,430 799,470' -fill '#4a3220' -draw 'rectangle 550,470 570,599' \
    -draw 'rectangle 760,470 780,599' \
    -fill '#f4ecd8' -draw 'rectangle 104,44 495,555' \
    "$s/studio.png"
cp "$s/studio.png" "$s/back.png"
for entry in "${shapes[@]}"; do
    IFS='|' read -r id _ paint _ <<< "$entry"
    convert "$s/back.png" \
        \( -size 800x600 gradient:"$paint"-"$paint" \
           \( -size 800x600 radial-gradient:'#ffffff40'-'#00000040' \) -compose overlay -composite \
           "$s/mask_$id.png" -alpha off -compose copyopacity -composite \) \
        -compose over -composite "$s/back.png"
done
# The face's features over the paint: eyes, brows and a blush.
png "$s/back.png" -fill '#3a2a1a' -draw 'ellipse 278,230 8,5 0,360' -draw 'ellipse 322,230 8,5 0,360' \
    -stroke '#5a3a20' -strokewidth 3 -fill none -draw 'arc 266,212 290,222 200,340' -draw 'arc 310,212 334,222 200,340' \
    -stroke none -fill '#e0907860' -draw 'ellipse 268,258 12,7 0,360' -draw 'ellipse 332,258 12,7 0,360' \
    -stroke '#8a5a3a' -strokewidth 2 -draw 'line 300,238 296,260' -stroke none \
    -fill none -stroke '#3a2410' -strokewidth 8 -draw "$canvas" "$s/back.png"

# --- The covers: every region's shape less the shapes painted above it, in
# pencilled grey; each cut to its own rectangle (its layer's place).
layers=("back 0 0")
n=${#shapes[@]}
for (( i = 0; i < n; i++ )); do
    IFS='|' read -r id color paint _ mark <<< "${shapes[$i]}"
    [ -z "$color" ] && continue
    read -r mx my mr <<< "$mark"
    cp "$s/mask_$id.png" "$s/cover_mask.png"
    for (( j = i + 1; j < n; j++ )); do
        IFS='|' read -r above _ _ _ <<< "${shapes[$j]}"
        convert "$s/cover_mask.png" "$s/mask_$above.png" -compose minus_src -composite "$s/cover_mask.png"
    done
    convert -size 800x600 xc:'#b4b0a6' \
        \( -size 800x600 xc:'#808080' -seed $(( 40 + i )) +noise Gaussian -colorspace gray -motion-blur 0x12+45 \) \
        -compose softlight -composite \
        \( "$s/cover_mask.png" -morphology edgein disk:1.5 -negate \) -compose multiply -composite \
        -compose over -fill "$paint" -stroke '#3a2a1a' -strokewidth 1.5 -draw "circle $mx,$my $(( mx + mr )),$my" -stroke none \
        "$s/cover_mask.png" -alpha off -compose copyopacity -composite -trim "$s/$id.png"
    offset=$(identify -format '%X %Y' "$s/$id.png" | tr -d '+')
    png "$s/$id.png" +repage "$s/$id.png"
    layers+=("$id $offset")
done

# --- The palette: a kidney-shaped board with a thumb hole, and the wells,
# each a round dab of its paint.
png -size 240x180 xc:none -fill '#c8955a' -stroke '#7a5428' -strokewidth 3 \
    -draw 'ellipse 120,90 116,84 0,360' -fill none -stroke none \
    \( -size 240x180 xc:none -fill black -draw 'ellipse 60,128 20,16 0,360' \) -compose DstOut -composite \
    "$s/palitra.png"
wells=(red:'#c02a30':610:372 yellow:'#e0b830':662:352 blue:'#2e4f9a':716:368 green:'#4e8a4a':728:420 brown:'#6a3e1e':676:448)
layers+=("palitra 540 320")
for w in "${wells[@]}"; do
    IFS=: read -r color paint x y <<< "$w"
    png -size 44x36 xc:none -fill "$paint" -stroke '#00000060' -strokewidth 1 \
        -draw 'path "M 6,18 C 4,4 24,0 36,6 C 44,12 40,30 26,32 C 14,36 6,30 6,18 Z"' \
        -stroke none -fill '#ffffff70' -draw 'ellipse 16,12 6,3 0,360' "$s/well_$color.png"
    layers+=("well_$color $(( x - 22 )) $(( y - 18 ))")
done

# --- The brush: a slim handle from the top right to the tip at the bottom
# left (the tip at 8, 132 of its 140 x 140 picture); clean, or wet with each
# paint. It lies on the table with its tip at (600, 318).
brush() {  # tip-colour output
    png -size 140x140 xc:none -stroke '#3a2410' -strokewidth 9 -draw 'line 132,8 46,94' \
        -stroke '#8a5a2a' -strokewidth 7 -draw 'line 132,8 46,94' \
        -stroke '#b8b8c0' -strokewidth 10 -draw 'line 48,92 32,108' -stroke none \
        -fill "$1" -draw 'path "M 26,104 C 18,112 10,124 8,132 C 16,130 28,122 36,114 Z"' "$2"
}
brush '#e8dcc0' "$s/kist_clear.png"
# A brush turns about its tip: the layer's middle is the tip's place.
layers+=("kist_clear 530 248")
for w in "${wells[@]}"; do
    IFS=: read -r color paint _ _ <<< "$w"
    brush "$paint" "$s/kist_$color.png"
    layers+=("kist_$color 530 248")
done
rm -f "$s"/mask_*.png "$s/cover_mask.png" "$s/studio.png"
printf '%s\n' "${layers[@]}" > "$s/layers.txt"
pack_view "$s" portrait

# --- The fragment.
{
    cat <<'XML'
<?xml version="1.0"?>
<!-- The gallery's portrait puzzle (written by scripts/demo/puzzles/portrait.sh). -->
<PUZZLE slot="portrait" view="portrait">
<MINIPORTRET name="portrait" type="child" back="back">
  <LINKS><VIEW name="gallery"/></LINKS>
XML
    puzzle_script
    for entry in "${shapes[@]}"; do
        IFS='|' read -r id color _ _ <<< "$entry"
        [ -n "$color" ] && echo "  <DRAW id=\"$id\" color=\"$color\"/>"
    done
    attributes=""
    k=1
    for w in "${wells[@]}"; do
        IFS=: read -r color _ _ _ <<< "$w"
        attributes+=" palitra$k=\"well_$color\" color$k=\"$color\""
        k=$(( k + 1 ))
    done
    echo "  <PALITRA id=\"palitra\"$attributes/>"
    echo "  <KIST id=\"kist_clear\"${attributes//well_/kist_} cent_x=\"8\" cent_y=\"132\"/>"
    echo '</MINIPORTRET>'
    echo '</PUZZLE>'
} > "$root/scripts/demo/puzzles/portrait.xml"

# --- The stroke of the brush: a soft bristly swish over a second.
python3 - "$work/paintbrush.wav" <<'PY'
import math, random, struct, sys, wave
rate, seconds = 22050, 0.9
rng = random.Random(17)
low = band = 0.0
frames = bytearray()
for i in range(int(rate * seconds)):
    t = i / rate
    noise = rng.uniform(-1, 1)
    low += 0.25 * (noise - low)
    band = 0.7 * band + 0.3 * (noise - low)
    swell = math.sin(math.pi * t / seconds) ** 0.8 * (0.8 + 0.2 * math.sin(2 * math.pi * 7 * t))
    frames += struct.pack("<h", int(9000 * swell * band))
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(bytes(frames))
PY
oggenc -Q -q 0 --serial 1 -o "$out/sound/20_corridor_ring/paintbrush.ogg" "$work/paintbrush.wav"
