#!/usr/bin/env bash
# The Morse-code puzzle of the gallery (MINIMORZEVIEW "morse"): a close-up of
# 800 x 600, a telegram of two lines, "TEA" and "NOW", each letter with its
# signal printed under it, a brass ruler under the line being keyed and a
# telegraph key. A short press is a dot, a long one a dash; a keyed letter
# fades, a wrong press starts the line again.
# Writes data/assets/quests/quest_start/morse/ (layers: back, the letters
# l<line>_<letter>, the ruler, the key at rest "key" and held "key_b") and the
# key's tone sound/morse_tone.ogg.
# Run by scripts/demo/gallery.sh (root, build, out, work, png and pack_view set).
set -euo pipefail
s=$work/puzzles/morse
mkdir -p "$s" "$out/sound"

# --- The desk and the telegram card.
png -size 800x600 gradient:'#6a4628'-'#3e2814' \
    -fill '#00000018' -draw 'rectangle 0,80 799,84' -draw 'rectangle 0,250 799,253' -draw 'rectangle 0,470 799,472' \
    -fill '#00000030' -draw 'roundrectangle 108,48 708,368 10,10' \
    -fill '#efe4c8' -stroke '#b8a67a' -strokewidth 2 -draw 'roundrectangle 100,40 700,360 10,10' \
    -stroke '#c8b68a' -strokewidth 1 -draw 'line 130,205 670,205' -draw 'line 130,325 670,325' -stroke none \
    -font DejaVu-Serif-Bold -pointsize 16 -fill '#7a5a30' -annotate +118+66 'TELEGRAM' \
    -font DejaVu-Serif -pointsize 13 -annotate +560+66 'Quillmoor post' \
    "$s/back.png"

# --- A letter: its capital over its signal (a dot a small disc, a dash a bar).
letter() {  # file glyph signal
    local draw=() x=0 w=0 c
    for (( i = 0; i < ${#3}; i++ )); do [ "${3:i:1}" = '*' ] && w=$(( w + 12 )) || w=$(( w + 30 )); done
    x=$(( (110 - w) / 2 ))
    for (( i = 0; i < ${#3}; i++ )); do
        c=${3:i:1}
        if [ "$c" = '*' ]; then
            draw+=(-draw "circle $(( x + 4 )),88 $(( x + 4 )),84"); x=$(( x + 12 ))
        else
            draw+=(-draw "roundrectangle $x,85 $(( x + 22 )),91 3,3"); x=$(( x + 30 ))
        fi
    done
    png -size 110x100 xc:none -font DejaVu-Serif-Bold -pointsize 60 -fill '#2a2018' -gravity north -annotate +0+0 "$2" \
        -gravity northwest -fill '#7a2a1a' "${draw[@]}" "$1"
}
layers=("back 0 0")
col=0
for entry in l1_t:T:- l1_e:E:'*' l1_a:A:'*-' l2_n:N:'-*' l2_o:O:'---' l2_w:W:'*--'; do
    IFS=: read -r id glyph signal <<< "$entry"
    letter "$s/$id.png" "$glyph" "$signal"
    row=${id:1:1}
    layers+=("$id $(( 195 + (col % 3) * 150 )) $(( 98 + (row - 1) * 120 ))")
    col=$(( col + 1 ))
done

# --- The ruler: a brass bar with its marks, lying under the first line.
marks=()
for x in $(seq 10 20 410); do marks+=(-draw "line $x,2 $x,8"); done
png -size 420x12 xc:none -fill '#c89a40' -stroke '#6a4a18' -strokewidth 1 -draw 'roundrectangle 0,0 419,11 3,3' \
    -stroke '#6a4a18' "${marks[@]}" "$s/ruler.png"
layers+=("ruler 190 203")

# --- The key at rest and held: a wooden base, a brass lever on its pivot
# and a black knob; held, the lever tips down onto its contact.
key() {  # file lever-end-y knob-y
    png -size 260x130 xc:none -fill '#00000040' -draw 'roundrectangle 8,96 255,128 14,14' \
        -fill '#5a3a1e' -stroke '#2a1a0c' -strokewidth 2 -draw 'roundrectangle 4,86 251,122 14,14' \
        -fill '#8a8a8a' -stroke '#3a3a3a' -draw 'rectangle 34,64 56,88' -draw 'rectangle 196,76 212,88' \
        -fill '#c8a35a' -stroke '#6a5020' -strokewidth 3 -draw "polygon 40,66 44,58 210,$(( $2 - 6 )) 210,$2" \
        -fill '#1a1a1a' -stroke '#000000' -strokewidth 2 -draw "ellipse 214,$3 30,14 0,360" \
        -stroke none -fill '#ffffff40' -draw "ellipse 206,$(( $3 - 5 )) 12,4 0,360" "$1"
}
key "$s/key.png" 52 38
key "$s/key_b.png" 76 62
layers+=("key 270 430" "key_b 270 430")
printf '%s\n' "${layers[@]}" > "$s/layers.txt"
pack_view "$s" morse

# --- The key's tone: 700 Hz, half a second of whole periods, so that it loops without a click.
python3 - "$work/morse_tone.wav" <<'PY'
import math, struct, sys, wave
rate = 22050
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<h", int(7000 * math.sin(2 * math.pi * 700 * i / rate))) for i in range(rate // 2)))
PY
oggenc -Q -q 0 --serial 1 -o "$out/sound/morse_tone.ogg" "$work/morse_tone.wav"
