#!/usr/bin/env bash
# The panels' data: the slide of a panel ("effects/panel_move.xml"), the
# picture of an inventory collector ("effects/entity_collector.xml"), the
# name bubble over an inventory item ("effects/item_hint.xml" and its
# bubble picture) and the test quest of the scene runner's panel mode
# (data/assets/demo/panels/): a wall with a shelf of eight items, three
# shards of a gem on the floor, the gem itself (the collector's result, in
# the same sheet, which the quest also uses as its icon sheet), the panel's
# background and the description with the quest's script.
# Run by scripts/make-demo-data.sh with root, build, out, work and png set.
set -euo pipefail
mkdir -p "$out/effects"

# --- The slide: "pos" and the two moves, whose first and last keys the panel
# rewrites from its own rectangle; half a second each, eased.
cat > "$out/effects/panel_move.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="vector" id="pos" x="0" y="0"/>
  <ANIMATION name="go" active_func="move">
    <FUNC type="2d" name="move" handle="pos"><POINT t="0" x="0" y="130" k="0"/><POINT t="0.5" x="0" y="0"/></FUNC>
  </ANIMATION>
  <ANIMATION name="back" active_func="move">
    <FUNC type="2d" name="move" handle="pos"><POINT t="0" x="0" y="0" k="0"/><POINT t="0.5" x="0" y="130"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML

# --- The collector: the result's icon and its white counter, both placed
# from "pos" (the box centre) by their shifts; "scale" sizes the icon.
cat > "$out/effects/entity_collector.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="item"/>
  <MODEL type="text" id="counter" font="JakobC" size="20" w="80" h="24" align_x="center" align_y="center"
         red="1" green="1" blue="1"/>
  <MODEL type="f_mul_comm_handle" id="scale" mult="1"><HNDLE name="item.scale"/></MODEL>
  <MODEL type="v2_sh_comm_handle" id="item_pos"><HNDLE name="item.pos"/></MODEL>
  <MODEL type="v2_sh_comm_handle" id="counter_pos"><HNDLE name="counter.pos"/></MODEL>
  <MODEL type="v2_comm_handle" id="pos"><HNDLE name="item_pos.h"/><HNDLE name="counter_pos.h"/></MODEL>
</ANIMATOR>
XML

# --- The name bubble: a parchment panel around the text, faded in by "show".
png -size 48x40 xc:none -fill '#f4ecd8' -stroke '#6a5010' -strokewidth 2 -draw 'roundrectangle 1,1 46,38 10,10' \
    "$out/effects/item_hint_bubble.png"
cat > "$out/effects/item_hint.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="talk_bubble" id="bubble" tex="effects/item_hint_bubble.png" trans="0"
         left_out="0" left_cent="12" right_cent="36" right_out="48"
         top_out="0" top_cent="12" bottom_cent="28" bottom_out="40"/>
  <MODEL type="text" id="bubble_text" font="JakobC" size="20" w="300" h="30" align_x="center" align_y="center"
         red="0.23" green="0.16" blue="0.1" trans="0"/>
  <ANIMATION name="show" active_func="fade">
    <FUNC type="1d" name="fade" handle="bubble.trans" linear="true"><POINT t="0" val="0"/><POINT t="0.2" val="1"/></FUNC>
    <FUNC type="1d" name="fade_text" handle="bubble_text.trans" linear="true"><POINT t="0" val="0"/><POINT t="0.2" val="1"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML

# --- The test quest's pictures.
src=$work/panels
dst=$out/demo/panels
mkdir -p "$src" "$dst"
for half in left right; do
    png -size 640x768 xc:'#2f3b45' -fill '#26313a' -draw 'rectangle 0,560 639,767' \
        -fill '#7a5230' -stroke '#3b2a1a' -strokewidth 3 -draw 'rectangle -4,300 644,322' "$src/wall_$half.png"
done
png -size 110x50 xc:none -fill '#d8b040' -stroke '#6a5010' -strokewidth 3 \
    -draw 'circle 22,25 22,6' -draw 'rectangle 40,20 104,30' -draw 'rectangle 84,30 94,44' "$src/key.png"
png -size 70x100 xc:none -fill '#b07030' -stroke '#4a2a10' -strokewidth 3 \
    -draw 'ellipse 35,75 30,20 0,360' -draw 'rectangle 30,20 40,58' -fill '#f8e070' -draw 'ellipse 35,14 8,12 0,360' \
    "$src/lamp.png"
png -size 64x64 xc:none -fill '#e8d070' -stroke '#8a6a10' -strokewidth 4 -draw 'circle 32,32 32,4' \
    -fill none -draw 'circle 32,32 32,16' "$src/coin.png"
png -size 110x80 xc:none -fill '#e8dcb8' -stroke '#6a5a3a' -strokewidth 3 -draw 'rectangle 3,3 106,76' \
    -stroke '#a03020' -draw 'line 20,60 50,30' -draw 'line 50,30 90,50' "$src/map.png"
png -size 40x110 xc:none -fill '#f0f0f0' -stroke '#7a7a7a' -strokewidth 2 \
    -draw 'ellipse 20,48 14,46 0,360' -draw 'line 20,10 20,108' "$src/feather.png"
png -size 50x110 xc:none -fill '#3a8a5a' -stroke '#1a4a2a' -strokewidth 3 \
    -draw 'roundrectangle 5,40 44,106 8,8' -draw 'rectangle 18,6 31,42' "$src/bottle.png"
png -size 40x100 xc:none -fill '#f4ecd8' -stroke '#8a7a5a' -strokewidth 2 -draw 'rectangle 10,30 29,96' \
    -fill '#f8b040' -stroke none -draw 'ellipse 20,16 7,13 0,360' "$src/candle.png"
png -size 70x70 xc:none -fill none -stroke '#d0d0e0' -strokewidth 8 -draw 'circle 35,40 35,16' \
    -fill '#c03050' -stroke none -draw 'circle 35,12 35,3' "$src/ring.png"
shard() {  # file points
    png -size 60x60 xc:none -fill '#5ab0e0' -stroke '#1a4a7a' -strokewidth 3 -draw "polygon $2" "$1"
}
shard "$src/gem_part1.png" '4,40 30,4 34,56'
shard "$src/gem_part2.png" '6,10 56,8 30,52'
shard "$src/gem_part3.png" '28,4 56,50 4,54'
png -size 90x90 xc:none -fill '#5ab0e0' -stroke '#1a4a7a' -strokewidth 4 \
    -draw 'polygon 45,4 86,34 66,86 24,86 4,34' -fill '#a0d8f8' -stroke none -draw 'polygon 45,14 70,36 45,50 20,36' \
    "$src/gem.png"
png -size 640x130 xc:none -fill '#3a2a1a' -stroke '#c8a050' -strokewidth 4 \
    -draw 'roundrectangle 3,3 636,140 24,24' -fill '#241a10' -stroke '#6a5030' -strokewidth 2 \
    -draw 'roundrectangle 66,38 573,116 10,10' "$src/panel_back.png"
cat > "$src/layers.txt" <<'TXT'
wall_left 0 0
wall_right 640 0
key 110 250
lamp 260 200
coin 380 236
map 480 220
feather 640 190
bottle 720 190
candle 820 200
ring 920 230
gem_part1 180 640
gem_part2 560 540
gem_part3 1000 560
gem 1180 10
panel_back 320 638
TXT
rm -f "$dst"/*.png "$dst"/batch.xml "$dst"/layers.xml
"$build/tools/sheetpack" "$src" "$dst" > /dev/null

cat > "$dst/shelf.xml" <<'XML'
<?xml version="1.0"?>
<!-- The panel mode's test quest: a shelf of eight items and three shards of a
     gem (a collector of three parts, "gem_total"). Its script puts the first
     shard and the eight items into the inventory at once; a click on a shard
     lying on the floor adds it too. -->
<VIEW name="shelf" type="base" gem_total="3">
  <ENTITY id="wall_left" defModel="wall_left" pick="false"/>
  <ENTITY id="wall_right" defModel="wall_right" pick="false"/>
  <ENTITY id="key" defModel="key" panel_str="item_key"/>
  <ENTITY id="lamp" defModel="lamp" panel_str="item_lamp"/>
  <ENTITY id="coin" defModel="coin"/>
  <ENTITY id="map" defModel="map" panel_str="item_map"/>
  <ENTITY id="feather" defModel="feather" panel_str="item_feather"/>
  <ENTITY id="bottle" defModel="bottle" panel_str="item_bottle"/>
  <ENTITY id="candle" defModel="candle" panel_str="item_candle"/>
  <ENTITY id="ring" defModel="ring" panel_str="item_ring"/>
  <ENTITY id="gem_part1" defModel="gem_part1" collector="gem"/>
  <ENTITY id="gem_part2" defModel="gem_part2" collector="gem">
    <SCRIPT><![CDATA[function Pick()
  AddItem(myId)
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="gem_part3" defModel="gem_part3" collector="gem">
    <SCRIPT><![CDATA[function Pick()
  AddItem(myId)
  return 'true'
end]]></SCRIPT>
  </ENTITY>
</VIEW>
<SCRIPT><![CDATA[function OnLoad()
  AddItem('gem_part1')
  local items = {'key', 'lamp', 'coin', 'map', 'feather', 'bottle', 'candle', 'ring'}
  for i = 1, #items do
    AddItem(items[i])
  end
  return 'true'
end]]></SCRIPT>
XML
