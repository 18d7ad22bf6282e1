#!/usr/bin/env bash
# The electric-lamp puzzle of the gallery (ELELAMPGAMEVIEW "elamps"): a close-up
# of 800 x 600, a switchboard of seven bulbs joined by copper wires. The green
# "start" bulb is lit at every start; a click lights a dark bulb joined to the
# bulb lit last, and its wire glows. The red "end" bulb must come last; any
# other click sends the board back to its start, as does the reset button.
# Writes data/assets/quests/quest_start/elamps/ (layers: back, the lit wires
# w_<l1>_<l2>, the bulbs and their glows <id>_l, the reset button with its
# "_over" picture and its caption place) and sound/elamp_on.ogg.
# Run by scripts/demo/gallery.sh (root, build, out, work, png and pack_view set).
set -euo pipefail
s=$work/puzzles/elamps
mkdir -p "$s" "$out/sound"

# Bulb centres and wires (the fragment scripts/demo/puzzles/elamps.xml names the same).
lamps=(start:130:300 a:290:160 b:290:440 c:420:300 d:550:160 e:550:440 end:680:300)
wires=(start:a start:b a:c b:c a:d c:d c:e b:e d:end e:end)
declare -A lx ly
for l in "${lamps[@]}"; do IFS=: read -r n x y <<< "$l"; lx[$n]=$x; ly[$n]=$y; done

# --- The board: a slate panel in a wooden frame, the dark copper wires
# painted on it, a brass socket ring under every bulb, screws at the corners,
# green and red plates under the first and the last bulb.
paint=()
for w in "${wires[@]}"; do
    IFS=: read -r p q <<< "$w"
    paint+=(-draw "line ${lx[$p]},${ly[$p]} ${lx[$q]},${ly[$q]}")
done
sockets=()
for l in "${lamps[@]}"; do
    IFS=: read -r n x y <<< "$l"
    sockets+=(-draw "circle $x,$y $((x + 40)),$y")
done
png -size 800x600 xc:'#4a2f1c' \
    \( -size 740x540 gradient:'#34423e'-'#222c2a' \) -geometry +30+30 -composite \
    -fill none -stroke '#2a1a0e' -strokewidth 4 -draw 'rectangle 30,30 769,569' \
    -stroke '#5a3a1e' -strokewidth 9 "${paint[@]}" \
    -stroke '#8a5a2e' -strokewidth 3 "${paint[@]}" \
    -stroke '#1c2422' -strokewidth 2 -fill '#6a6450' "${sockets[@]}" \
    -stroke none -fill '#c8a35a' -draw 'circle 52,52 52,44' -draw 'circle 747,52 747,44' \
    -draw 'circle 52,547 52,539' -draw 'circle 747,547 747,539' \
    -fill '#2f6a3a' -stroke '#c8a35a' -strokewidth 2 -draw 'roundrectangle 96,352 164,374 5,5' \
    -fill '#7a2a26' -draw 'roundrectangle 646,352 714,374 5,5' -stroke none \
    -font DejaVu-Sans-Bold -pointsize 13 -fill '#f4ecd8' \
    -annotate +109+368 'START' -annotate +665+368 'END' \
    -fill '#c8a35a' -font DejaVu-Serif-Bold -pointsize 22 -annotate +300+72 'Light every lamp' \
    "$s/back.png"

# --- A lit wire: a glowing line between the two bulbs' rims, on a layer as
# large as the line's box.
layers=("back 0 0")
for w in "${wires[@]}"; do
    IFS=: read -r p q <<< "$w"
    x0=$(( (lx[$p] < lx[$q] ? lx[$p] : lx[$q]) - 12 ))
    y0=$(( (ly[$p] < ly[$q] ? ly[$p] : ly[$q]) - 12 ))
    x1=$(( (lx[$p] > lx[$q] ? lx[$p] : lx[$q]) + 12 ))
    y1=$(( (ly[$p] > ly[$q] ? ly[$p] : ly[$q]) + 12 ))
    line="line $(( lx[$p] - x0 )),$(( ly[$p] - y0 )) $(( lx[$q] - x0 )),$(( ly[$q] - y0 ))"
    png -size "$(( x1 - x0 ))x$(( y1 - y0 ))" xc:none \
        \( -size "$(( x1 - x0 ))x$(( y1 - y0 ))" xc:none -fill none -stroke '#ffb040' -strokewidth 12 -draw "$line" -blur 0x4 \) \
        -composite -fill none -stroke '#ffe9a0' -strokewidth 4 -draw "$line" "$s/w_${p}_${q}.png"
    layers+=("w_${p}_${q} $x0 $y0")
done

# --- The bulbs: a dark glass bulb on its brass cap (72 x 72), and the glow of
# a lit one (120 x 120) centred on the same point. The first bulb's glass is
# green, the last one's red.
bulb() {  # file glass
    png -size 72x72 xc:none -fill '#8a7a4a' -stroke '#3a3020' -strokewidth 2 -draw 'roundrectangle 24,50 47,68 3,3' \
        -draw 'line 24,56 47,56' -draw 'line 24,62 47,62' \
        -fill "$2" -stroke '#1a2020' -strokewidth 2 -draw 'circle 36,30 36,8' \
        -fill none -stroke '#5a5040' -strokewidth 1 -draw 'polyline 30,48 30,32 33,26 36,32 39,26 42,32 42,48' \
        -stroke none -fill '#ffffff50' -draw 'ellipse 28,21 5,8 0,360' "$1"
}
glow() {  # file core halo
    png -size 120x120 xc:none \( -size 120x120 xc:none -fill "$3" -draw 'circle 60,54 60,18' -blur 0x10 \) -composite \
        -fill "$2" -stroke '#fff8d0' -strokewidth 2 -draw 'circle 60,54 60,33' \
        -stroke '#fffbe8' -strokewidth 2 -fill none -draw 'polyline 54,72 54,56 57,50 60,56 63,50 66,56 66,72' "$1"
}
for l in "${lamps[@]}"; do
    IFS=: read -r n x y <<< "$l"
    case $n in
        start) bulb "$s/$n.png" '#3a5a44'; glow "$s/${n}_l.png" '#c8ffb0' '#80ff7090' ;;
        end) bulb "$s/$n.png" '#5a3434'; glow "$s/${n}_l.png" '#ffc0a0' '#ff705090' ;;
        *) bulb "$s/$n.png" '#445058'; glow "$s/${n}_l.png" '#fff0a0' '#ffd05090' ;;
    esac
    layers+=("$n $(( x - 36 )) $(( y - 36 ))")
done
for l in "${lamps[@]}"; do
    IFS=: read -r n x y <<< "$l"
    layers+=("${n}_l $(( x - 60 )) $(( y - 66 ))")
done

# --- The reset button (150 x 46) below the board, brighter under the mouse;
# its caption is written on the place "reset_caption".
png -size 150x46 xc:none -fill '#5a4020' -stroke '#c8a35a' -strokewidth 3 -draw 'roundrectangle 2,2 147,43 12,12' \
    -stroke none -fill '#7a5a30' -draw 'roundrectangle 10,6 139,16 5,5' "$s/elamps_reset.png"
png -size 150x46 xc:none -fill '#8a6a30' -stroke '#ffe9a0' -strokewidth 3 -draw 'roundrectangle 2,2 147,43 12,12' \
    -stroke none -fill '#b08a48' -draw 'roundrectangle 10,6 139,16 5,5' "$s/elamps_reset_over.png"
layers+=("elamps_reset 325 518" "elamps_reset_over 325 518" "reset_caption 325 518 150 46")
printf '%s\n' "${layers[@]}" > "$s/layers.txt"
pack_view "$s" elamps

# --- The sound of a bulb coming on: a short bright ping over a low mains hum.
python3 - "$work/elamp_on.wav" <<'PY'
import math, struct, sys, wave
rate = 22050
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    frames = bytearray()
    for i in range(int(rate * 0.3)):
        t = i / rate
        ping = math.exp(-t * 14) * math.sin(2 * math.pi * 1320 * t)
        hum = math.exp(-t * 6) * 0.5 * math.sin(2 * math.pi * 100 * t) * (1 + 0.3 * math.sin(2 * math.pi * 200 * t))
        frames += struct.pack("<h", int(9000 * (ping + hum)))
    w.writeframes(bytes(frames))
PY
oggenc -Q -q 0 --serial 1 -o "$out/sound/elamp_on.ogg" "$work/elamp_on.wav"
