#!/usr/bin/env bash
# The hint's outcomes and the tutorial: the tutorial window ("dialogs/tutorial/":
# a plate "podlogka" with the texts "_$caption" and "_$skip", faded in by
# "show" and out by "hide") and its arrow ("dialogs/tutorial/arrow.xml"), the
# hint sparkle ("effects/hint_effect_single.xml": trail part1/part2, burst
# part3), the sprite-shaped particle effect ("effects/lian_flower_effect.xml")
# and the demo views of the
# scene runner's hint mode (data/assets/demo/hint/: a garden with an apple to
# take, a door and a tutorial; a porch with nothing to take whose door leads
# through the yard to a started puzzle).
# Run by scripts/make-demo-data.sh with root, build, out, work and png set.
set -euo pipefail
sheetpack=$build/tools/sheetpack

pack() {  # source folder, destination folder
    rm -f "$2"/*.png "$2"/batch.xml "$2"/layers.xml
    mkdir -p "$2"
    "$sheetpack" "$1" "$2" > /dev/null
}
func() {  # name handle from to seconds
    echo "    <FUNC type=\"1d\" name=\"$1\" handle=\"$2\" linear=\"true\"><POINT t=\"0\" val=\"$3\"/><POINT t=\"$5\" val=\"$4\"/></FUNC>"
}
fade() {  # name handle from to seconds
    printf '  <ANIMATION name="%s" active_func="%s">\n%s\n  </ANIMATION>\n' "$1" "$1" "$(func "$1" "$2" "$3" "$4" "$5")"
}

# --- The tutorial window: a parchment plate with the caption and "skip".
d=$work/tutorial/window
mkdir -p "$d"
png -size 440x130 xc:none -fill '#2c4a3a' -stroke '#e8d070' -strokewidth 3 \
    -draw 'roundrectangle 2,2 437,127 18,18' "$d/podlogka.png"
printf 'podlogka 420 560\n_$caption 440 570 400 76\n_$skip 740 652 100 30\n' > "$d/layers.txt"
pack "$d" "$out/dialogs/tutorial"
{ echo '<?xml version="1.0"?>'; echo '<ANIMATOR>'
  fade show trans.h 0 1 0.3; fade hide trans.h 1 0 0.3
  echo '</ANIMATOR>'; } > "$out/dialogs/tutorial/animator.xml"

# --- The arrow: a green arrow pointing up (angle 0: below its entity), which
# fades in and out; "pos" places it, "part" bobs it.
png -size 40x40 xc:none -fill '#b0e070' -stroke '#2c4a3a' -strokewidth 2 \
    -draw 'polygon 14,38 14,16 4,16 20,2 36,16 26,16 26,38' "$out/dialogs/tutorial/arrow.png"
cat > "$out/dialogs/tutorial/arrow.xml" <<XML
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="arrow" texture="dialogs/tutorial/arrow.png" trans="0"/>
  <MODEL type="v2_comm_handle" id="pos"><HNDLE name="arrow.pos"/></MODEL>
$(fade show arrow.trans 0 1 0.3)
$(fade hide arrow.trans 1 0 0.3)
</ANIMATOR>
XML

# --- The sparkle: a soft golden dot; the trail grows in, the burst is one puff.
mkdir -p "$out/effects"
png -size 16x16 xc:none -fill '#fff2b0' -draw 'circle 8,8 8,2' -blur 0x2 "$out/effects/spark.png"
part() {  # id count life velocity-spread
    cat <<XML
  <MODEL type="part_system" id="$1"><EMITTER type="simple" count="$2" instant_emit="true">
    <SOURCE type="circle" x="0" y="0" r="6"/><DEST type="point" x="0" y="0"/>
    <CREATOR><LIFETIME val="$3" dif="0.2"/><VEL x="0" xd="$4" y="0" yd="$4"/>
      <SCALE val="1" dif="0.4"/>
      <COLOR><VAL t="0" a="255" r="255" g="240" b="180"/><VAL t="1" a="0" r="255" g="200" b="90"/></COLOR>
    </CREATOR></EMITTER><PARTICLE geometry="sprite" texture="effects/spark.png"/></MODEL>
XML
}
cat > "$out/effects/hint_effect_single.xml" <<XML
<?xml version="1.0"?>
<ANIMATOR>
$(part part1 30 0.5 20)
$(part part2 20 0.8 40)
$(part part3 40 0.7 160)
  <ANIMATION name="done" active_func="puff">
$(func grow1 part1.scale_mult 0 1 0.3)
$(func grow2 part2.scale_mult 0 1 0.3)
$(func puff part3.emission 0 0 1.8)
  </ANIMATION>
</ANIMATOR>
XML
cat > "$out/effects/lian_flower_effect.xml" <<XML
<?xml version="1.0"?>
<ANIMATOR>
$(part part1 60 0.9 30)
  <ANIMATION name="start" active_func="stop">
$(func stop part1.emission 60 0 1.0)
  </ANIMATION>
</ANIMATOR>
XML

# The hint table's point for the porch door's handle, right of the door's
# centre, is written with the demo game's points by scripts/demo/quest_start.sh.
# Each door is named after the place it leads to ("yard"): the hint's way
# search looks its next place up as an entity of that name.

# --- The demo views.
dst=$out/demo/hint
mkdir -p "$dst"
scene() {  # folder colour
    local d=$work/tutorial/$1
    mkdir -p "$d"
    png -size 1280x768 xc:"$2" -fill '#4a6a3a' -draw 'rectangle 0,480 1279,767' "$d/back.png"
    png -size 160x260 xc:none -fill '#6a4a2a' -stroke '#3b2a1a' -strokewidth 4 \
        -draw 'roundrectangle 2,2 157,257 12,12' -fill '#e8d070' -stroke none -draw 'circle 130,140 130,128' "$d/door.png"
    echo "back 0 0" > "$d/layers.txt"
    echo "door 560 260" >> "$d/layers.txt"
}
scene garden '#7ab0d8'
png -size 70x70 xc:none -fill '#c83a2a' -stroke '#5a1a10' -strokewidth 3 -draw 'circle 35,38 35,8' \
    -fill '#3a7a2a' -stroke none -draw 'ellipse 44,10 10,6 0,360' "$work/tutorial/garden/apple.png"
echo "apple 240 560" >> "$work/tutorial/garden/layers.txt"
pack "$work/tutorial/garden" "$dst/garden"
scene porch '#8a7ab0'
pack "$work/tutorial/porch" "$dst/porch"

cat > "$dst/hint.xml" <<'XML'
<?xml version="1.0"?>
<!-- The hint mode's views: garden (an apple to take, a door to the yard, a
     tutorial: an arrow at the apple, then at the door), porch (nothing to take;
     its door leads to the yard, whose passage leads to the started puzzle "box"). -->
<QUEST>
<VIEW name="garden" type="base" back="back">
  <LINKS><PATH name="yard" source="yard" active="true"/></LINKS>
  <ENTITY id="apple" defModel="apple">
    <SCRIPT><![CDATA[function Pick()
  PickObj(myId)
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="yard" defModel="door" pick="true">
    <SCRIPT><![CDATA[function Pick()
  OpenView('yard')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <TUTOR id="tutor1" state="1">
    <STATE id="1">
      <ARROW id="a1" attach="apple" angle="0"/>
      <AREA left="240" top="560" right="310" bottom="630">
        <SCRIPT><![CDATA[function OnClick()
  SetValue('tutor1', 'state', '2')
end]]></SCRIPT>
      </AREA>
      <WINDOW x="420" y="560" label="tut_pick"/>
    </STATE>
    <STATE id="2">
      <ARROW id="a2" attach="yard" angle="90"/>
      <WINDOW x="420" y="560" label="tut_door"/>
    </STATE>
  </TUTOR>
</VIEW>
<VIEW name="porch" type="base" back="back">
  <LINKS><PATH name="yard" source="yard" active="true"/></LINKS>
  <ENTITY id="yard" defModel="door">
    <SCRIPT><![CDATA[function Pick()
  OpenView('yard')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
</VIEW>
<VIEW name="yard" type="base">
  <LINKS><PATH name="cellar" active="false"/><PATH name="box" active="true"/></LINKS>
</VIEW>
<VIEW name="cellar" type="base"/>
<MINI name="box" is_init="true"/>
</QUEST>
XML
