#!/usr/bin/env bash
# The knight puzzle of the gallery ("knights", MINIKNIGHTVIEW): a board of
# three by three squares on a table; the eight outer squares are cells, each
# naming the two squares a knight jumps to from it (the middle square has
# none). The white knight and the black knight must change corners: the top
# left corner wants the black knight, the bottom right one the white knight.
# Writes quests/quest_start/knights/, the sounds sound/chess_up.ogg and
# sound/chess_set.ogg and the fragment scripts/demo/puzzles/knights.xml.
# Run by scripts/demo/gallery.sh (root, build, out, work and png set).
set -euo pipefail
s=$work/knights
mkdir -p "$s" "$out/sound"

# Rows a..c from the top, columns 1..3 from the left; a square is 120 wide.
x0=220 y0=120 side=120
# The knight's tour of the outer squares: each cell jumps to its two neighbours in it.
tour=(a1 b3 c1 a2 c3 b1 a3 c2)
declare -A wants=([a1]=black [c3]=white)
declare -A stands=([a1]=knight_white_1 [c3]=knight_black_1)
left() { echo $(( x0 + (${1:1:1} - 1) * side )); }
top() { case ${1:0:1} in a) echo $y0 ;; b) echo $(( y0 + side )) ;; c) echo $(( y0 + 2 * side )) ;; esac; }

# --- The table, the board's frame and its middle square (no knight lands there).
png -size 800x600 gradient:'#6a4a30'-'#3e2a1c' \
    -fill '#2a1c12' -draw 'roundrectangle 190,90 609,509 14,14' \
    -fill '#8a6a44' -draw 'roundrectangle 200,100 599,499 10,10' \
    -fill '#c8a878' -draw "rectangle $(( x0 + side )),$(( y0 + side )) $(( x0 + 2 * side - 1 )),$(( y0 + 2 * side - 1 ))" \
    -fill none -stroke '#2a1c12' -strokewidth 2 -draw "rectangle $x0,$y0 $(( x0 + 3 * side - 1 )),$(( y0 + 3 * side - 1 ))" \
    "$s/back.png"

# --- The squares: light and dark wood with a grain; a corner that wants a
# knight of a colour carries an inlaid ring of that colour.
for cell in "${tour[@]}"; do
    r=$(( $(top "$cell") / side ))
    c=${cell:1:1}
    if (( (r + c) % 2 == 0 )); then wood='#e2c89a' grain='#d4b482'; else wood='#7a5232' grain='#6a4428'; fi
    inlay=()
    case ${wants[$cell]:-} in
        black) inlay=(-fill '#1e1a16' -stroke '#c8a060' -strokewidth 2 -draw 'circle 60,60 60,24' -fill '#e2c89a' -stroke none -draw 'circle 60,60 60,32') ;;
        white) inlay=(-fill '#f4eee0' -stroke '#5a4028' -strokewidth 2 -draw 'circle 60,60 60,24' -fill '#7a5232' -stroke none -draw 'circle 60,60 60,32') ;;
    esac
    png -size 120x120 xc:"$wood" -fill none -stroke "$grain" -strokewidth 2 \
        -draw 'bezier 0,20 40,14 80,28 120,18' -draw 'bezier 0,58 40,50 80,66 120,56' -draw 'bezier 0,96 40,90 80,104 120,94' \
        -stroke none "${inlay[@]}" "$s/cell_$cell.png"
done

# --- The knights: a horse's head on a round foot, in ivory and in ebony.
knight() {  # name body outline
    png -size 90x110 xc:none -fill "$2" -stroke "$3" -strokewidth 3 \
        -draw 'path "M 22,86 C 24,72 30,64 34,56 C 26,52 18,46 20,36 C 22,26 30,18 40,14 L 44,4 L 52,14 C 64,16 74,26 76,40 L 80,52 C 82,58 76,62 70,58 L 60,50 C 58,62 66,74 68,86 Z"' \
        -draw 'roundrectangle 12,84 78,104 8,8' -stroke none -fill "$3" -draw 'circle 52,30 52,26' \
        -fill none -stroke "$3" -strokewidth 2 -draw 'bezier 40,18 34,30 36,44 42,54' "$s/$1.png"
}
knight knight_white_1 '#f2ead8' '#5a4a30'
knight knight_black_1 '#2a2622' '#c8a870'

{
    echo "back 0 0"
    for cell in "${tour[@]}"; do echo "cell_$cell $(left "$cell") $(top "$cell")"; done
    for cell in a1 c3; do
        echo "${stands[$cell]} $(( $(left "$cell") + 15 )) $(( $(top "$cell") + 5 ))"
    done
} > "$s/layers.txt"
pack_view "$s" knights

# --- The fragment: the cells (each with the squares before and after it on
# the tour), then the knights; the white knight shows once the puzzle starts.
{
    cat <<'XML'
<?xml version="1.0"?>
<!-- The gallery's knight puzzle (written by scripts/demo/puzzles/knights.sh). -->
<PUZZLE slot="knights" view="knights">
<MINIKNIGHTVIEW name="knights" type="child" back="back">
  <LINKS><VIEW name="gallery"/></LINKS>
XML
    puzzle_script
    n=${#tour[@]}
    for (( i = 0; i < n; i++ )); do
        cell=${tour[$i]}
        attributes="id=\"cell_$cell\" c1=\"cell_${tour[$(( (i + 1) % n ))]}\" c2=\"cell_${tour[$(( (i + n - 1) % n ))]}\""
        [ -n "${stands[$cell]:-}" ] && attributes+=" knight=\"${stands[$cell]}\""
        [ -n "${wants[$cell]:-}" ] && attributes+=" color=\"${wants[$cell]}\""
        echo "  <CELL $attributes/>"
    done
    echo '  <KNIGHT id="knight_white_1" color="white" draw="false"/>'
    echo '  <KNIGHT id="knight_black_1" color="black"/>'
    echo '</MINIKNIGHTVIEW>'
    echo '</PUZZLE>'
} > "$root/scripts/demo/puzzles/knights.xml"

# --- The sounds: a light swish as a knight leaves its square, a wooden
# knock as it lands.
python3 - "$work" <<'PY'
import math, random, struct, sys, wave
def write(name, seconds, sample):
    rate = 22050
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(sample(i / rate))) for i in range(int(rate * seconds))))
rng = random.Random(5)
state = [0.0]
def swish(t):
    state[0] = 0.6 * state[0] + 0.4 * rng.uniform(-1, 1)
    return 6000 * math.sin(math.pi * t / 0.25) * state[0]
write("chess_up", 0.25, swish)
write("chess_set", 0.2, lambda t: 12000 * math.exp(-t * 28) * (math.sin(2 * math.pi * 320 * t)
                                                               + 0.5 * math.sin(2 * math.pi * 770 * t)))
PY
for name in chess_up chess_set; do
    oggenc -Q -q 0 --serial 1 -o "$out/sound/$name.ogg" "$work/$name.wav"
done
