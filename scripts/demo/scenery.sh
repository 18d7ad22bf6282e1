#!/usr/bin/env bash
# Scenery of the views: the fog picture, the falling drop, the leaves'
# animator, the crawling ant's frames, the scrolling text's animator, the
# swaying plants' animator, the sky folder (sky/: the sky picture, two clouds
# and sky.xml) and the demo garden view of the scene runner
# (data/assets/demo/scenery/garden.xml) that shows them all together.
# Run by scripts/make-demo-data.sh (root, build, out, work and png come from there).
set -euo pipefail
src=$work/scenery
mkdir -p "$src" "$out/effects"

# --- Fog: soft white clouds whose alpha comes from a seeded plasma, so reruns give the same bytes.
convert -seed 7 -size 256x256 plasma:grey30-grey90 -blur 0x10 -colorspace gray -auto-level "$src/fog_alpha.png"
png -size 256x256 xc:white "$src/fog_alpha.png" -alpha off -compose copy_opacity -composite "$out/fog.png"

# --- Drop: a drop pointing right (the visual turns it along its path), and its
# animator: it swells at the top of the path, then falls and fades, over and over.
png -size 24x12 xc:none -fill '#c8e4f4c0' -stroke '#6a9ab8' -strokewidth 1 \
    -draw 'polygon 2,6 14,1 14,11' -draw 'circle 16,6 16,1' "$out/effects/drop.png"
cat > "$out/effects/drop.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="drop" texture="effects/drop.png" trans="0"/>
  <ANIMATION name="drop">
    <EVENT id="start" t="0"><SET_ANIMATION anim="fall"/></EVENT>
  </ANIMATION>
  <ANIMATION name="fall">
    <FUNC type="2d" name="drop" handle="drop.pos" linear="true" cycle="true"><POINT t="0.8" x="0" y="0"/><POINT t="1.6" x="0" y="100"/></FUNC>
    <FUNC type="1d" name="fade" handle="drop.trans" linear="true" cycle="true"><POINT t="0" val="0"/><POINT t="0.8" val="1"/><POINT t="1.4" val="1"/><POINT t="1.6" val="0"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML

# --- Leaves: the particle system "leafs" between the strips the view places (no warm-up:
# the strips are set after loading, so leaves made while loading would fall elsewhere).
cat > "$out/effects/leafs.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="part_system" id="leafs">
    <EMITTER type="simple" count="6" delay="0.6" once="false">
      <SOURCE type="rect" left="0" top="0" right="100" bottom="10"/>
      <DEST type="rect" left="0" top="90" right="100" bottom="100"/>
      <CREATOR>
        <LIFETIME val="6" dif="2"/>
        <VEL val="40" dif="10"/>
        <ANGLE val="0" val_dif="6.28" spin="0.8" spin_dif="1.6"/>
        <COLOR><VAL t="0" a="0" r="255" g="255" b="255"/><VAL t="0.1" a="255" r="255" g="255" b="255"/>
               <VAL t="0.9" a="255" r="255" g="255" b="255"/><VAL t="1" a="0" r="255" g="255" b="255"/></COLOR>
      </CREATOR>
    </EMITTER>
    <PARTICLE geometry="sprite" texture="particles/leaf" rnd_flip="true"/>
  </MODEL>
  <ANIMATION name="default"/>
</ANIMATOR>
XML

# --- Scrolling text: the text "entity" hangs from the shift handle "pos";
# "show" fades a phrase in while sliding it to the top, "move" scrolls one
# line, "hide" fades it out.
cat > "$out/effects/scroll_text.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="text" id="entity" x="0" y="0" trans="0"/>
  <MODEL type="v2_sh_comm_handle" id="pos" x="0" y="0"><HNDLE name="entity.pos"/></MODEL>
  <ANIMATION name="show" active_func="fade">
    <FUNC type="2d" name="move" handle="pos.shift" linear="true"><POINT t="0" x="0" y="0"/><POINT t="0.4" x="0" y="0"/></FUNC>
    <FUNC type="1d" name="fade" handle="entity.trans" linear="true"><POINT t="0" val="0"/><POINT t="0.4" val="1"/></FUNC>
  </ANIMATION>
  <ANIMATION name="move" active_func="move">
    <FUNC type="2d" name="move" handle="pos.shift" linear="true"><POINT t="0" x="0" y="0"/><POINT t="0.3" x="0" y="0"/></FUNC>
  </ANIMATION>
  <ANIMATION name="hide" active_func="fade">
    <FUNC type="1d" name="fade" handle="entity.trans" linear="true"><POINT t="0" val="1"/><POINT t="0.4" val="0"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML

# --- Swaying plants: the sprite turns to and fro about its pivot, "angle.mult" sets how far.
cat > "$out/effects/rotater.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="entity"/>
  <MODEL type="f_mul_comm_handle" id="angle" mult="0.01"><HNDLE name="entity.angle"/></MODEL>
  <ANIMATION name="start" active_func="sway">
    <FUNC type="1d" name="sway" handle="angle.h" cycle="true"><POINT t="0" val="-1"/><POINT t="1.5" val="1"/><POINT t="3" val="-1"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML

# --- The ant (a BUG "ant_..."): three walking frames, head to the right.
for i in 0 1 2; do
    legs=$(( i * 3 - 3 ))
    png -size 36x24 xc:none -stroke '#2a1a10' -strokewidth 2 \
        -draw "line 10,12 $((6 + legs)),3" -draw "line 10,12 $((6 - legs)),21" \
        -draw "line 18,12 $((18 - legs)),2" -draw "line 18,12 $((18 + legs)),22" \
        -draw "line 25,12 $((29 + legs)),3" -draw "line 25,12 $((29 - legs)),21" \
        -stroke none -fill '#3a2414' -draw 'ellipse 8,12 7,6 0,360' -draw 'ellipse 18,12 5,4 0,360' \
        -draw 'ellipse 28,12 5,5 0,360' "$src/ant$i.png"
done
"$build/tools/apngwrite" "$out/ant.apng" 120 "$src/ant0.png" "$src/ant1.png" "$src/ant2.png" "$src/ant1.png" > /dev/null

# --- The sky folder: the 1280-wide sky picture ("sky" and its turned right part
# "sky+", 1024 tall so that a scene's sky band squeezes it) and two clouds.
mkdir -p "$src/sky"
png -size 1280x1024 gradient:'#3a78c8'-'#cfe6f4' -fill '#fff4c0' -draw 'circle 1040,260 1040,190' "$src/sky/sky.png"
png -size 220x90 xc:none -fill '#ffffffe0' -draw 'ellipse 70,55 60,30 0,360' -draw 'ellipse 130,45 70,40 0,360' \
    -draw 'ellipse 175,60 40,25 0,360' "$src/sky/cloud.png"
png -size 140x60 xc:none -fill '#f4f8ffd0' -draw 'ellipse 45,35 40,20 0,360' -draw 'ellipse 95,30 42,26 0,360' \
    "$src/sky/cloud_small.png"
cat > "$src/sky/layers.txt" <<'TXT'
sky 0 0
cloud 0 0
cloud_small 0 0
TXT
rm -rf "${out:?}/sky"/batch.xml "${out:?}/sky"/layers.xml "${out:?}/sky"/*.png
mkdir -p "$out/sky"
"$build/tools/sheetpack" "$src/sky" "$out/sky" > /dev/null
cat > "$out/sky/sky.xml" <<'XML'
<?xml version="1.0"?>
<!-- The sky's models over the sky picture: x from the left of the sky area, y
     on the 1024-tall picture (the sky squeezes it into its area). -->
<ANIMATOR>
  <MODEL type="sky_cloud" id="cloud" texture="cloud" x="300" y="300" speed="2" sky_w="1280"/>
  <MODEL type="sky_cloud" id="cloud_small" texture="cloud_small" x="800" y="560" speed="-1" sky_w="1280"/>
</ANIMATOR>
XML

# --- The demo garden: a meadow under the sky with a pond, a tree, a stone and a fern.
g=$src/garden
dst=$out/demo/scenery
mkdir -p "$g" "$dst/garden"
png -size 1280x768 xc:'#7ab0d8' -fill '#5f8f3a' -draw 'rectangle 0,260 1279,767' \
    -fill '#4f7a30' -draw 'ellipse 640,300 700,60 0,360' \
    -fill '#3a6e8a' -draw 'ellipse 1000,640 180,50 0,360' \
    -fill '#5a3a20' -draw 'rectangle 1080,300 1120,420' -fill '#3f6f28' -draw 'ellipse 1100,320 130,70 0,360' \
    -fill '#8a8478' -draw 'ellipse 460,620 70,40 0,360' "$g/back.png"
# Sky band, fog band, rain from the tree's crown, leaves under it, the butterflies' meadow and flowers.
faint() { png -size "$1" xc:'#00000001' "$2"; }
faint 1280x230 "$g/skyarea.png"
faint 1280x220 "$g/fogarea.png"
faint 6x160 "$g/rain.png"
faint 360x300 "$g/leafarea.png"
faint 600x260 "$g/meadow.png"
faint 800x120 "$g/pond.png"
png -size 24x24 xc:none -fill '#e84a6a' -draw 'circle 12,12 12,3' -fill '#f8e070' -draw 'circle 12,12 12,8' "$g/meadow1.png"
png -size 24x24 xc:none -fill '#f0f0f0' -draw 'circle 12,12 12,3' -fill '#f8e070' -draw 'circle 12,12 12,8' "$g/meadow2.png"
# The ant's level and its path round the stone.
faint 4x4 "$g/_@bug_ant_1.png"
for i in 0 1 2 3; do faint 24x24 "$g/ant_1_$i.png"; done
# A fern that sways faster when the mouse touches it, and its pivot at its foot.
png -size 160x220 xc:none -fill '#2f6a28' -stroke '#1f4a18' -strokewidth 2 \
    -draw 'polygon 80,219 20,40 50,120' -draw 'polygon 80,219 80,5 95,110' -draw 'polygon 80,219 150,50 110,130' \
    -draw 'polygon 80,219 2,150 50,170' -draw 'polygon 80,219 158,160 110,180' "$g/@tree_fern*.png"
faint 8x8 "$g/_@tree_fern*.png"
# The signpost text, the story board, the lantern and the bell button's place.
png -size 260x60 xc:'#8a6a40' -fill none -stroke '#3b2a1a' -strokewidth 4 -draw 'rectangle 2,2 257,57' "$g/sign.png"
png -size 300x110 xc:'#f4ecd8c0' -fill none -stroke '#6a5644' -strokewidth 3 -draw 'rectangle 1,1 298,108' "$g/board.png"
faint 260x50 "$g/signtext.png"
faint 280x90 "$g/story.png"
png -size 60x110 xc:none -fill '#3b2a1a' -draw 'rectangle 26,40 34,109' -fill '#f0d070' -stroke '#3b2a1a' \
    -strokewidth 3 -draw 'roundrectangle 10,2 50,46 6,6' "$g/lantern.png"
faint 160x48 "$g/bell.png"
cat > "$g/layers.txt" <<'TXT'
back 0 0
skyarea 0 0
meadow 80 300
meadow1 250 520
meadow2 520 470
pond 600 560
rain 1096 330
leafarea 920 250
fogarea 0 500
_@bug_ant_1 0 0
ant_1_0 380 600
ant_1_1 460 560
ant_1_2 540 610
ant_1_3 460 670
@tree_fern* 60 470
_@tree_fern* 136 686
sign 40 300
signtext 40 305
board 900 440
story 910 450
lantern 780 420
bell 620 690
TXT
rm -f "$dst/garden"/*.png "$dst/garden"/batch.xml "$dst/garden"/layers.xml
"$build/tools/sheetpack" "$g" "$dst/garden" > /dev/null

cat > "$dst/garden.xml" <<'XML'
<?xml version="1.0"?>
<!-- The demo garden: every scenery kind at once. Its picture's layer names make
     the swaying fern (@tree_fern*, pivot _@tree_fern*); the elements make the rest. -->
<QUEST>
<VIEW name="garden" type="base" back="back">
  <SKY area="skyarea"/>
  <FOG id="mist" defModel="fogarea" layers="3" speed="40" dir="left" trans="0.8"/>
  <DROP id="rain" defModel="rain"/>
  <LEAFS id="leafarea" count="5"/>
  <BUTTERFLY id="meadow" count="2"/>
  <DRAGONFLY id="pond"/>
  <BUG id="ant_1"/>
  <ENTITY id="sign" defModel="sign" pick="false"/>
  <TEXT id="garden_sign" defModel="signtext"/>
  <ENTITY id="board" defModel="board" pick="false"/>
  <SCROLLTEXT id="story" defModel="story" frase="garden_story"/>
  <ENLIGHT id="lantern" defModel="lantern" active="true"/>
  <BUTTONMAIN id="bell" defModel="bell" tex="def">
    <SCRIPT><![CDATA[function OnButtonClick()
  return 'true'
end]]></SCRIPT>
  </BUTTONMAIN>
</VIEW>
</QUEST>
XML
