#!/usr/bin/env bash
# The fish puzzle of the gallery (MINIFISHVIEW "fish", a close-up of 800 x
# 600): a mosaic of six square tiles in a stone basin, a carp over three fish
# tiles above and the pond bed on three water tiles below. Each tile has four
# variants: its right picture (_1) and the same picture turned by a quarter,
# a half and three quarters of a turn (_2, _3, _4). Six shell buttons under
# the basin, one per tile (1-3 the fish, 4-6 the water), turn their tile to
# its next variant; a coloured sparkle flies from the button to the tile.
# Effects: rotater_fish.xml (the button's press), show.xml (a variant fading
# in), fish_effect.xml (the sparkle). Sound: pick_hog.
# Run by scripts/demo/gallery.sh (root, build, out, work and png set).
set -euo pipefail
src=$work/puzzles/fish
mkdir -p "$src" "$out/sound" "$out/effects"

# --- The wall, the stone basin with its grout frame, and the brass shelf of the buttons.
png -size 800x600 gradient:'#3c4a52'-'#222a30' \
    -fill '#00000050' -draw 'roundrectangle 150,42 660,392 16,16' \
    -fill '#8a8070' -stroke '#4a4236' -strokewidth 4 -draw 'roundrectangle 150,36 650,384 16,16' \
    -fill '#b8ad96' -stroke none -draw 'roundrectangle 162,48 638,372 10,10' \
    -fill '#2a3a44' -draw 'rectangle 172,58 628,362' \
    -fill '#6a5030' -stroke '#3a2a18' -strokewidth 3 -draw 'roundrectangle 40,430 760,562 14,14' \
    -fill none -stroke '#c8a35a' -strokewidth 2 -draw 'roundrectangle 50,440 750,552 10,10' -stroke none \
    -font DejaVu-Serif-Italic -pointsize 18 -fill '#d8cfb8' -gravity north -annotate +0+398 'The Carp Pool' \
    "$src/back.png"

# --- The mosaic, 450 x 300: a carp across the top row, the pond bed below.
convert -size 450x300 gradient:'#4aa0b8'-'#1c5070' \
    -fill '#6cc0d0' -draw 'ellipse 80,40 60,10 0,360' -draw 'ellipse 330,70 70,9 0,360' \
    -fill '#e8782c' -stroke '#8a3a10' -strokewidth 3 -draw 'ellipse 220,80 150,52 0,360' \
    -stroke none -fill '#f4a050' -draw 'ellipse 230,68 110,22 0,360' \
    -fill '#e8782c' -stroke '#8a3a10' -strokewidth 3 -draw 'polygon 70,80 14,34 28,80 14,126' \
    -draw 'polygon 190,32 250,8 270,36' -draw 'polygon 210,126 250,146 260,124' \
    -stroke none -fill '#ffffff' -draw 'circle 330,70 330,58' -fill '#101820' -draw 'circle 333,70 333,63' \
    -stroke '#8a3a10' -strokewidth 3 -fill none -draw 'arc 150,40 210,120 300,60' -draw 'arc 110,44 170,116 300,60' \
    -stroke '#8a3a10' -strokewidth 2 -draw 'line 352,94 362,104' -stroke none \
    -fill '#c8e8f0' -draw 'circle 400,40 400,34' -draw 'circle 420,20 420,16' -draw 'circle 384,16 384,13' \
    -fill '#2e6a4a' -draw 'polygon 20,300 34,180 48,300' -draw 'polygon 60,300 90,200 100,300' \
    -draw 'polygon 330,300 350,170 366,300' -draw 'polygon 400,300 420,210 440,300' \
    -fill '#c8b080' -draw 'ellipse 225,300 240,46 0,360' \
    -fill '#8a7a60' -draw 'ellipse 150,270 22,12 0,360' -draw 'ellipse 260,282 30,14 0,360' \
    -fill '#a09070' -draw 'ellipse 300,262 14,8 0,360' -draw 'ellipse 200,262 10,6 0,360' \
    -fill '#f0d0c0' -draw 'polygon 120,290 130,270 140,290' -fill '#d0e8f0' -draw 'circle 180,200 180,194' \
    -draw 'circle 196,176 196,172' \
    "$work/fish_mosaic.png"
layers="back 0 0"$'\n'
for row in 0 1; do
    for col in 0 1 2; do
        prefix=$([ "$row" = 0 ] && echo riba || echo voda)_$(( col + 1 ))_
        for n in 1 2 3 4; do
            convert "$work/fish_mosaic.png" -crop "150x150+$(( col * 150 ))+$(( row * 150 ))" +repage \
                -rotate $(( (n - 1) * 90 )) -fill none -stroke '#d8d0b860' -strokewidth 2 -draw 'rectangle 0,0 149,149' \
                -strip -define png:exclude-chunks=date,time "$src/$prefix$n.png"
            layers+="$prefix$n $(( 175 + col * 150 )) $(( 60 + row * 150 ))"$'\n'
        done
    done
done

# --- The shell buttons, their sizes twice the view's centres: a carp on 1-3, waves on 4-6.
sizes=(114 96 116 112 96 114)
centres=(110 225 345 455 575 690)
for k in 1 2 3 4 5 6; do
    d=${sizes[$(( k - 1 ))]}
    r=$(( d / 2 - 2 ))
    c=$(( d / 2 ))
    if [ "$k" -le 3 ]; then
        icon=(-fill '#e8782c' -stroke '#6a2a08' -strokewidth 2 -draw "ellipse $c,$c $(( r / 2 )),$(( r / 4 )) 0,360"
              -draw "polygon $(( c - r / 2 )),$c $(( c - r * 3 / 4 )),$(( c - r / 4 )) $(( c - r * 3 / 4 )),$(( c + r / 4 ))")
    else
        icon=(-fill none -stroke '#2a6a8a' -strokewidth 3
              -draw "bezier $(( c - r / 2 )),$(( c - 6 )) $(( c - r / 4 )),$(( c - 16 )) $c,$(( c + 4 )) $(( c + r / 2 )),$(( c - 6 ))"
              -draw "bezier $(( c - r / 2 )),$(( c + 10 )) $(( c - r / 4 )),$(( c )) $c,$(( c + 20 )) $(( c + r / 2 )),$(( c + 10 ))")
    fi
    png -size ${d}x${d} xc:none -fill '#e8dcc0' -stroke '#7a6440' -strokewidth 3 -draw "circle $c,$c $c,2" \
        -fill '#f8f0dc' -stroke none -draw "circle $(( c - r / 4 )),$(( c - r / 4 )) $(( c - r / 4 )),$(( c - r * 3 / 4 ))" \
        -fill none -stroke '#b8a078' -strokewidth 2 -draw "circle $c,$c $c,$(( c - r + 8 ))" -stroke none \
        "${icon[@]}" "$src/button_$k.png"
    layers+="button_$k $(( ${centres[$(( k - 1 ))]} - c )) $(( 496 - c ))"$'\n'
done
printf '%s' "$layers" > "$src/layers.txt"
pack_view "$src" fish

# --- The button's press: its scale dips from where it stands and springs back.
cat > "$out/effects/rotater_fish.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="entity"/>
  <MODEL type="f_comm_handle" id="scale" def_val="1"><HNDLE name="entity.scale"/></MODEL>
  <ANIMATION name="start" active_func="first">
    <FUNC type="1d" name="first" handle="scale.h"><POINT t="0" val="1"/><POINT t="0.08" val="0.86"/><POINT t="0.25" val="1"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML
# --- A picture fading in over the one under it ("done").
cat > "$out/effects/show.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="entity"/>
  <MODEL type="f_comm_handle" id="trans" def_val="1"><HNDLE name="entity.trans"/></MODEL>
  <ANIMATION name="done" active_func="fade">
    <FUNC type="1d" name="fade" handle="trans.h" linear="true"><POINT t="0" val="0"/><POINT t="0.4" val="1"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML
# --- The sparkle: the hint sparkle's trail and burst, its trail coloured by the handles part1.r/g/b.
cat > "$out/effects/fish_effect.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="part_system" id="part1"><EMITTER type="simple" count="30" instant_emit="true">
    <SOURCE type="circle" x="0" y="0" r="6"/><DEST type="point" x="0" y="0"/>
    <CREATOR r="255" g="255" b="255"><LIFETIME val="0.5" dif="0.2"/><VEL x="0" xd="20" y="0" yd="20"/>
      <SCALE val="1.2" dif="0.4"/>
      <COLOR custom_color="true"><VAL t="0" a="255" r="255" g="255" b="255"/><VAL t="1" a="0" r="255" g="255" b="255"/></COLOR>
    </CREATOR></EMITTER><PARTICLE geometry="sprite" texture="effects/spark.png" render="add"/></MODEL>
  <MODEL type="part_system" id="part2"><EMITTER type="simple" count="16" instant_emit="true">
    <SOURCE type="circle" x="0" y="0" r="5"/><DEST type="point" x="0" y="0"/>
    <CREATOR><LIFETIME val="0.7" dif="0.2"/><VEL x="0" xd="36" y="0" yd="36"/>
      <SCALE val="0.7" dif="0.3"/>
      <COLOR><VAL t="0" a="255" r="255" g="250" b="220"/><VAL t="1" a="0" r="255" g="230" b="160"/></COLOR>
    </CREATOR></EMITTER><PARTICLE geometry="sprite" texture="effects/spark.png" render="add"/></MODEL>
  <MODEL type="part_system" id="part3"><EMITTER type="simple" count="40" instant_emit="true">
    <SOURCE type="circle" x="0" y="0" r="8"/><DEST type="point" x="0" y="0"/>
    <CREATOR><LIFETIME val="0.6" dif="0.2"/><VEL x="0" xd="150" y="0" yd="150"/>
      <SCALE val="1" dif="0.4"/>
      <COLOR><VAL t="0" a="255" r="255" g="250" b="220"/><VAL t="1" a="0" r="200" g="230" b="255"/></COLOR>
    </CREATOR></EMITTER><PARTICLE geometry="sprite" texture="effects/spark.png" render="add"/></MODEL>
  <ANIMATION name="done" active_func="puff">
    <FUNC type="1d" name="grow1" handle="part1.scale_mult" linear="true"><POINT t="0" val="0"/><POINT t="0.2" val="1"/></FUNC>
    <FUNC type="1d" name="grow2" handle="part2.scale_mult" linear="true"><POINT t="0" val="0"/><POINT t="0.2" val="1"/></FUNC>
    <FUNC type="1d" name="puff" handle="part3.emission" linear="true"><POINT t="0" val="0"/><POINT t="1.8" val="0"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML

# --- A shell button pressed: a short bright click on a hollow knock.
python3 "$root/scripts/demo/sound.py" "$out/sound/pick_hog.ogg" 0.18 2200:0:40:0.25 640:0:25:0.3 noise:0:60:0.15
