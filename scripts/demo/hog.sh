#!/usr/bin/env bash
# The hidden-object road's data: the fold of a found item ("effects/hog.xml":
# the animation "done" folds the picture in 0.8 s while dust sprinkles from
# it), the trail that flies to the task ("effects/hog_fly_effect.xml"), the
# flights of the movers ("effects/hog_fly.xml", "effects/entity_fly.xml",
# "effects/diary_fly.xml"), the task lines of the hidden-object panel
# ("effects/hog_task.xml", "effects/text_task.xml") and a demo hidden-object scene
# (data/assets/demo/hog/): a pantry with one task group among shelves and
# jars: three things to find (a cup, a key and a bell) and the blue jar, whose
# script turns its line red when the red jar is offered instead; and a cellar
# over the same pictures whose third thing is a mesh door that turns into an
# item; and the demo quest "hogwalk" (data/assets/quests/quest_hogwalk/): a
# porch whose lantern goes into the inventory, linked to the pantry, which
# hands the lantern out as a tool. Run by
# scripts/make-demo-data.sh (root, build, out, work and png come from there).
set -euo pipefail
src=$work/hog/pantry
dst=$out/demo/hog
mkdir -p "$src" "$dst/pantry" "$out/effects"

# The pantry: a plank wall with three shelves, jars and bottles as decoys.
png -size 1280x768 xc:'#6b5238' \
    -stroke '#5a4330' -strokewidth 2 -draw 'line 0,150 1279,150' -draw 'line 0,300 1279,300' \
    -draw 'line 0,450 1279,450' -draw 'line 0,600 1279,600' -stroke none \
    -fill '#3b2a1a' -draw 'rectangle 60,240 1220,256' -draw 'rectangle 60,440 1220,456' -draw 'rectangle 60,640 1220,656' \
    -fill '#9cc4d8' -draw 'roundrectangle 120,150 200,240 10,10' -draw 'roundrectangle 760,350 830,440 10,10' \
    -fill '#c86a3a' -draw 'roundrectangle 420,560 490,640 8,8' -draw 'roundrectangle 980,160 1040,240 8,8' \
    -fill '#3a6e5a' -draw 'rectangle 600,130 630,240' -draw 'rectangle 1100,520 1130,640' \
    -fill '#e8d070' -draw 'rectangle 230,400 330,440' "$src/back.png"
png -size 90x80 xc:none -fill '#f4ecd8' -stroke '#3b2a1a' -strokewidth 3 -draw 'roundrectangle 4,6 66,76 10,10' \
    -fill none -draw 'ellipse 70,40 16,18 -90,90' "$src/cup.png"
png -size 100x44 xc:none -fill '#e8c040' -stroke '#6a5010' -strokewidth 3 -draw 'circle 20,22 20,4' \
    -draw 'rectangle 38,18 96,26' -draw 'rectangle 76,26 84,40' -draw 'rectangle 88,26 94,36' "$src/key.png"
jar() {  # file colour
    png -size 50x70 xc:none -fill "$2" -stroke '#2a2a2a' -strokewidth 3 -draw 'roundrectangle 4,14 46,66 8,8' \
        -fill '#8a6a4a' -draw 'rectangle 12,3 38,14' "$1"
}
jar "$src/jar_red.png" '#c03a2a'
jar "$src/jar_blue.png" '#2a5ac0'
png -size 80x90 xc:none -fill '#d0a030' -stroke '#5a4010' -strokewidth 3 \
    -draw 'path "M 10,74 C 10,20 70,20 70,74 Z"' -draw 'circle 40,82 40,74' -draw 'rectangle 36,8 44,22' "$src/bell.png"
cat > "$src/layers.txt" <<'TXT'
back 0 0
cup 300 158
key 850 398
bell 640 550
jar_red 180 372
jar_blue 1060 172
TXT
rm -f "$dst/pantry"/*.png "$dst/pantry"/batch.xml "$dst/pantry"/layers.xml
"$build/tools/sheetpack" "$src" "$dst/pantry" > /dev/null

cat > "$dst/pantry.xml" <<'XML'
<?xml version="1.0"?>
<!-- The demo pantry: one task of three things; each item's defModel names its layer of pantry/. -->
<QUEST>
<HOG name="pantry" type="base" back="back">
  <SCRIPT><![CDATA[function OnOpen()
  AddHogTask('find3')
  return 'true'
end
function OnHogComplete(task)
  PlaySound('hog_complete')
  return 'true'
end]]></SCRIPT>
  <TASKS>
    <GROUP name="find3">
      <TEXT id="blue_jar" label="hog_blue_jar" entity="jar_red">
        <TARGET id="jar_blue"/>
        <SCRIPT><![CDATA[function OnCheck(id)
  if id == 'jar_blue' then
    return 'true'
  end
  return 'red'
end]]></SCRIPT>
      </TEXT>
      <HEAP name="find3" count="3"/>
    </GROUP>
  </TASKS>
  <HOG id="cup" hog="find3" effect="hide" defModel="cup"/>
  <HOG id="key" hog="find3" effect="hide" defModel="key"/>
  <HOG id="bell" hog="find3" effect="hide" defModel="bell"/>
  <HOG id="jar_red" hog="find3" effect="hide" defModel="jar_red"/>
  <HOG id="jar_blue" hog="find3" effect="hide" defModel="jar_blue"/>
</HOG>
</QUEST>
XML

# The demo cellar: the pantry's pictures with the workshop's mesh door as a
# cupboard door; a click on the door turns it into an item of the task
# (HogReplace), which is taken at once and flies like the cup and the key.
cat > "$dst/cellar.xml" <<'XML'
<?xml version="1.0"?>
<!-- The demo cellar: the pantry's pictures (demo/hog/pantry/) and the mesh door
     of demo/animated/; its Pick replaces it by an item of the task find3. -->
<QUEST>
<HOG name="cellar" type="base" back="back">
  <SCRIPT><![CDATA[function OnOpen()
  AddHogTask('find3')
  return 'true'
end
function OnHogComplete(task)
  PlaySound('hog_complete')
  return 'true'
end]]></SCRIPT>
  <TASKS>
    <HEAP name="find3" count="3"/>
  </TASKS>
  <HOG id="cup" hog="find3" effect="hide" defModel="cup"/>
  <HOG id="key" hog="find3" effect="hide" defModel="key"/>
  <ANIM id="door" hog="find3" script="assets/demo/animated/door.dyn" level="bell">
    <STATE name="A"/>
    <SCRIPT content="function Pick() HogReplace(myId) return 'true' end"/>
  </ANIM>
</HOG>
</QUEST>
XML

# A found item: "done" raises the fold's state at once and drives its progress
# to 1 in 0.8 s; a glint (part4 over part5) shines over it meanwhile.
png -size 48x48 radial-gradient:'#fff8d0'-none "PNG32:$out/effects/hog_glint.png"
cat > "$out/effects/hog.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="hog_sprite" id="entity" particle_texture="particles/spark" emiter_script="particles/hog_dust.xml"/>
  <MODEL type="sprite" id="part5" texture="effects/hog_glint.png" x="-100" y="-100" scale="2" trans="0.5"/>
  <MODEL type="sprite" id="part4" texture="effects/hog_glint.png" x="-100" y="-100"/>
  <ANIMATION name="done" active_func="fold">
    <FUNC type="1d" name="fold" handle="entity.progress" linear="true"><POINT t="0" val="0"/><POINT t="0.8" val="1"/></FUNC>
    <EVENT id="fold" t="0"><SET_VALUE handler="entity.state" value="1"/></EVENT>
  </ANIMATION>
</ANIMATOR>
XML

# The trail: sparks shed from a point that the flight moves along its curve.
cat > "$out/effects/hog_fly_effect.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="part_system" id="part1">
    <EMITTER type="simple" count="60" delay="0.02" once="false">
      <SOURCE type="point" x="0" y="0"/>
      <CREATOR>
        <LIFETIME val="0.5" dif="0.2"/>
        <VEL x="0" xd="30" y="0" yd="30"/>
        <SCALE val="1.2" dif="0.4"><VAL t="0" val="1"/><VAL t="1" val="0.2"/></SCALE>
        <COLOR><VAL t="0" a="255" r="255" g="250" b="210"/><VAL t="1" a="0" r="255" g="210" b="120"/></COLOR>
      </CREATOR>
    </EMITTER>
    <PARTICLE geometry="sprite" texture="particles/spark"/>
  </MODEL>
</ANIMATOR>
XML

# The movers: "move" carries the sprite "entity" from the first key of
# "moving" to the second in 0.6 s, scaling by "scaling"; the picture fades at the end.
fly_xml() {  # file
    cat > "$out/effects/$1" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="vector" id="pos" x="0" y="0"/>
  <MODEL type="sprite" id="entity"/>
  <ANIMATION name="move" active_func="moving">
    <FUNC type="2d" name="moving" handle="entity.pos" linear="true"><POINT t="0" x="0" y="0"/><POINT t="0.6" x="0" y="0"/></FUNC>
    <FUNC type="1d" name="scaling" handle="entity.scale" linear="true"><POINT t="0" val="1"/><POINT t="0.6" val="1"/></FUNC>
    <FUNC type="1d" name="fading" handle="entity.trans" linear="true"><POINT t="0" val="1"/><POINT t="0.5" val="1"/><POINT t="0.6" val="0.6"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML
}
fly_xml hog_fly.xml
fly_xml entity_fly.xml
fly_xml diary_fly.xml

# The task lines of the hidden-object panel. A HEAP line (400 x 50): the
# task's name and, right of it, its counter "found/count", both placed from
# "pos" (the line's centre). A TEXT line (125 x 25): its label, left-aligned
# in a box that starts at the line's left. Both fade in with "show" and out
# with "hide".
task_fades() {  # handles...
    local show="" hide="" h
    for h in "$@"; do
        show+="<FUNC type=\"1d\" name=\"fade_$h\" handle=\"$h.trans\" linear=\"true\"><POINT t=\"0\" val=\"0\"/><POINT t=\"0.4\" val=\"1\"/></FUNC>"
        hide+="<FUNC type=\"1d\" name=\"fade_$h\" handle=\"$h.trans\" linear=\"true\"><POINT t=\"0\" val=\"1\"/><POINT t=\"0.5\" val=\"0\"/></FUNC>"
    done
    echo "  <ANIMATION name=\"show\" active_func=\"fade_$1\">$show</ANIMATION>"
    echo "  <ANIMATION name=\"hide\" active_func=\"fade_$1\">$hide</ANIMATION>"
}
{
    cat <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="text" id="text" font="JakobC" size="28" w="280" h="40" align_x="right" align_y="center"
         red="0.96" green="0.92" blue="0.84" trans="0"/>
  <MODEL type="text" id="counter" font="JakobC" size="28" w="100" h="40" align_x="center" align_y="center"
         red="1" green="0.82" blue="0.35" trans="0"/>
  <MODEL type="v2_sh_comm_handle" id="text_pos" shift_x="-60" shift_y="0"><HNDLE name="text.pos"/></MODEL>
  <MODEL type="v2_sh_comm_handle" id="counter_pos" shift_x="140" shift_y="0"><HNDLE name="counter.pos"/></MODEL>
  <MODEL type="v2_comm_handle" id="pos"><HNDLE name="text_pos.h"/><HNDLE name="counter_pos.h"/></MODEL>
XML
    task_fades text counter
    echo '</ANIMATOR>'
} > "$out/effects/hog_task.xml"
{
    cat <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="text" id="text" font="JakobC" size="20" w="160" h="25" align_x="left" align_y="center"
         red="1" green="1" blue="1" trans="0"/>
  <MODEL type="v2_sh_comm_handle" id="text_pos" shift_x="17.5" shift_y="0"><HNDLE name="text.pos"/></MODEL>
  <MODEL type="v2_comm_handle" id="pos"><HNDLE name="text_pos.h"/></MODEL>
XML
    task_fades text
    echo '</ANIMATOR>'
} > "$out/effects/text_task.xml"

# The demo quest "hogwalk": the porch (a lantern the quest puts into the
# inventory when the porch first opens) and, linked from it, the pantry of
# above, which starts its task and hands the lantern out as its tool. Run it
# with the scene runner's "quest hogwalk porch".
qdst=$out/quests/quest_hogwalk
qsrc=$work/hog/porch
mkdir -p "$qsrc" "$qdst/porch" "$qdst/pantry"
png -size 1280x768 xc:'#4a5a6a' -fill '#6b5238' -draw 'rectangle 0,520 1279,767' \
    -fill '#3b2a1a' -draw 'rectangle 520,160 760,520' -fill '#c8a060' -draw 'circle 730,350 730,340' "$qsrc/back.png"
png -size 70x110 xc:none -fill '#3b2a1a' -draw 'rectangle 30,0 40,14' -fill '#2a2a2a' -stroke '#1a1a1a' \
    -strokewidth 3 -draw 'roundrectangle 8,14 62,104 8,8' -fill '#f0d070' -stroke none -draw 'rectangle 18,28 52,92' \
    "$qsrc/lantern.png"
printf 'back 0 0\nlantern 300 410\n' > "$qsrc/layers.txt"
rm -f "$qdst/porch"/*.png "$qdst/porch"/batch.xml "$qdst/porch"/layers.xml
"$build/tools/sheetpack" "$qsrc" "$qdst/porch" > /dev/null
rm -f "$qdst/pantry"/*.png "$qdst/pantry"/batch.xml "$qdst/pantry"/layers.xml
"$build/tools/sheetpack" "$src" "$qdst/pantry" > /dev/null
{
    cat <<'XML'
<?xml version="1.0"?>
<!-- The hidden-object demo quest: porch - pantry. The porch puts its lantern
     into the inventory once; the pantry (demo/hog/pantry.xml with a tool)
     starts its task group and hands the lantern out as its tool. -->
<PART>
<VIEW name="porch" type="base" back="back">
  <LINKS><VIEW name="pantry"/></LINKS>
  <ENTITY id="lantern" defModel="lantern"/>
  <SCRIPT><![CDATA[function OnOpen()
  if GetViewValue(myId, 'given') ~= 'yes' then
    SetViewValue(myId, 'given', 'yes')
    AddItem('lantern')
  end
  return 'true'
end]]></SCRIPT>
</VIEW>
XML
    # The pantry of demo/hog/pantry.xml, whose OnOpen also hands out the lantern.
    sed -n '/^<HOG name="pantry"/,/^<\/HOG>/p' "$dst/pantry.xml" |
        sed "s/  AddHogTask('find3')/  AddHogTask('find3')\n  AddHogTool('lantern')/"
    echo '</PART>'
} > "$qdst/hogwalk.xml"
