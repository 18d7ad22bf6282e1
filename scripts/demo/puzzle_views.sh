#!/usr/bin/env bash
# The puzzle views with rules of their own and a view made from layer names
# (data/assets/demo/puzzles/ and data/assets/demo/scenery/):
# "bricks", a picture of six bricks shuffled in their frame (BRICKGAMEVIEW);
# "weight", a balance whose test tube of 3 is matched with weights of 1, 2
# and 5 (WEIGHTER); "frogs", five frogs in five flasks, where a click on a
# flask calls its own frog home, or moves the frog picked before (FROGS); and
# "markers", a view whose entities all come from marked layer names. The
# effects the markers name: effects/dust1.xml, effects/flash_light*.xml,
# effects/light_lamp.xml and effects/light_sky.xml.
# Run by scripts/make-demo-data.sh (root, build, out, work and png set).
set -euo pipefail
dst=$out/demo/puzzles
mkdir -p "$dst" "$out/effects"

# Sets dot_args to draw n small dots in a row from (x, y), y 8 by default: a
# number without a font.
dots() {  # n x [y]
    local y=${3:-8}
    dot_args=()
    for (( d = 0; d < $1; d++ )); do
        dot_args+=(-draw "circle $(( $2 + d * 9 )),$y $(( $2 + d * 9 )),$(( y - 4 ))")
    done
}
# Packs a picture folder made under $work into the demo folder $1/$2.
pack() {  # destination-folder name
    rm -f "$1/$2"/*.png "$1/$2"/batch.xml "$1/$2"/layers.xml
    mkdir -p "$1/$2"
    "$build/tools/sheetpack" "$work/pv/$2" "$1/$2" > /dev/null
}
# The view script of a demo puzzle: it starts as it opens; extra Lua for the
# opening and the closing.
puzzle_script() {  # open-lua close-lua
    cat <<XML
  <SCRIPT><![CDATA[function OnOpen()
  InitMiniGame(myId)
$1  return 'true'
end
function OnInit()
  return 'true'
end
function OnReady()
  return 'true'
end
function OnClose()
$2  return 'true'
end]]></SCRIPT>
XML
}

# --- The bricks' sounds: a short high tick when one is lifted, a lower knock when one is set down.
mkdir -p "$out/sound"
python3 - "$work" <<'PY'
import math, struct, sys, wave
for name, freq in (("brick_lift", 880.0), ("brick_drop", 220.0)):
    rate, seconds = 22050, 0.15
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
        frames = bytearray()
        for i in range(int(rate * seconds)):
            t = i / rate
            frames += struct.pack("<h", int(8000 * math.exp(-t * 30) * math.sin(2 * math.pi * freq * t)))
        w.writeframes(bytes(frames))
PY
for name in brick_lift brick_drop; do
    oggenc -Q -q 0 --serial 1 -o "$out/sound/$name.ogg" "$work/$name.wav"
done

# --- Bricks: a close-up of 800 x 600; a 480 x 240 picture cut into six bricks
# of 160 x 120 (b1..b3 on top, b4..b6 below, each numbered), standing in the
# frame "stena" that falls with them.
s=$work/pv/bricks
mkdir -p "$s"
png -size 800x600 xc:'#2a2e38' -fill '#3a4050' -draw 'rectangle 0,470 799,599' "$s/back.png"
png -size 520x280 xc:'#6a4a2a' -fill '#4a3018' -draw 'rectangle 16,16 503,263' "$s/stena.png"
png -size 480x240 gradient:'#f0c860'-'#3a78c8' -fill '#fff4c0' -draw 'circle 380,60 380,20' \
    -fill '#4f7a30' -draw 'ellipse 120,240 200,80 0,360' -fill '#3f6f28' -draw 'ellipse 380,250 160,60 0,360' \
    -fill '#5a3a20' -draw 'rectangle 230,120 250,200' -fill '#2f5f1a' -draw 'circle 240,110 240,70' "$work/pv/picture.png"
for r in 0 1; do
    for c in 0 1 2; do
        n=$(( r * 3 + c + 1 ))
        dots "$n" 10
        convert "$work/pv/picture.png" -crop "160x120+$(( c * 160 ))+$(( r * 120 ))" +repage \
            -fill none -stroke '#20202080' -strokewidth 2 -draw 'rectangle 1,1 158,118' \
            -stroke none -fill '#ffffffc0' "${dot_args[@]}" -strip \
            -define png:exclude-chunks=date,time "$s/b$n.png"
    done
done
{
    echo "back 0 0"
    echo "stena 140 110"
    for r in 0 1; do for c in 0 1 2; do
        echo "b$(( r * 3 + c + 1 )) $(( 160 + c * 160 )) $(( 130 + r * 120 ))"
    done; done
} > "$s/layers.txt"
pack "$dst" bricks
{
    echo '<?xml version="1.0"?>'
    echo '<!-- The demo brick puzzle: click a brick, then the brick to swap it with. -->'
    echo '<QUEST>'
    echo '<BRICKGAMEVIEW name="bricks" type="child" back="back" fall_speed="400" sound_get="sound/brick_lift" sound="sound/brick_drop">'
    puzzle_script "" ""
    echo '  <ENTITY id="stena" defModel="stena" pick="false"/>'
    for n in 1 2 3 4 5 6; do echo "  <BRICK id=\"b$n\"/>"; done
    echo '</BRICKGAMEVIEW>'
    echo '</QUEST>'
} > "$dst/bricks.xml"

# --- Balance: a whole screen. The beam (400 wide) with a pan hanging from each
# end, the weights below; the tube goes on the right pan, weights on the left
# one. The view watches the tube: once the scale has balanced and the tube is
# back, the puzzle is finished.
# A pan hangs by its ring (its pivot, cent_x 92 cent_y 6) on its end of the
# beam, on strings 125 long: its plate's top surface lies 125 below the ring,
# so that the tallest thing on it (the tube, 80) stays clear of the beam at
# any tilt. A weight stands on its place layer ("_wN_place_left", "prob_place"),
# centred so that its bottom row is on that surface line, side by side on the
# left plate; the pans move the places with them.
s=$work/pv/weight
mkdir -p "$s"
png -size 1280x768 xc:'#30343e' -fill '#4a4236' -draw 'rectangle 0,560 1279,767' \
    -fill '#5a4a30' -draw 'rectangle 630,220 650,520' -draw 'rectangle 560,510 720,540' "$s/back.png"
png -size 400x20 xc:'#b08a40' -fill '#7a5a20' -draw 'rectangle 0,8 399,11' "$s/beam.png"
for pan in chasha1 chasha2; do
    png -size 184x148 xc:none -fill none -stroke '#6a5010' -strokewidth 2 -draw 'line 92,6 6,131' -draw 'line 92,6 178,131' \
        -draw 'circle 92,6 92,1' -fill '#c0a060' -strokewidth 3 -draw 'ellipse 92,131 88,14 0,180' \
        -fill '#d8bc78' -strokewidth 2 -draw 'ellipse 92,131 88,5 0,360' "$s/$pan.png"
done
png -size 40x40 xc:none -fill '#8a8a90' -stroke '#404048' -strokewidth 2 -draw 'roundrectangle 2,8 37,38 4,4' \
    -fill none -draw 'arc 12,0 28,16 180,360' "$s/w1.png"
png -size 50x50 xc:none -fill '#8a8a90' -stroke '#404048' -strokewidth 2 -draw 'roundrectangle 2,10 47,48 5,5' \
    -fill none -draw 'arc 15,0 35,20 180,360' "$s/w2.png"
png -size 64x64 xc:none -fill '#8a8a90' -stroke '#404048' -strokewidth 2 -draw 'roundrectangle 2,12 61,62 6,6' \
    -fill none -draw 'arc 20,0 44,24 180,360' "$s/w5.png"
png -size 24x80 xc:none -fill '#d0f0e0c0' -stroke '#406050' -strokewidth 2 -draw 'roundrectangle 2,2 21,77 8,8' \
    -fill '#60c090' -stroke none -draw 'rectangle 5,40 18,72' "$s/prob.png"
# The tube as it stands on the pan (the pan's drop gives the tube this picture).
cp "$s/prob.png" "$s/prob_place.png"
for w in w1 w2 w5; do png -size 10x10 xc:'#00000001' "$s/_${w}_place_left.png"; done
cat > "$s/layers.txt" <<'TXT'
back 0 0
beam 440 200
chasha1 348 204
chasha2 748 204
_w1_place_left 374 311
_w2_place_left 491 306
_w5_place_left 430 299
prob_place 828 257
w1 300 620
w2 400 612
w5 510 602
prob 880 610
TXT
pack "$dst" weight
gir() {  # id mass
    cat <<XML
  <GIR id="$1" defModel="$1" w="$2" cursor_over="hand">
    <SCRIPT><![CDATA[function Pick()
  CatchObj(myId)
  return 'true'
end]]></SCRIPT>
  </GIR>
XML
}
{
    echo '<?xml version="1.0"?>'
    echo '<!-- The demo balance: the tube of 3 on the right pan, weights of 1 and 2 on the left one. -->'
    echo '<QUEST>'
    echo '<WEIGHTER name="weight" type="base" back="back">'
    cat <<'XML'
  <SCRIPT><![CDATA[function OnOpen()
  InitMiniGame(myId)
  Watch()
  return 'true'
end
function Watch()
  if GetViewValue(myId, 'is_done') == 'true' then
    return 'true'
  end
  if GetValue('prob', 'done') == 'true' and GetHandName() == '' then
    OnMiniFinish(myId)
  else
    DelayAction('0.5', "RunGlobalView('weight', 'Watch')")
  end
  return 'true'
end
function OnInit()
  return 'true'
end
function OnReady()
  return 'true'
end
function OnClose()
  return 'true'
end]]></SCRIPT>
  <CHASHA id="chasha1" defModel="chasha1" cent_x="92" cent_y="6" allow="true" pick="false"/>
  <CHASHA id="chasha2" defModel="chasha2" cent_x="92" cent_y="6" pick="false"/>
  <WEIGHER id="beam" defModel="beam" friction="0" pick="false"/>
XML
    gir w1 1
    gir w2 2
    gir w5 5
    gir prob 3
    echo '</WEIGHTER>'
    echo '</QUEST>'
} > "$dst/weight.xml"

# --- Frogs: a close-up of 800 x 600 with five flasks; frog n starts in flask n.
# A frog's "at" and a flask's "frog" keep the arrangement; flask 1 keeps the
# frog picked ("sel").
s=$work/pv/frogs
mkdir -p "$s"
png -size 800x600 xc:'#23302a' -fill '#34463a' -draw 'rectangle 0,470 799,599' "$s/back.png"
{
    echo "back 0 0"
    # Each flask carries its number on a label below the frog, in the dots the frogs wear.
    for k in 1 2 3 4 5; do
        dots "$k" $(( 50 - (k - 1) * 9 / 2 )) 172
        png -size 100x200 xc:none -fill '#c8e8f0a0' -stroke '#507080' -strokewidth 3 \
            -draw 'roundrectangle 4,40 95,196 20,20' -draw 'rectangle 30,2 69,44' \
            -fill '#f0e8d0' -stroke '#507080' -strokewidth 2 -draw 'roundrectangle 22,160 77,184 6,6' \
            -stroke none -fill '#203018' "${dot_args[@]}" "$s/frogs_kolba$k.png"
        echo "frogs_kolba$k $(( 60 + (k - 1) * 140 )) 250"
    done
    colours=('#60b040' '#40a0a0' '#b0b030' '#c06040' '#8060c0')
    for k in 1 2 3 4 5; do
        dots "$k" 14
        png -size 70x70 xc:none -fill "${colours[$((k - 1))]}" -stroke '#203018' -strokewidth 2 \
            -draw 'ellipse 35,44 30,22 0,360' -fill white -draw 'circle 22,22 22,12' -draw 'circle 48,22 48,12' \
            -fill black -draw 'circle 22,22 22,17' -draw 'circle 48,22 48,17' \
            -stroke none -fill '#ffffffd0' "${dot_args[@]}" "$s/frog$k.png"
        echo "frog$k $(( 75 + (k - 1) * 140 )) 315"
    done
    for k in 1 2 3 4 5; do
        png -size 70x70 xc:'#00000001' "$s/place$k.png"
        echo "place$k $(( 75 + (k - 1) * 140 )) 315"
    done
} > "$s/layers.txt"
pack "$dst" frogs
# Every flask's rules: a picked frog moves into this flask (the frog there
# takes its place); without one, this flask's own frog comes home.
flask() {  # k
    cat <<XML
  <ENTITY id="frogs_kolba$1" defModel="frogs_kolba$1" frog="frog$1" cursor_over="hand">
    <SCRIPT><![CDATA[function MoveTo(f, k)
  local from = GetValue(f, 'at')
  local other = GetValue('frogs_kolba' .. k, 'frog')
  if other == f then
    return
  end
  PutObj(f, myView, 'place' .. k)
  SetValue(f, 'at', '' .. k)
  SetValue('frogs_kolba' .. k, 'frog', f)
  PutObj(other, myView, 'place' .. from)
  SetValue(other, 'at', from)
  SetValue('frogs_kolba' .. from, 'frog', other)
end
function Pick()
  local picked = GetValue('frogs_kolba1', 'sel')
  if picked ~= '' then
    SetValue('frogs_kolba1', 'sel', '')
    MoveTo(picked, $1)
  else
    MoveTo('frog$1', $1)
  end
  -- Only the player's clicks win, not the scramble of the view being made.
  if GetViewValue(myView, 'playing') ~= 'true' then
    return 'true'
  end
  for n = 1, 5 do
    if GetValue('frog' .. n, 'at') ~= '' .. n then
      return 'true'
    end
  end
  OnMiniFinish(myView)
  return 'true'
end]]></SCRIPT>
  </ENTITY>
XML
}
frog() {  # k
    cat <<XML
  <ENTITY id="frog$1" defModel="frog$1" at="$1" cursor_over="hand">
    <SCRIPT><![CDATA[function Pick()
  SetValue('frogs_kolba1', 'sel', myId)
  return 'true'
end]]></SCRIPT>
  </ENTITY>
XML
}
{
    echo '<?xml version="1.0"?>'
    echo '<!-- The demo frogs: bring every frog home to the flask of its number. -->'
    echo '<QUEST>'
    echo '<FROGS name="frogs" type="child" back="back">'
    puzzle_script "  SetViewValue(myId, 'playing', 'true')
" "  SetViewValue(myId, 'playing', 'false')
"
    for k in 1 2 3 4 5; do flask "$k"; done
    for k in 1 2 3 4 5; do frog "$k"; done
    echo '</FROGS>'
    echo '</QUEST>'
} > "$dst/frogs.xml"

# --- The effects that marked layers name: drifting dust (its source and
# emission set by the view from the layer), a lamp's steady glow, its
# flickers (more stars, livelier) and the sky light.
cat > "$out/effects/dust1.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="part_system" id="test_part">
    <EMITTER type="simple" count="20" delay="0.2" once="false">
      <SOURCE type="rect" left="0" top="0" right="0" bottom="0"/>
      <CREATOR>
        <LIFETIME val="4" dif="2"/>
        <VEL x="6" xd="12" y="-4" yd="8"/>
        <SCALE val="0.5" dif="0.3"/>
        <COLOR><VAL t="0" a="0" r="255" g="240" b="200"/><VAL t="0.3" a="160" r="255" g="240" b="200"/>
               <VAL t="1" a="0" r="255" g="240" b="200"/></COLOR>
      </CREATOR>
    </EMITTER>
    <PARTICLE geometry="sprite" texture="particles/spark" render="add"/>
  </MODEL>
  <ANIMATION name="default"/>
</ANIMATOR>
XML
light() {  # half-period low period
    cat <<XML
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="entity"/>
  <ANIMATION name="default" active_func="glow">
    <FUNC type="1d" name="glow" handle="entity.trans" linear="true" cycle="true"><POINT t="0" val="1"/><POINT t="$1" val="$2"/><POINT t="$3" val="1"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML
}
light 1.5 0.8 3 > "$out/effects/light_lamp.xml"
light 0.4 0.5 0.8 > "$out/effects/flash_light.xml"
light 0.25 0.4 0.5 > "$out/effects/flash_light2.xml"
light 0.12 0.3 0.24 > "$out/effects/flash_light3.xml"
light 3 0.6 6 > "$out/effects/light_sky.xml"

# --- The view "markers": every entity comes from a marked layer name.
s=$work/pv/markers
mkdir -p "$s"
png -size 1280x768 xc:'#7ab0d8' -fill '#5f8f3a' -draw 'rectangle 0,300 1279,767' \
    -fill '#6a4a2a' -draw 'rectangle 120,330 520,700' -fill '#4a3018' -draw 'rectangle 150,360 490,520' "$s/back.png"
faint() { png -size "$1" xc:'#00000001' "$2"; }
faint 1280x260 "$s/_@sky_top.png"
faint 1280x200 "$s/_@fog_mist.png"
faint 360x160 "$s/_@dust1_haze.png"
faint 300x240 "$s/_@leafs_fall.png"
faint 6x140 "$s/_@water_drip.png"
faint 500x220 "$s/_@butterfly_a.png"
faint 40x30 "$s/_@butterfly_a1.png"
faint 40x30 "$s/_@butterfly_a2.png"
faint 20x20 "$s/_@tree_fern.png"
png -size 60x40 xc:none -fill '#e8e0d0' -stroke '#806040' -strokewidth 2 -draw 'ellipse 26,20 22,16 0,360' \
    -fill none -draw 'arc 42,8 58,30 270,90' "$s/@hog_kitchen_cup.png"
png -size 50x90 xc:none -fill '#b05a3a' -stroke '#5a2a1a' -strokewidth 2 -draw 'polygon 10,88 40,88 46,40 34,10 16,10 4,40' \
    "$s/@draw_vase.png"
png -size 160x220 xc:none -fill '#3f7f2a' -stroke '#2a5a1a' -strokewidth 2 \
    -draw 'polygon 80,218 20,40 70,120 80,4 90,120 140,40' "$s/@tree_fern.png"
png -size 40x40 xc:none -fill '#fff0a0' -draw 'circle 20,20 20,4' "$s/@lightlamp_lamp*.png"
png -size 40x40 xc:none -fill '#ffe080' -draw 'circle 20,20 20,6' "$s/@lightlamp_glow.png"
cat > "$s/layers.txt" <<'TXT'
back 0 0
_@sky_top 0 0
_@fog_mist 0 240
_@dust1_haze 140 340
_@leafs_fall 900 300
_@water_drip 1000 420
_@butterfly_a 600 380
_@butterfly_a1 700 560
_@butterfly_a2 820 600
@hog_kitchen_cup 220 460
@draw_vase 400 430
@tree_fern 1040 420
_@tree_fern 1110 630
@lightlamp_lamp* 180 370
@lightlamp_glow 440 370
TXT
mkdir -p "$out/demo/scenery"
pack "$out/demo/scenery" markers
cat > "$out/demo/scenery/markers.xml" <<'XML'
<?xml version="1.0"?>
<!-- The demo view whose entities all come from the marked layer names of markers/. -->
<QUEST>
<VIEW name="markers" type="base" back="back">
  <SCRIPT><![CDATA[function OnOpen()
  return 'true'
end]]></SCRIPT>
</VIEW>
</QUEST>
XML
