#!/usr/bin/env bash
# The tower puzzle of the gallery ("towers", MINITOWERSVIEW): a pagoda of five
# tiers to be rebuilt on the right-hand plinth ("dest"). Its two lowest tiers
# stand there already; the three upper ones lie on the left plinth (the start
# base "tower0") and the middle plinth ("buf") is free. A tier goes only onto
# a wider tier or a plinth: tower1 is the widest, tower5 the roof. Writes
# quests/quest_start/towers/, the sound sound/bashni_set.ogg and the fragment
# scripts/demo/puzzles/towers.xml.
# Run by scripts/demo/gallery.sh (root, build, out, work and png set).
set -euo pipefail
s=$work/towers
mkdir -p "$s" "$out/sound"

# The plinths' middles and the line they stand on; the tiers' widths and heights.
declare -A column=([tower0]=160 [buf]=400 [dest]=640)
ground=470
widths=(210 196 160 124 88 72)
heights=(30 48 48 48 48 62)
# Where the tiers start: 1 and 2 on "dest", 3 to 5 on the start base.
declare -A on=([1]=dest [2]=1 [3]=tower0 [4]=3 [5]=4)
declare -A topOf centre
for base in tower0 buf dest; do topOf[$base]=$ground; centre[$base]=${column[$base]}; done
for k in 1 2 3 4 5; do
    below=${on[$k]}
    [ "${#below}" -eq 1 ] && below_id=tower$below || below_id=$below
    centre[tower$k]=${centre[$below_id]}
    topOf[tower$k]=$(( ${topOf[$below_id]} - ${heights[$k]} ))
done
topOf[tower0]=$ground

# --- The courtyard: a dusk sky over a garden wall, a paved ground.
png -size 800x600 gradient:'#3a4a78'-'#c89070' \
    -fill '#6a5a50' -draw 'rectangle 0,300 799,470' -fill '#574a42' \
    -draw 'rectangle 0,300 799,312' -fill '#8a7a6a' -draw 'rectangle 0,470 799,599' \
    -stroke '#6a5a4c' -strokewidth 2 -draw 'line 0,520 799,520' -draw 'line 0,570 799,570' \
    -draw 'line 130,470 90,599' -draw 'line 400,470 400,599' -draw 'line 670,470 710,599' -stroke none \
    -fill '#f4e8c0' -draw 'circle 650,90 650,64' "$s/back.png"

# --- The plinths (the goal one with a golden crest) and the tiers: red walls
# with windows under a dark eave; the roof with its spire.
for base in tower0 buf dest; do
    crest=()
    [ "$base" = dest ] && crest=(-fill '#e0b840' -stroke '#6a5010' -strokewidth 1 -draw 'polygon 105,7 113,15 105,23 97,15')
    png -size 210x30 xc:none -fill '#9a948a' -stroke '#4a4640' -strokewidth 2 -draw 'roundrectangle 1,1 208,28 4,4' \
        -stroke none -fill '#b4aea2' -draw 'rectangle 4,4 205,8' "${crest[@]}" "$s/$base.png"
done
for k in 1 2 3 4; do
    w=${widths[$k]} h=${heights[$k]}
    windows=()
    for (( x = 16; x + 12 < w - 12; x += 26 )); do windows+=(-draw "rectangle $x,22 $(( x + 11 )),40"); done
    png -size "${w}x${h}" xc:none -fill '#a8322a' -stroke '#4a1410' -strokewidth 2 \
        -draw "rectangle 7,14 $(( w - 8 )),$(( h - 1 ))" -fill '#f0c870' -stroke none "${windows[@]}" \
        -fill '#2a2a32' -draw "polygon 0,14 $(( w - 1 )),14 $(( w - 11 )),1 10,1" \
        -fill '#d8a840' -draw "rectangle 4,13 $(( w - 5 )),15" "$s/tower$k.png"
done
png -size 72x62 xc:none -fill '#2a2a32' -stroke '#141418' -strokewidth 2 -draw 'polygon 0,60 71,60 46,24 26,24' \
    -fill '#d8a840' -stroke none -draw 'rectangle 34,2 37,26' -draw 'circle 35,7 35,2' -draw 'rectangle 2,58 69,61' \
    "$s/tower5.png"
# The shade a tier casts onto the top of the one (or the plinth) below it.
for k in 0 1 2 3 4 5; do
    png -size "${widths[$k]}x12" xc:none -fill '#00000060' -draw "ellipse $(( widths[k] / 2 )),0 $(( widths[k] / 2 - 6 )),10 0,360" \
        -blur 0x2 "$s/tower${k}_shad.png"
done

{
    echo "back 0 0"
    # The click zones of the three stacks (no picture).
    for base in tower0 buf dest; do echo "resp_$base $(( ${column[$base]} - 110 )) 120 220 380"; done
    for base in tower0 buf dest; do echo "$base $(( ${column[$base]} - 105 )) $ground"; done
    # The layout of the start: tier m lying on the tier (or base) of order t.
    for t in 0 1 2 3 4; do
        [ "$t" = 0 ] && below=tower0 || below=tower$t
        for (( m = t + 1; m <= 5; m++ )); do
            echo "_tower${t}_$m $(( ${centre[$below]} - 1 )) $(( ${topOf[$below]} - heights[m] / 2 - 1 )) 2 2"
        done
    done
    for k in 0 1 2 3 4 5; do
        [ "$k" = 0 ] && top=$ground || top=${topOf[tower$k]}
        [ "$k" = 0 ] && mid=${column[tower0]} || mid=${centre[tower$k]}
        echo "tower${k}_shad $(( mid - widths[k] / 2 )) $top"
    done
    for k in 1 2 3 4 5; do echo "tower$k $(( ${centre[tower$k]} - widths[k] / 2 )) ${topOf[tower$k]}"; done
} > "$s/layers.txt"
pack_view "$s" towers

# --- The fragment: the bases first (the click zones name them), then the
# tiers with the stacks they start in, then the click zones.
{
    cat <<'XML'
<?xml version="1.0"?>
<!-- The gallery's tower puzzle (written by scripts/demo/puzzles/towers.sh). -->
<PUZZLE slot="towers" view="towers">
<MINITOWERSVIEW name="towers" type="child" back="back">
  <LINKS><VIEW name="gallery"/></LINKS>
XML
    puzzle_script
    for base in tower0 buf dest; do
        next=
        for k in 1 2 3 4 5; do
            [ "${on[$k]}" = "$base" ] && next=" next=\"tower$k\""
        done
        echo "  <TOWER id=\"$base\" order=\"0\"$next/>"
    done
    for k in 1 2 3 4 5; do
        below=${on[$k]}
        [ "${#below}" -eq 1 ] && below=tower$below
        next=
        for j in 1 2 3 4 5; do [ "${on[$j]}" = "$k" ] && next=" next=\"tower$j\""; done
        echo "  <TOWER id=\"tower$k\" order=\"$k\" prev=\"$below\"$next/>"
    done
    for base in tower0 buf dest; do echo "  <RESPONDER id=\"resp_$base\" base=\"$base\"/>"; done
    echo '</MINITOWERSVIEW>'
    echo '</PUZZLE>'
} > "$root/scripts/demo/puzzles/towers.xml"

# --- The sound of a tier set down: a short stony clack over a low thud.
python3 - "$work/bashni_set.wav" <<'PY'
import math, random, struct, sys, wave
rate, seconds = 22050, 0.22
rng = random.Random(3)
frames = bytearray()
for i in range(int(rate * seconds)):
    t = i / rate
    clack = rng.uniform(-1, 1) * math.exp(-t * 60)
    thud = math.sin(2 * math.pi * 110 * t) * math.exp(-t * 18)
    frames += struct.pack("<h", int(10000 * (0.7 * clack + thud)))
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(bytes(frames))
PY
oggenc -Q -q 0 --serial 1 -o "$out/sound/bashni_set.ogg" "$work/bashni_set.wav"
