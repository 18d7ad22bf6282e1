#!/usr/bin/env bash
# The flower-clock puzzle of the gallery (MINIFLOWERCLOCKVIEW "flowerclock", a
# close-up of 800 x 600): a clock face of carved stone with twelve flowers on
# its ring, each with its hour in its heart and its stem towards the middle,
# and two stone shutters over the round well in the middle, a dragonfly under
# them. Flowers: cvet_00 (the hour 12) to cvet_11 on the places 0 to 11,
# clockwise from the top; the ring's radius is 200 about (400, 300), where
# a lifted flower waits. Sounds: rock_slide, flower_correct; the effect
# flowerclock_effect.xml sparkles from a flower that comes home.
# Run by scripts/demo/gallery.sh (root, build, out, work and png set).
set -euo pipefail
src=$work/puzzles/flowerclock
mkdir -p "$src" "$out/sound" "$out/effects"
cx=400
cy=300
ring=200

# --- The wall and the clock face: a stone disc, the hour marks outside the
# ring, the ring's groove and the dark well in the middle.
marks=()
for h in $(seq 0 11); do
    x=$(python3 -c "import math; print(round($cx + 258 * math.sin($h * math.pi / 6)))")
    y=$(python3 -c "import math; print(round($cy - 258 * math.cos($h * math.pi / 6)))")
    marks+=(-draw "circle $x,$y $x,$(( y - 7 ))")
done
png -size 800x600 gradient:'#4a5a3a'-'#26301e' \
    -fill '#00000050' -draw "circle $(( cx + 6 )),$(( cy + 8 )) $(( cx + 6 )),$(( cy - 278 ))" \
    -fill '#a8a08a' -stroke '#5a5444' -strokewidth 5 -draw "circle $cx,$cy $cx,$(( cy - 280 ))" \
    -fill '#bdb59e' -stroke none -draw "circle $cx,$cy $cx,$(( cy - 240 ))" \
    -fill none -stroke '#8a8270' -strokewidth 44 -draw "circle $cx,$cy $cx,$(( cy - ring ))" \
    -stroke '#6e6858' -strokewidth 2 -draw "circle $cx,$cy $cx,$(( cy - ring - 23 ))" \
    -draw "circle $cx,$cy $cx,$(( cy - ring + 23 ))" -stroke none \
    -fill '#d8b050' -stroke '#6a5020' -strokewidth 2 "${marks[@]}" -stroke none \
    -fill '#1a2012' -draw "circle $cx,$cy $cx,$(( cy - 112 ))" \
    -fill '#2a3a22' -draw "circle $cx,$cy $cx,$(( cy - 100 ))" \
    "$src/back.png"

# --- The dragonfly resting in the well.
png -size 120x80 xc:none -fill '#a8e0f0a0' -stroke '#5a8ea0' -strokewidth 1 \
    -draw 'ellipse 36,26 30,11 -20,200' -draw 'ellipse 84,26 30,11 -20,200' \
    -draw 'ellipse 38,48 26,9 10,190' -draw 'ellipse 82,48 26,9 10,190' \
    -stroke none -fill '#2a7a6a' -draw 'ellipse 60,40 6,34 0,360' -fill '#3aa08a' -draw 'circle 60,12 60,4' \
    -fill '#101810' -draw 'circle 56,10 56,8' -draw 'circle 64,10 64,8' "$src/dragonfly.png"

# --- The two shutters: the halves of a carved stone lid over the well.
for side in 1 2; do
    if [ "$side" = 1 ]; then x0=0; clip="rectangle 0,0 119,239"; else x0=120; clip="rectangle 120,0 239,239"; fi
    convert -size 240x240 xc:none -fill '#7a7464' -stroke '#4a4638' -strokewidth 3 -draw 'circle 120,120 120,3' \
        -fill none -stroke '#9a947e' -strokewidth 2 -draw 'circle 120,120 120,30' -draw 'circle 120,120 120,70' \
        -stroke '#d8b050' -strokewidth 3 -draw 'line 120,6 120,234' -stroke none \
        -fill '#d8b050' -draw 'polygon 120,84 136,120 120,156 104,120' \
        -crop "120x240+$x0+0" +repage -strip -define png:exclude-chunks=date,time "$src/stvorka_$side.png"
done

# --- The flowers: five petals of their own colour, the hour in the heart and
# a leaf towards the middle, drawn turned to their place on the ring.
layers="back 0 0"$'\n'"dragonfly $(( cx - 60 )) $(( cy - 40 ))"$'\n'
layers+="stvorka_1 $(( cx - 120 )) $(( cy - 120 ))"$'\n'"stvorka_2 $cx $(( cy - 120 ))"$'\n'
for h in $(seq 0 11); do
    hue=$(( h * 30 ))
    # 6 and 9 carry a dot, so that a turned flower still tells them apart.
    label=$(case $h in 0) echo 12 ;; 6 | 9) echo "$h." ;; *) echo "$h" ;; esac)
    petals=()
    for p in 0 1 2 3 4; do
        px=$(python3 -c "import math; print(round(40 + 19 * math.sin(($p * 72 + 36) * math.pi / 180)))")
        py=$(python3 -c "import math; print(round(38 - 19 * math.cos(($p * 72 + 36) * math.pi / 180)))")
        petals+=(-draw "circle $px,$py $px,$(( py - 12 ))")
    done
    convert -size 80x80 xc:none -fill '#3a7a32' -stroke '#1e4a1a' -strokewidth 1 \
        -draw 'polygon 40,52 30,78 40,72 50,78' \
        -fill "hsl($hue,70%,62%)" -stroke "hsl($hue,60%,35%)" -strokewidth 2 "${petals[@]}" \
        -fill '#f8e08a' -stroke '#a07820' -draw 'circle 40,38 40,24' -stroke none \
        -font DejaVu-Sans-Bold -pointsize 15 -fill '#4a2a08' -gravity center -annotate +0-2 "$label" \
        -virtual-pixel transparent -distort SRT "$(( h * 30 ))" \
        -strip -define png:exclude-chunks=date,time "$src/cvet_$(printf %02d "$h").png"
    x=$(python3 -c "import math; print(round($cx + $ring * math.sin($h * math.pi / 6)) - 40)")
    y=$(python3 -c "import math; print(round($cy - $ring * math.cos($h * math.pi / 6)) - 40)")
    layers+="cvet_$(printf %02d "$h") $x $y"$'\n'
done
printf '%s' "$layers" > "$src/layers.txt"
pack_view "$src" flowerclock

# --- A flower home: sparks rising from its petals.
cat > "$out/effects/flowerclock_effect.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="part_system" id="part1"><EMITTER type="simple" count="40" delay="0.02" instant_emit="false">
    <SOURCE type="image"/><DEST type="point" x="0" y="0"/>
    <CREATOR><LIFETIME val="0.7" dif="0.2"/><VEL x="0" xd="24" y="-30" yd="16"/>
      <SCALE val="0.8" dif="0.3"/>
      <COLOR><VAL t="0" a="0" r="255" g="250" b="200"/><VAL t="0.3" a="255" r="255" g="240" b="170"/><VAL t="1" a="0" r="255" g="210" b="120"/></COLOR>
    </CREATOR></EMITTER><PARTICLE geometry="sprite" texture="effects/spark.png" render="add"/></MODEL>
  <ANIMATION name="start" active_func="life">
    <FUNC type="1d" name="life" handle="part1.emission" linear="true"><POINT t="0" val="1"/><POINT t="0.6" val="1"/><POINT t="0.61" val="0"/><POINT t="1.3" val="0"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML

# --- Stone sliding on stone, and a bright two-note chime.
python3 "$root/scripts/demo/sound.py" "$out/sound/rock_slide.ogg" 0.35 noise:0:9:0.28 110\>70:0:7:0.3
python3 "$root/scripts/demo/sound.py" "$out/sound/flower_correct.ogg" 0.6 1319:0:6:0.25 1760:0.12:6:0.22 2637:0.12:10:0.08
