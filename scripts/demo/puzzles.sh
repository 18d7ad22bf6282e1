#!/usr/bin/env bash
# The puzzle family's effects and a demo simple puzzle. Effects (data/assets/effects/):
# the completion burst over a solved puzzle (five rectangle sources the burst
# stretches over the puzzle view), the idle star twinkle and the light's shine
# (sparkles shaped like an entity's picture), the close-up shine and the
# frame-rate readout, and the effects the scene runner's "effects" mode plays.
# The demo puzzle (data/assets/demo/puzzles/):
# "lamps", a close-up whose script asks for three lamps to be lit (a lamp's lit
# shade shows once it is clicked); its rules text "lampshint" shows on the
# panel "dialogs/hint_mini_back/".
# Run by scripts/make-demo-data.sh (root, build, out, work and png set).
set -euo pipefail
fx=$out/effects
mkdir -p "$fx"

# A particle system with a rectangle source, fading sparks of one colour.
burst_part() {  # id count colour(r g b)
    cat <<XML
  <MODEL type="part_system" id="$1">
    <EMITTER type="simple" count="$2" delay="0" instant_emit="true">
      <SOURCE type="rect" left="0" top="0" right="0" bottom="0"/>
      <CREATOR>
        <LIFETIME val="0.7" dif="0.4"/>
        <VEL x="0" xd="120" y="-40" yd="120"/>
        <GRAV val="60"/>
        <SCALE val="1.2" dif="0.6"><VAL t="0" val="0.5"/><VAL t="0.3" val="1.4"/><VAL t="1" val="0.2"/></SCALE>
        <COLOR><VAL t="0" a="0" r="$3" g="$4" b="$5"/><VAL t="0.2" a="255" r="$3" g="$4" b="$5"/>
               <VAL t="1" a="0" r="$3" g="$4" b="$5"/></COLOR>
      </CREATOR>
    </EMITTER>
    <PARTICLE geometry="sprite" texture="particles/spark" render="add"/>
  </MODEL>
XML
}
# A function that keeps a system's emission for its first burst, then drops it to nothing.
stop_emission() {  # id count
    echo "    <FUNC type=\"1d\" name=\"$1_off\" handle=\"$1.emission\" linear=\"true\"><POINT t=\"0\" val=\"$2\"/><POINT t=\"0.1\" val=\"$2\"/><POINT t=\"0.11\" val=\"0\"/></FUNC>"
}

{
    echo '<?xml version="1.0"?>'
    echo '<!-- The completion burst: each source spans the puzzle view (set by the game). -->'
    echo '<ANIMATOR>'
    burst_part part 60 255 230 140
    burst_part part2 40 255 180 90
    burst_part part3 40 200 240 255
    burst_part part11 30 255 255 255
    burst_part part10 30 160 255 170
    echo '  <ANIMATION name="start" active_func="part_off">'
    stop_emission part 60
    stop_emission part2 40
    stop_emission part3 40
    stop_emission part11 30
    stop_emission part10 30
    echo '  </ANIMATION>'
    echo '</ANIMATOR>'
} > "$fx/mini_finish.xml"

# A particle system of fading sparks (the picture particles/spark, added light).
sparks() {  # id count delay instant source lifetime velocity("x xd y yd") scale-keys colours("r g b" x3)
    local v=($7) c1=($9) c2=(${10}) c3=(${11})
    cat <<XML
  <MODEL type="part_system" id="$1">
    <EMITTER type="simple" count="$2" delay="$3" instant_emit="$4">
      $5
      <CREATOR>
        <LIFETIME val="$6" dif="0.3"/>
        <VEL x="${v[0]}" xd="${v[1]}" y="${v[2]}" yd="${v[3]}"/>
        <SCALE val="1" dif="0.5">$8</SCALE>
        <COLOR><VAL t="0" a="0" r="${c1[0]}" g="${c1[1]}" b="${c1[2]}"/><VAL t="0.3" a="255" r="${c2[0]}" g="${c2[1]}" b="${c2[2]}"/>
               <VAL t="1" a="0" r="${c3[0]}" g="${c3[1]}" b="${c3[2]}"/></COLOR>
      </CREATOR>
    </EMITTER>
    <PARTICLE geometry="sprite" texture="particles/spark" render="add"/>
  </MODEL>
XML
}
twinkle_scale='<VAL t="0" val="0.3"/><VAL t="0.4" val="1.2"/><VAL t="1" val="0.1"/>'
# The animations "start" and "stop" (the emission dropped to nothing) of a sparkle.
start_stop() {
    cat <<XML
  <ANIMATION name="start"/>
  <ANIMATION name="stop" active_func="off">
    <FUNC type="1d" name="off" handle="part.emission"><POINT t="0" val="0"/><POINT t="0.05" val="0"/></FUNC>
  </ANIMATION>
XML
}

# Sparkles born on the opaque pixels of an entity's picture, centred on "pos.h".
twinkle() {  # count lifetime instant
    echo '<?xml version="1.0"?>'
    echo '<ANIMATOR>'
    sparks part "$1" 0.05 "$3" '<SOURCE type="image"/>' "$2" "0 10 -12 10" "$twinkle_scale" \
        "255 250 210" "255 245 190" "255 230 150"
    echo '  <MODEL type="v2_comm_handle" id="pos"><HNDLE name="part.src.pos"/></MODEL>'
    start_stop
    echo '</ANIMATOR>'
}
twinkle 24 1.0 true > "$fx/star_hint.xml"
twinkle 12 0.8 false > "$fx/shine.xml"

# The close-up shine: a sprite the effect places on the layer "shine" + area.
cat > "$fx/closeup_shine.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="entity"/>
  <MODEL type="v2_comm_handle" id="pos"><HNDLE name="entity.pos"/></MODEL>
  <MODEL type="f_comm_handle" id="trans" val="0"><HNDLE name="entity.trans"/></MODEL>
  <ANIMATION name="show" active_func="shows">
    <FUNC type="1d" name="shows" handle="trans.h" linear="true"><POINT t="0" val="0"/><POINT t="0.35" val="1"/></FUNC>
  </ANIMATION>
  <ANIMATION name="hide" active_func="hides">
    <FUNC type="1d" name="hides" handle="trans.h" linear="true"><POINT t="0" val="1"/><POINT t="0.35" val="0"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML

# The frame-rate readout: a talk bubble with a text.
cat > "$fx/fps.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="talk_bubble" id="bubble" x="1240" y="24"/>
  <MODEL type="text" id="bubble_text" font="JakobC" size="20" x="1240" y="24" w="50" h="25"/>
</ANIMATOR>
XML

# The effects a content maker tries out in the scene runner's "effects" mode:
# the magnifier shine shaped like an entity's picture and over its bounds, the
# quest marker at a point and the mesh-animation player (the demo door).
twinkle 16 0.8 false > "$fx/shine_tex.xml"
{
    echo '<?xml version="1.0"?>'
    echo '<ANIMATOR>'
    sparks part 30 0.04 false '<SOURCE type="rect" left="0" top="0" right="0" bottom="0"/>' 0.8 "0 8 -10 8" \
        '<VAL t="0" val="0.3"/><VAL t="0.4" val="1.1"/><VAL t="1" val="0.1"/>' "210 240 255" "200 235 255" "170 220 255"
    start_stop
    echo '</ANIMATOR>'
} > "$fx/shine_area.xml"
{
    echo '<?xml version="1.0"?>'
    echo '<ANIMATOR>'
    sparks part 28 0.02 false '<SOURCE type="point" x="0" y="0"/>' 0.9 "0 140 0 140" \
        '<VAL t="0" val="0.4"/><VAL t="0.3" val="1.4"/><VAL t="1" val="0.1"/>' "255 240 150" "255 230 120" "255 200 90"
    echo '  <MODEL type="v2_comm_handle" id="pos"><HNDLE name="part.src.pos"/></MODEL>'
    echo '  <ANIMATION name="go" active_func="part_off">'
    stop_emission part 28
    echo '  </ANIMATION>'
    echo '</ANIMATOR>'
} > "$fx/quest_hint.xml"
cat > "$fx/anim_test.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="dynamic_object" id="anim" script="assets/demo/animated/door.dyn"/>
</ANIMATOR>
XML

# --- The demo puzzle "lamps": a close-up of 800 x 600 with three lamps under its name plate.
src=$work/puzzles/lamps
dst=$out/demo/puzzles
mkdir -p "$src" "$dst/lamps"
png -size 800x600 xc:'#2f2a3a' -fill '#453d52' -draw 'rectangle 0,420 799,599' \
    -fill '#e8d070' -stroke '#6a5010' -strokewidth 3 -draw 'roundrectangle 40,40 760,120 16,16' -stroke none \
    -font DejaVu-Serif-Bold -pointsize 28 -fill '#3a2410' -gravity center -annotate +0-220 'Three lamps' "$src/back.png"
# Each lamp dark, and its shade lit (a warm glow round it), shown over it once clicked.
for i in 1 2 3; do
    png -size 120x220 xc:none -fill '#3b2a1a' -draw 'rectangle 54,80 66,206' -draw 'rectangle 20,204 100,219' \
        -fill '#8a8070' -stroke '#3b2a1a' -strokewidth 3 -draw 'polygon 10,90 110,90 86,6 34,6' "$src/lamp$i.png"
    png -size 120x220 xc:none -fill '#fff0a060' -draw 'ellipse 60,60 58,56 0,360' -blur 0x8 \
        -fill '#f8e078' -stroke '#3b2a1a' -strokewidth 3 -draw 'polygon 10,90 110,90 86,6 34,6' "$src/lamp${i}_lit.png"
done
cat > "$src/layers.txt" <<'TXT'
back 0 0
lamp1 150 200
lamp2 340 200
lamp3 530 200
lamp1_lit 150 200
lamp2_lit 340 200
lamp3_lit 530 200
TXT
rm -f "$dst/lamps"/*.png "$dst/lamps"/batch.xml "$dst/lamps"/layers.xml
"$build/tools/sheetpack" "$src" "$dst/lamps" > /dev/null

lamp() {  # n
    cat <<XML
  <ENTITY id="lamp$1" defModel="lamp$1" cursor_over="hand">
    <SCRIPT><![CDATA[function Pick()
  SetValue(myId, 'lit', 'true')
  SetValue(myId .. '_lit', 'to_hide', 'false')
  if GetValue('lamp1', 'lit') == 'true' and GetValue('lamp2', 'lit') == 'true' and GetValue('lamp3', 'lit') == 'true' then
    OnMiniFinish(myView)
  end
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="lamp$1_lit" defModel="lamp$1_lit" pick="false" to_hide="true"/>
XML
}
{
    echo '<?xml version="1.0"?>'
    echo '<!-- The demo simple puzzle: light the three lamps. Each defModel names its layer of lamps/. -->'
    echo '<QUEST>'
    echo '<MINI name="lamps" type="child" back="back">'
    cat <<'XML'
  <SCRIPT><![CDATA[function OnOpen()
  InitMiniGame(myId)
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
XML
    for i in 1 2 3; do lamp "$i"; done
    echo '</MINI>'
    echo '</QUEST>'
} > "$dst/lamps.xml"

