#!/usr/bin/env bash
# The letter-tile puzzle of the gallery (ARCIMBOLDOVIEW "letters", a close-up
# of 800 x 600): eleven walnut tiles on a rail and a brass arm hanging from a
# mechanism above them. The arm's pivot stands at (370, 262), where the
# puzzle's fixed moves expect it: it swings round to point at (585.5, 274) and
# drops the pair it carries down the chute to the end of the rail. The tiles
# spell "archimboldo" in their data order; every build shuffles them. The
# tile "h" is hidden by its data until the view's value "letter" is "true".
# The layer "word" (the solved row) is shown by the view's OnReady.
# Sound: arch_get.
# Run by scripts/demo/gallery.sh (root, build, out, work and png set).
set -euo pipefail
src=$work/puzzles/letters
mkdir -p "$src" "$out/sound"

# --- The workshop wall, the chute and the rail.
png -size 800x600 xc:'#2e3a30' \( -size 800x600 gradient:'#3e4a3a'-'#20281e' \) -composite \
    -fill '#4a3420' -draw 'rectangle 0,520 799,599' -fill '#5a4028' -draw 'rectangle 0,516 799,522' \
    -fill '#5a3e22' -stroke '#2a1a0a' -strokewidth 2 -draw 'polygon 520,262 560,250 744,420 700,440' -stroke none \
    -fill '#3a2812' -draw 'polygon 534,266 556,260 724,418 704,428' \
    -fill '#6a4a2a' -stroke '#2a1a0a' -strokewidth 2 -draw 'roundrectangle 70,500 730,516 6,6' -stroke none \
    -font DejaVu-Serif-Italic -pointsize 20 -fill '#d8c8a0' -gravity south -annotate +0+30 \
    'Spell the painter of fruit and vegetable faces' "$src/back.png"

# --- The tiles: walnut with a gold letter, one per letter of the word.
letters=(a r c h i m b o l d o)
ids=(a r c h i m b o1 l d o2)
{
    echo "back 0 0"
    for k in "${!letters[@]}"; do
        png -size 50x60 xc:none -fill '#6a4424' -stroke '#2a180a' -strokewidth 2 -draw 'roundrectangle 1,1 48,58 6,6' \
            -stroke none -fill '#80563a' -draw 'roundrectangle 5,5 44,20 4,4' \
            -font DejaVu-Serif-Bold -pointsize 34 -fill '#e8c060' -stroke '#5a3a10' -strokewidth 1 \
            -gravity center -annotate +0+2 "${letters[$k]}" "$src/${ids[$k]}.png"
        echo "${ids[$k]} $(( 95 + 56 * k )) 440"
    done
} > "$src/layers.txt"

# --- The row spelling the word, shown over the tiles once solved: a view built
# again shuffles its tiles, so the solved row stands in for them.
word=(-size 610x60 xc:none)
for k in "${!ids[@]}"; do
    word+=("$src/${ids[$k]}.png" -geometry "+$(( 56 * k ))+0" -composite)
done
png "${word[@]}" "$src/word.png"
echo "word 95 440" >> "$src/layers.txt"

# --- The arm: a brass rod through its pivot (30, 232) with a claw 160 below
# it. The arm reaches for a pair by sliding along itself, up to about 200
# units, so the rod runs on 220 units above the pivot: that part slides through
# the hub and stays behind the mechanism, which is drawn over the arm.
png -size 60x410 xc:none -fill '#a89060' -stroke '#5a4010' -strokewidth 2 -draw 'roundrectangle 25,2 35,240 4,4' \
    -fill '#c8a050' -draw 'roundrectangle 23,224 37,376 6,6' -fill '#a88030' -draw 'rectangle 12,370 48,382' \
    -draw 'polygon 12,380 20,380 22,406 14,400' -draw 'polygon 48,380 40,380 38,406 46,400' "$src/arm.png"
echo "arm 340 30" >> "$src/layers.txt"
# --- The mechanism the arm hangs from: the box with its wheels, the bracket
# and the hub round the pivot (370, 262), over the arm.
png -size 800x600 xc:none \
    -fill '#8a6a30' -stroke '#3a2a10' -strokewidth 3 -draw 'roundrectangle 290,30 450,110 10,10' \
    -fill '#c8a050' -draw 'circle 335,70 335,48' -draw 'circle 405,70 405,52' -stroke none \
    -fill '#6a4a18' -draw 'circle 335,70 335,60' -draw 'circle 405,70 405,62' \
    -fill '#7a5a28' -stroke '#3a2a10' -strokewidth 2 -draw 'rectangle 362,110 378,250' \
    -fill '#c8a050' -draw 'circle 370,262 370,244' -stroke none \
    -fill '#5a4010' -draw 'circle 370,262 370,255' -crop 170x260+285+25 +repage "$src/mechanism.png"
echo "mechanism 285 25" >> "$src/layers.txt"
pack_view "$src" letters

# --- The arm's motor starting: a rising whirr over a rattle.
python3 "$root/scripts/demo/sound.py" "$out/sound/arch_get.ogg" 0.5 \
    220\>520:0:3:0.25 noise:0:10:0.15 440\>1040:0:4:0.08
