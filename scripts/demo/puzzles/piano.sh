#!/usr/bin/env bash
# The piano puzzle of the gallery (MINIPIANO "piano"): a close-up of 800 x 600,
# an upright piano in a panelled parlour. Its music stand holds six empty
# places for note sheets; the piano plays a short melody, the player plays it
# back on the eight white and five black keys, and each melody played right
# fills one place with a sheet. The brass button beside the keys plays the
# melody again; a red mark over the stand shows that a key was wrong.
# Writes data/assets/quests/quest_start/piano/ (layers: back, plitca (the
# stand), noti (its title plate), note1..note6, button, button2, the white
# keys clav1..clav8 with their lights svet<n> and podsvet<n>, the black keys
# bclav<n> with bsvet<n>_svet and bsvet<n>), a note per key sound/piano/w<n>.ogg
# and b<n>.ogg, the wrong key's sound/stop.ogg and the sheet's sparkle
# effects/piano_effect.xml.
# Run by scripts/demo/gallery.sh (root, build, out, work, png and pack_view set).
set -euo pipefail
s=$work/puzzles/piano
mkdir -p "$s" "$out/sound/piano" "$out/effects"

# --- The parlour: panelled wall, the piano's case with its lid and legs.
panels=()
for x in $(seq 20 130 800); do panels+=(-draw "roundrectangle $x,40 $(( x + 110 )),250 6,6"); done
png -size 800x600 gradient:'#5a3a30'-'#2e1c18' -fill none -stroke '#7a5240' -strokewidth 3 "${panels[@]}" \
    -stroke none -fill '#3a2418' -draw 'rectangle 0,270 799,290' \
    -fill '#2a1a14' -stroke '#120a08' -strokewidth 3 -draw 'roundrectangle 70,286 730,600 14,14' \
    -fill '#3c2418' -draw 'rectangle 90,300 710,322' -stroke none \
    -fill '#140c08' -draw 'rectangle 110,322 690,566' \
    -fill '#4a2c1c' -draw 'rectangle 80,566 720,600' \
    -fill '#c8a04a' -draw 'circle 400,311 400,305' \
    "$s/back.png"
# The music stand and its plate; its inner panel holds both rows of sheets.
png -size 440x242 xc:none -fill '#4a2c1c' -stroke '#1c100a' -strokewidth 3 -draw 'roundrectangle 2,2 437,239 10,10' \
    -stroke '#6a4430' -strokewidth 2 -fill '#3a2216' -draw 'roundrectangle 14,14 425,227 6,6' -stroke none \
    -fill '#2a180e' -draw 'rectangle 20,112 419,118' "$s/plitca.png"
png -size 150x28 xc:none -fill '#c8a04a' -stroke '#6a5020' -strokewidth 1 -draw 'roundrectangle 1,1 148,26 5,5' \
    -stroke none -font DejaVu-Serif-Bold -pointsize 14 -fill '#3a2410' -gravity center -annotate +0+0 'Six melodies' \
    "$s/noti.png"
# Six sheets of music, each with its own little tune on the staves.
for n in 1 2 3 4 5 6; do
    staff=()
    for y in 18 24 30 36 42 58 64 70 76 82; do staff+=(-draw "line 8,$y 112,$y"); done
    heads=()
    for k in 0 1 2 3 4; do
        hx=$(( 20 + k * 20 ))
        hy=$(( 20 + (n * 7 + k * 11) % 22 ))
        heads+=(-draw "ellipse $hx,$hy 5,4 0,360" -draw "line $(( hx + 5 )),$hy $(( hx + 5 )),$(( hy - 14 ))")
        hy=$(( 60 + (n * 5 + k * 13) % 22 ))
        heads+=(-draw "ellipse $hx,$hy 5,4 0,360" -draw "line $(( hx + 5 )),$hy $(( hx + 5 )),$(( hy - 14 ))")
    done
    png -size 120x92 xc:'#f4ecd4' -fill none -stroke '#b8a880' -strokewidth 2 -draw 'rectangle 1,1 118,90' \
        -stroke '#6a5a40' -strokewidth 1 "${staff[@]}" -fill '#2a2018' -stroke '#2a2018' "${heads[@]}" \
        "$s/note$n.png"
done
# The replay button: a brass knob with a note on it; the wrong mark: a red cross in a ring.
png -size 64x64 xc:none -fill '#8a6a28' -draw 'circle 32,32 32,2' -fill '#d8b050' -draw 'circle 32,32 32,7' \
    -fill '#3a2410' -draw 'ellipse 27,42 7,5 0,360' -stroke '#3a2410' -strokewidth 3 -draw 'line 33,42 33,18' \
    -draw 'line 33,18 42,24' "$s/button.png"
png -size 70x70 xc:none -fill none -stroke '#c02020' -strokewidth 7 -draw 'circle 35,35 35,6' \
    -draw 'line 18,18 52,52' -draw 'line 52,18 18,52' "$s/button2.png"

{
    echo "back 0 0"
    echo "plitca 180 34"
    echo "noti 325 44"
    n=1
    for row in 0 1; do
        for col in 0 1 2; do
            echo "note$n $(( 212 + col * 130 )) $(( 74 + row * 93 ))"
            n=$(( n + 1 ))
        done
    done
    echo "button 716 420"
    echo "button2 630 36"
} > "$s/layers.txt"

# --- The keys: eight white keys from x = 120, 70 apart; black keys after white keys 1, 2, 4, 5 and 6.
for n in 1 2 3 4 5 6 7 8; do
    x=$(( 120 + (n - 1) * 70 ))
    png -size 68x236 xc:none -fill '#f2eee2' -stroke '#8a8478' -strokewidth 2 -draw 'roundrectangle 1,1 66,234 5,5' \
        -stroke none -fill '#d8d2c2' -draw 'rectangle 4,214 63,231' "$s/clav$n.png"
    png -size 68x236 xc:none -fill '#ffd86a90' -draw 'roundrectangle 1,1 66,234 5,5' \
        -fill '#fff4c0a0' -draw 'roundrectangle 12,12 55,200 8,8' "$s/svet$n.png"
    png -size 88x36 xc:none -fill '#ffb03060' -draw 'ellipse 44,18 42,16 0,360' \
        -fill '#ffd070a0' -draw 'ellipse 44,18 26,9 0,360' "$s/podsvet$n.png"
    echo "clav$n $x 328" >> "$s/layers.txt"
    echo "svet$n $x 328" >> "$s/layers.txt"
    echo "podsvet$n $(( x - 10 )) 548" >> "$s/layers.txt"
done
for n in 1 2 4 5 6; do
    x=$(( 120 + n * 70 - 21 ))
    png -size 42x148 xc:none -fill '#1a1612' -stroke '#000000' -strokewidth 2 -draw 'roundrectangle 1,1 40,146 4,4' \
        -stroke none -fill '#3a342c' -draw 'rectangle 6,4 12,136' "$s/bclav$n.png"
    png -size 42x148 xc:none -fill '#3a2a10' -stroke '#ffc850' -strokewidth 3 -draw 'roundrectangle 2,2 39,145 4,4' \
        -stroke none -fill '#b08020' -draw 'rectangle 8,8 16,132' "$s/bsvet${n}_svet.png"
    png -size 30x30 xc:none -fill '#fff0b060' -draw 'circle 15,15 15,2' -fill '#fffae0' -draw 'circle 15,15 15,9' \
        "$s/bsvet$n.png"
    echo "bclav$n $x 328" >> "$s/layers.txt"
    echo "bsvet${n}_svet $x 328" >> "$s/layers.txt"
    echo "bsvet$n $(( x + 6 )) 300" >> "$s/layers.txt"
done
pack_view "$s" piano

# --- The notes: a struck string, its first overtones dying faster (C4 .. C5 and the sharps between).
# A note rings for 2.2 s: the piano judges a phrase when its last note has
# rung out, so a player may take a second or more between two keys.
note() {  # file frequency
    python3 "$root/scripts/demo/sound.py" "$1" 2.2 "$2:0:1.8:0.40" "$(echo "$2 * 2" | bc):0:3:0.14" \
        "$(echo "$2 * 3" | bc):0:5:0.06" noise:0:80:0.05
}
freqs=(261.63 293.66 329.63 349.23 392.00 440.00 493.88 523.25)
for n in 1 2 3 4 5 6 7 8; do note "$out/sound/piano/w$n.ogg" "${freqs[$(( n - 1 ))]}"; done
note "$out/sound/piano/b1.ogg" 277.18
note "$out/sound/piano/b2.ogg" 311.13
note "$out/sound/piano/b4.ogg" 369.99
note "$out/sound/piano/b5.ogg" 415.30
note "$out/sound/piano/b6.ogg" 466.16
# A wrong key: a dull low thud.
python3 "$root/scripts/demo/sound.py" "$out/sound/stop.ogg" 0.4 110\>70:0:9:0.5 noise:0:25:0.12

# --- A sheet put on the stand: gold sparks from its outline.
cat > "$out/effects/piano_effect.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="part_system" id="part1"><EMITTER type="simple" count="80" instant_emit="true">
    <SOURCE type="circle" x="0" y="0" r="6"/><DEST type="point" x="0" y="0"/>
    <CREATOR><LIFETIME val="0.8" dif="0.2"/><VEL x="0" xd="40" y="-20" yd="30"/>
      <SCALE val="0.8" dif="0.3"/>
      <COLOR><VAL t="0" a="255" r="255" g="236" b="150"/><VAL t="1" a="0" r="230" g="170" b="60"/></COLOR>
    </CREATOR></EMITTER><PARTICLE geometry="sprite" texture="effects/spark.png"/></MODEL>
  <ANIMATION name="start" active_func="stop">
    <FUNC type="1d" name="stop" handle="part1.emission" linear="true"><POINT t="0" val="80"/><POINT t="0.8" val="0"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML
