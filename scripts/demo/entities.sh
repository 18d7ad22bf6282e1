#!/usr/bin/env bash
# Demo scene of the scene runner's entity mode (data/assets/demo/entities/):
# a table, a box on it and a ring over the box's right half whose hole is
# transparent, packed by sheetpack, with their entity descriptions and the
# ring's spin animator. Run by scripts/make-demo-data.sh (root, build, out,
# work and png come from there).
set -euo pipefail
src=$work/entities
dst=$out/demo/entities
mkdir -p "$src" "$dst"
png -size 400x240 xc:none -fill '#7a5230' -stroke '#3b2a1a' -strokewidth 4 \
    -draw 'roundrectangle 2,2 397,237 18,18' "$src/table.png"
png -size 200x160 xc:none -fill '#3a6ea5' -stroke '#f4ecd8' -strokewidth 4 \
    -draw 'rectangle 2,2 197,157' -draw 'line 2,80 197,80' "$src/box.png"
# Outer radius 78, inner 62: the middle of the ring lets clicks through.
png -size 200x160 xc:none -fill none -stroke '#e8d070' -strokewidth 16 \
    -draw 'circle 100,80 100,10' "$src/ring.png"
cat > "$src/layers.txt" <<'TXT'
table 440 264
box 540 304
ring 620 304
TXT
rm -f "$dst"/*.png "$dst"/batch.xml "$dst"/layers.xml
"$build/tools/sheetpack" "$src" "$dst" > /dev/null
cat > "$dst/spin.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="entity"/>
  <ANIMATION name="spin" active_func="turn">
    <FUNC type="1d" name="turn" handle="entity.angle" linear="true">
      <POINT t="0" val="0"/>
      <POINT t="1" val="6.2831853"/>
    </FUNC>
  </ANIMATION>
</ANIMATOR>
XML
cat > "$dst/scene.xml" <<'XML'
<?xml version="1.0"?>
<!-- The entities of the demo scene; each defModel names its layer. -->
<ENTITY id="table" defModel="table" pick="false"/>
<ENTITY id="box" defModel="box">
  <SCRIPT><![CDATA[function Pick()
  SetValue(myId, 'touched', 'true')
  PlaySound('pick_box')
  return 'true'
end]]></SCRIPT>
</ENTITY>
<ENTITY id="ring" defModel="ring" animator="demo/entities/spin.xml!spin">
  <SCRIPT><![CDATA[function Pick()
  return 'true'
end
function OnComplete(name)
  SetValue(myId, 'spun', name)
end]]></SCRIPT>
</ENTITY>
XML
