#!/usr/bin/env bash
# The typing-machine puzzle of the gallery ("machine", MINIMACHINEVIEW): a
# green steam typewriter on a desk, a sheet of paper on its roller, twelve
# round keys in two rows and three steam nozzles (two chimneys and a whistle).
# Once started, a card beside it says what to type: SABLEMERE. A right key
# prints its letter, puffs its nozzle and moves the carriage one letter on; a
# wrong key only thuds. Typed to the end, the machine returns, feeds a line,
# sweeps once across it revealing "waits at the old mill" (steam
# puffing from every nozzle), returns halfway and feeds once more. Writes
# quests/quest_start/machine/, the sounds sound/runa_print_correct.ogg and
# runa_print_incorrect.ogg and the fragment scripts/demo/puzzles/machine.xml.
# Run by scripts/demo/gallery.sh (root, build, out, work, png, pack_view and puzzle_script set).
set -euo pipefail
s=$work/machine
mkdir -p "$s" "$out/sound"

word=SABLEMERE
n=${#word}
# The paper's middle, and the strike line the letters are typed on. The
# carriage travels 181 either side of the middle, so letter i of n stands
# at 400 - 181 + 362 (i + 0.5) / n on the paper and is typed half a letter
# right of the middle; the revealed line lies one line feed (45) below.
px=400
line_y=222
reveal_y=$(( line_y + 45 ))
# The keys: their letters, row by row, and the nozzle each puffs.
row1=(A B D E L M)
row2=(N O R S T U)
key_r=26

# --- The study: a panelled wall, a desk, the carriage rail and the two
# chimneys rising behind the machine, in front of the rail. The carriage
# travels 181 either side of the middle, its ends from x 1 to 799: the rail
# runs across the whole view, so they never leave it.
panels=()
for x in $(seq 0 160 800); do panels+=(-draw "rectangle $(( x + 14 )),24 $(( x + 146 )),330"); done
png -size 800x600 gradient:'#4a3226'-'#2e1e16' \
    -fill none -stroke '#5e4232' -strokewidth 3 "${panels[@]}" -stroke none \
    \( -size 800x150 gradient:'#7a4e2c'-'#4a2c16' \) -geometry +0+450 -composite \
    -fill '#2a180c' -draw 'rectangle 0,446 799,452' \
    -fill '#3a3a34' -stroke '#1a1a16' -strokewidth 2 -draw 'rectangle -2,252 801,262' \
    -fill '#6a6a5e' -stroke '#2a2a24' \
    -draw 'roundrectangle 82,150 110,470 6,6' -draw 'roundrectangle 690,150 718,470 6,6' \
    -fill '#b8903c' -stroke '#5a4010' -draw 'roundrectangle 76,136 116,156 5,5' -draw 'roundrectangle 684,136 724,156 5,5' \
    -stroke none "$s/back.png"

# --- The carriage: a black roller with its chrome ends and knobs (under the
# paper), 436 wide: at either end of its travel its knobs stand just inside
# the view.
png -size 436x60 xc:none \
    \( -size 396x44 gradient:'#5a5a5a'-'#0e0e0e' \
       \( -size 396x22 gradient:'#0e0e0e'-'#5a5a5a' \) -geometry +0+0 -composite \) -geometry +20+8 -composite \
    -fill '#c8c8c0' -stroke '#5a5a54' -strokewidth 2 -draw 'roundrectangle 10,6 22,54 3,3' -draw 'roundrectangle 414,6 426,54 3,3' \
    -fill '#2a2a2a' -stroke '#6a6a64' -draw 'ellipse 5,30 5,18 0,360' -draw 'ellipse 431,30 5,18 0,360' \
    "$s/carriage.png"

# --- The paper: a tall cream sheet, most of it hidden in the machine.
png -size 380x420 gradient:'#fbf6e8'-'#efe6cc' \
    \( -size 380x420 xc:'#808080' -seed 11 +noise Gaussian -colorspace gray -blur 0x1 \) \
    -compose softlight -composite -compose over \
    -fill none -stroke '#d8ccac' -strokewidth 1 -draw 'rectangle 0,0 379,419' "$s/paper.png"

# --- The letters of the text as the machine prints them, each on the paper
# where it stands when typed.
for (( i = 0; i < n; i++ )); do
    png -size 34x40 xc:none -font Courier-Bold -pointsize 38 -fill '#1c1c2a' -gravity center \
        -annotate +0+2 "${word:$i:1}" -blur 0x0.4 "$s/t$i.png"
done

# --- The machine's body: green enamel with gold lines, the type guide and a brass plate.
png -size 800x600 xc:none \
    -fill '#1e3a2c' -stroke '#0e1e16' -strokewidth 3 -draw 'polygon 172,284 628,284 672,560 128,560' \
    -fill '#2c5440' -stroke none -draw 'polygon 184,294 616,294 656,548 144,548' \
    -fill none -stroke '#c8a04a' -strokewidth 2 -draw 'polygon 196,304 604,304 640,538 160,538' \
    -fill '#b8903c' -stroke '#5a4010' -strokewidth 2 -draw 'polygon 392,246 408,246 404,286 396,286' \
    -fill '#c8a04a' -draw 'roundrectangle 300,318 500,350 6,6' -stroke none \
    -font DejaVu-Serif-Bold -pointsize 12 -fill '#3a2410' -gravity north -annotate +0+327 'SABLEMERE TYPOGRAPH' \
    -gravity northwest -fill '#3a3a34' -stroke '#1a1a16' -strokewidth 2 -draw 'roundrectangle 606,364 632,380 4,4' \
    -fill '#b8903c' -stroke '#5a4010' -draw 'roundrectangle 612,342 626,368 3,3' -stroke none \
    -crop 546x316+128+246 +repage "$s/body.png"
body_x=128 body_y=246

# --- The keys: a chrome ring round a black face with an ivory letter, and
# the same key pressed (lower, darker, a little smaller).
key_xy() {  # index -> x y
    local k=$1
    if (( k < 6 )); then echo "$(( 225 + 70 * k )) 410"; else echo "$(( 260 + 70 * (k - 6) )) 480"; fi
}
keys=("${row1[@]}" "${row2[@]}")
for k in "${!keys[@]}"; do
    c=${keys[$k]}
    d=$(( key_r * 2 + 4 ))
    m=$(( d / 2 ))
    png -size ${d}x${d} xc:none -fill '#00000060' -draw "circle $m,$(( m + 3 )) $m,$(( m + 3 + key_r ))" \
        -fill '#d8d8d0' -stroke '#5a5a54' -strokewidth 2 -draw "circle $m,$m $m,$(( m - key_r ))" \
        -fill '#181818' -stroke none -draw "circle $m,$m $m,$(( m - key_r + 5 ))" \
        -font DejaVu-Sans-Bold -pointsize 22 -fill '#f4ecd0' -gravity center -annotate +0+0 "$c" "$s/$c.png"
    png -size ${d}x${d} xc:none \
        -fill '#a8a8a0' -stroke '#4a4a44' -strokewidth 2 -draw "circle $m,$(( m + 3 )) $m,$(( m + 3 - key_r + 2 ))" \
        -fill '#0a0a0a' -stroke none -draw "circle $m,$(( m + 3 )) $m,$(( m + 3 - key_r + 7 ))" \
        -font DejaVu-Sans-Bold -pointsize 20 -fill '#c8c0a4' -gravity center -annotate +0+3 "$c" "$s/${c}_@.png"
done

# --- The nozzles: a small puff at the mouth and the cloud it blows into.
puff() {  # size blur file
    png -size "$1x$1" xc:none -fill '#f4f4f0d0' \
        -draw "circle $(( $1 / 2 )),$(( $1 / 2 )) $(( $1 / 2 )),$(( $1 / 5 ))" \
        -draw "circle $(( $1 / 3 )),$(( $1 * 3 / 5 )) $(( $1 / 3 )),$(( $1 * 2 / 5 ))" \
        -draw "circle $(( $1 * 2 / 3 )),$(( $1 * 3 / 5 )) $(( $1 * 2 / 3 )),$(( $1 * 2 / 5 ))" \
        -blur "0x$2" "$3"
}
nozzle_x=(96 704 619)
nozzle_y=(136 136 342)
for j in 0 1 2; do
    puff 44 3 "$s/soplo$(( j + 1 )).png"
    puff 110 6 "$s/soplo$(( j + 1 ))b.png"
done

# --- The card saying what to type.
png -size 128x86 xc:'#f4ecd4' -fill none -stroke '#b8a880' -strokewidth 2 -draw 'rectangle 1,1 126,84' -stroke none \
    -font DejaVu-Serif-Italic -pointsize 15 -fill '#4a3a26' -annotate +10+26 'Please type:' \
    -font Courier-Bold -pointsize 21 -fill '#1c1c2a' -annotate +6+60 "$word" \
    -background none -rotate -4 "$s/tecst_dla_nabora.png"

{
    echo "back 0 0"
    echo "carriage $(( px - 218 )) 232"
    echo "paper $(( px - 190 )) 40"
    for (( i = 0; i < n; i++ )); do
        x=$(( px * 2 * n - 181 * 2 * n + 362 * (2 * i + 1) ))
        echo "t$i $(( x / (2 * n) - 17 )) $(( line_y - 20 ))"
    done
    echo "final_text $(( px - 200 )) $(( reveal_y - 20 )) 400 40"
    echo "body $body_x $body_y"
    for k in "${!keys[@]}"; do
        c=${keys[$k]}
        read -r x y < <(key_xy "$k")
        echo "$c $(( x - key_r - 2 )) $(( y - key_r - 2 ))"
        echo "${c}_@ $(( x - key_r - 2 )) $(( y - key_r - 2 ))"
        echo "_$c $(( x - key_r )) $(( y - key_r )) $(( key_r * 2 )) $(( key_r * 2 ))"
    done
    for j in 0 1 2; do
        echo "soplo$(( j + 1 )) $(( nozzle_x[j] - 22 )) $(( nozzle_y[j] - 40 ))"
        echo "soplo$(( j + 1 ))b $(( nozzle_x[j] - 55 )) $(( nozzle_y[j] - 110 ))"
    done
    echo "tecst_dla_nabora 8 466"
} > "$s/layers.txt"
pack_view "$s" machine

# --- The fragment: the body and the card are ordinary entities; the card
# shows once the puzzle starts.
{
    cat <<'XML'
<?xml version="1.0"?>
<!-- The gallery's typing-machine puzzle (written by scripts/demo/puzzles/machine.sh). -->
<PUZZLE slot="machine" view="machine">
<MINIMACHINEVIEW name="machine" type="child" back="back">
  <LINKS><VIEW name="gallery"/></LINKS>
XML
    puzzle_script
    echo '  <ENTITY id="body" defModel="body" pick="false"/>'
    echo '  <ENTITY id="tecst_dla_nabora" defModel="tecst_dla_nabora" pick="false" draw="false"/>'
    echo '  <PRINTER id="carriage" paper="paper">'
    for (( i = 0; i < n; i++ )); do
        echo "    <LETTER id=\"$i\" tex=\"t$i\" char=\"${word:$i:1}\"/>"
    done
    echo '  </PRINTER>'
    echo '  <TEXTPROGRESS id="final_text" style="flowerstyle"/>'
    for k in "${!keys[@]}"; do
        echo "  <BUTTON id=\"${keys[$k]}\" soplo=\"soplo$(( k % 3 + 1 ))\"/>"
    done
    for j in 1 2 3; do echo "  <SOPLO id=\"soplo$j\"/>"; done
    echo '</MINIMACHINEVIEW>'
    echo '</PUZZLE>'
} > "$root/scripts/demo/puzzles/machine.xml"

# --- The two sounds: a right key's clack (a struck type bar and a little
# bell-bright ring) and a wrong key's dull thud.
python3 - "$work" <<'PY'
import math, random, struct, sys, wave
rate = 22050
def write(name, seconds, sample):
    frames = bytearray()
    for i in range(int(rate * seconds)):
        frames += struct.pack("<h", max(-32767, min(32767, int(16000 * sample(i / rate)))))
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
        w.writeframes(bytes(frames))
rng = random.Random(7)
write("runa_print_correct", 0.14, lambda t: 0.8 * rng.uniform(-1, 1) * math.exp(-t * 90)
      + 0.35 * math.sin(2 * math.pi * 3100 * t) * math.exp(-t * 40))
rng2 = random.Random(3)
write("runa_print_incorrect", 0.22, lambda t: 0.7 * math.sin(2 * math.pi * 110 * t) * math.exp(-t * 18)
      + 0.25 * rng2.uniform(-1, 1) * math.exp(-t * 60))
PY
for name in runa_print_correct runa_print_incorrect; do
    oggenc -Q -q 0 --serial 1 -o "$out/sound/$name.ogg" "$work/$name.wav"
done
