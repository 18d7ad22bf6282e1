#!/usr/bin/env bash
# Demo view of the scene runner's view mode (data/assets/demo/views/): a study
# with a chest that takes the key, a vase that refuses it, a lamp, a painting
# and a coin behind a curtain that blocks every click and hover on it. Its
# picture folder is packed by sheetpack (the 1280-wide back becomes "back" and
# its turned right part "back+"). Run by scripts/make-demo-data.sh (root,
# build, out, work and png come from there).
set -euo pipefail
src=$work/views/study
dst=$out/demo/views
mkdir -p "$src" "$dst/study"

# The room: a wall, a skirting board and a floor.
png -size 1280x768 xc:'#5b4a3c' -fill '#7d6650' -draw 'rectangle 0,430 1279,767' \
    -fill '#3b2a1a' -draw 'rectangle 0,420 1279,436' \
    -fill '#6a5644' -draw 'rectangle 80,60 420,380' -fill '#9cc4d8' -draw 'rectangle 96,76 404,364' \
    -stroke '#6a5644' -strokewidth 8 -draw 'line 250,76 250,364' -draw 'line 96,220 404,220' "$src/back.png"
png -size 200x150 xc:none -fill '#c8a040' -draw 'rectangle 0,0 199,149' -fill '#3a6e5a' -draw 'rectangle 12,12 187,137' \
    -fill '#e8d070' -draw 'circle 140,50 140,30' "$src/painting.png"
png -size 220x160 xc:none -fill '#7a5230' -stroke '#3b2a1a' -strokewidth 4 -draw 'roundrectangle 2,30 217,157 10,10' \
    -draw 'roundrectangle 2,2 217,40 14,14' -fill '#e8d070' -stroke none -draw 'rectangle 100,40 120,70' "$src/chest.png"
png -size 100x180 xc:none -fill '#3a6ea5' -stroke '#f4ecd8' -strokewidth 3 -draw 'ellipse 50,110 46,68 0,360' \
    -draw 'rectangle 34,8 66,46' "$src/vase.png"
png -size 120x200 xc:none -fill '#3b2a1a' -draw 'rectangle 54,60 66,190' -draw 'rectangle 20,186 100,199' \
    -fill '#f0e0a0' -stroke '#3b2a1a' -strokewidth 3 -draw 'polygon 10,70 110,70 86,4 34,4' "$src/lamp.png"
png -size 80x40 xc:none -fill '#e8d070' -stroke '#6a5010' -strokewidth 3 -draw 'circle 16,20 16,4' \
    -draw 'rectangle 30,16 76,24' -draw 'rectangle 60,24 66,34' "$src/key.png"
png -size 60x60 xc:none -fill '#e8c040' -stroke '#8a6a10' -strokewidth 3 -draw 'circle 30,30 30,4' "$src/coin.png"
# The curtain covers the coin; half transparent so the coin shows through it.
png -size 200x300 xc:'#80303c80' -fill '#a0404c90' -draw 'rectangle 0,0 199,20' "$src/curtain.png"
cat > "$src/layers.txt" <<'TXT'
back 0 0
painting 520 120
chest 180 470
vase 560 420
lamp 860 300
key 330 640
coin 1020 560
curtain 980 380
TXT
rm -f "$dst/study"/*.png "$dst/study"/batch.xml "$dst/study"/layers.xml
"$build/tools/sheetpack" "$src" "$dst/study" > /dev/null

cat > "$dst/study.xml" <<'XML'
<?xml version="1.0"?>
<!-- The demo study: each entity's defModel names its layer of study/. -->
<QUEST>
<VIEW name="study" type="base" back="back">
  <SCRIPT><![CDATA[function OnOpen()
  return 'true'
end]]></SCRIPT>
  <ENTITY id="painting" defModel="painting" pick="false" cursor="six"/>
  <ENTITY id="chest" defModel="chest">
    <SCRIPT><![CDATA[function Apply(id)
  if id == 'key' then
    SetValue(myId, 'open', 'true')
    PlaySound('chest_open')
    return 'true'
  end
  return 'false'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="vase" defModel="vase">
    <SCRIPT><![CDATA[function Apply(id)
  return 'false'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="lamp" defModel="lamp" cursor_over="lupa">
    <SCRIPT><![CDATA[function Pick()
  SetValue(myId, 'lit', 'true')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="key" defModel="key" cursor="none">
    <SCRIPT><![CDATA[function Pick()
  PickObj(myId)
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="coin" defModel="coin">
    <SCRIPT><![CDATA[function Pick()
  PickObj(myId)
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <BLOCKER id="curtain" defModel="curtain" click_mode="full"/>
</VIEW>
</QUEST>
XML
