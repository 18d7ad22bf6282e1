#!/usr/bin/env bash
# The clock puzzle of the gallery (MINICLOCKVIEW "clock", a close-up of
# 800 x 600): a wall clock whose hour, minute and second hands the player
# drags to the time on the card pinned beside it, 10:10:30. Each hand is a
# picture pointing up from its pivot; its hit picture ("_alpha", never drawn)
# is the wider band the player grabs, turning about the same pivot, the face's
# centre (400, 300). Sounds: clock1 when a hand is taken, clock2 when it is let go.
# Run by scripts/demo/gallery.sh (root, build, out, work and png set).
set -euo pipefail
src=$work/puzzles/clock
mkdir -p "$src" "$out/sound"

# --- The wall, the clock's case and face with its marks and numerals, the card.
marks=()
numerals=()
for (( k = 0; k < 60; k++ )); do
    read -r x1 y1 x2 y2 <<< "$(awk -v k="$k" 'BEGIN { a = k * 6 * 3.14159265 / 180;
        r1 = (k % 5 == 0) ? 188 : 200; r2 = 210;
        printf "%d %d %d %d", 400 + r1 * sin(a), 300 - r1 * cos(a), 400 + r2 * sin(a), 300 - r2 * cos(a) }')"
    if (( k % 5 == 0 )); then
        marks+=(-stroke '#3a2a18' -strokewidth 5 -draw "line $x1,$y1 $x2,$y2")
        n=$(( k / 5 == 0 ? 12 : k / 5 ))
        read -r dx dy <<< "$(awk -v k="$k" 'BEGIN { a = k * 6 * 3.14159265 / 180;
            printf "%+d %+d", 158 * sin(a), -158 * cos(a) }')"
        numerals+=(-annotate "${dx}${dy}" "$n")
    else
        marks+=(-stroke '#5a4a38' -strokewidth 2 -draw "line $x1,$y1 $x2,$y2")
    fi
done
stripes=()
for (( x = 0; x < 800; x += 40 )); do stripes+=(-draw "rectangle $x,0 $(( x + 18 )),599"); done
png -size 800x600 xc:'#24383a' -fill '#2a4244' "${stripes[@]}" \
    -fill '#4a3020' -draw 'rectangle 0,560 799,599' -fill '#6a4a30' -draw 'rectangle 0,556 799,562' \
    -fill '#00000050' -draw 'circle 412,316 412,68' \
    -fill '#7a5228' -stroke '#3a2410' -strokewidth 4 -draw 'circle 400,300 400,56' \
    -fill '#c8a050' -stroke '#6a4a18' -strokewidth 3 -draw 'circle 400,300 400,70' \
    -fill '#f4ead2' -stroke '#b89858' -strokewidth 2 -draw 'circle 400,300 400,82' \
    -fill none -stroke '#e0d0b0' -strokewidth 1 -draw 'circle 400,300 400,128' -stroke none \
    "${marks[@]}" -stroke none \
    -font DejaVu-Serif-Bold -pointsize 30 -fill '#3a2a18' -gravity center "${numerals[@]}" -gravity northwest \
    -font DejaVu-Serif-Italic -pointsize 15 -fill '#8a6a40' -annotate +366+372 'Quillmoor' \
    -fill '#e8dcc0' -stroke '#8a7a5a' -strokewidth 1 -draw 'polygon 628,430 788,418 796,540 636,552' -stroke none \
    -fill '#b02020' -draw 'circle 710,431 710,437' \
    -font DejaVu-Serif-Italic -pointsize 17 -fill '#3a2a18' -annotate +646+458 'Set me to' \
    -font DejaVu-Sans-Mono-Bold -pointsize 26 -annotate +646+492 '10:10:30' \
    -font DejaVu-Serif-Italic -pointsize 13 -annotate +652+524 'hh : mm : ss' \
    "$src/back.png"

# --- The hands, pointing up; the pivot of each lies at (cent_x, cent_y) of its picture.
png -size 24x150 xc:none -fill '#5a3c18' -stroke '#2a1a08' -strokewidth 1 \
    -draw 'polygon 12,4 21,46 15,126 12,150 9,126 3,46' -fill '#f4ead2' -draw 'circle 12,58 12,53' "$src/strelka_h.png"
png -size 16x210 xc:none -fill '#5a3c18' -stroke '#2a1a08' -strokewidth 1 \
    -draw 'polygon 8,2 14,44 10,186 8,210 6,186 2,44' -fill '#f4ead2' -draw 'circle 8,60 8,56' "$src/strelka_m.png"
png -size 8x230 xc:none -fill '#b01818' -draw 'rectangle 3,4 4,226' -draw 'circle 4,214 4,210' \
    -draw 'polygon 4,0 7,14 1,14' "$src/strelka_s.png"
# The bands grabbed (never drawn): the hour hand from the centre, the minute
# hand from 40, the second hand from 80 units out, so that each can be caught.
png -size 44x130 xc:'#00000001' "$src/strelka_h_alpha.png"
png -size 36x150 xc:'#00000001' "$src/strelka_m_alpha.png"
png -size 28x120 xc:'#00000001' "$src/strelka_s_alpha.png"
png -size 26x26 xc:none -fill '#c8a050' -stroke '#5a3c18' -strokewidth 2 -draw 'circle 13,13 13,2' \
    -fill '#8a6a28' -stroke none -draw 'circle 13,13 13,8' "$src/cap.png"
cat > "$src/layers.txt" <<'TXT'
back 0 0
strelka_h 388 170
strelka_h_alpha 378 170
strelka_m 392 110
strelka_m_alpha 382 110
strelka_s 396 100
strelka_s_alpha 386 100
cap 387 287
TXT
pack_view "$src" clock

# --- The tick of a hand taken, the tock of a hand let go.
python3 "$root/scripts/demo/sound.py" "$out/sound/clock1.ogg" 0.12 1800:0:60:0.35 noise:0:120:0.2
python3 "$root/scripts/demo/sound.py" "$out/sound/clock2.ogg" 0.16 900:0:40:0.4 noise:0:90:0.25
