#!/usr/bin/env bash
# Demo location of the held item and the cursor (data/assets/demo/hand/): a
# den with a key to pick, a chest it opens, a door to the hall ("away"), a
# spyglass to the view "micro" and a drawer to a close-up (both "lupa"), and
# a screen whose click plays the cut-scene video/cut_a (made by cutscenes.sh).
# The hall, "micro" and the drawer close-up are only defined: the cursor asks
# what a click would open. Run by scripts/make-demo-data.sh (root, build, out,
# work and png come from there).
set -euo pipefail
src=$work/hand/den
dst=$out/demo/hand
mkdir -p "$src" "$dst/den"

# The den: panelled wall, floor boards.
png -size 1280x768 xc:'#4a3c4f' -fill '#6e5a48' -draw 'rectangle 0,450 1279,767' \
    -fill '#2e2430' -draw 'rectangle 0,440 1279,456' "$src/back.png"
png -size 80x40 xc:none -fill '#e8d070' -stroke '#6a5010' -strokewidth 3 -draw 'circle 16,20 16,4' \
    -draw 'rectangle 30,16 76,24' -draw 'rectangle 60,24 66,34' "$src/key.png"
png -size 220x160 xc:none -fill '#7a5230' -stroke '#3b2a1a' -strokewidth 4 -draw 'roundrectangle 2,30 217,157 10,10' \
    -draw 'roundrectangle 2,2 217,40 14,14' -fill '#e8d070' -stroke none -draw 'rectangle 100,40 120,70' "$src/chest.png"
png -size 160x300 xc:none -fill '#5a3a22' -stroke '#2a1a10' -strokewidth 4 -draw 'rectangle 2,2 157,297' \
    -fill '#e8d070' -stroke none -draw 'circle 130,160 130,150' "$src/door.png"
png -size 140x60 xc:none -fill '#b08a3a' -stroke '#4a3410' -strokewidth 3 -draw 'polygon 2,20 138,4 138,56 2,40' \
    -fill '#bfe3f0' -stroke none -draw 'ellipse 134,30 4,22 0,360' "$src/spyglass.png"
png -size 180x90 xc:none -fill '#8a6440' -stroke '#3b2a1a' -strokewidth 3 -draw 'rectangle 2,2 177,87' \
    -fill '#e8d070' -stroke none -draw 'rectangle 76,40 104,50' "$src/drawer.png"
png -size 240x160 xc:none -fill '#202028' -stroke '#8a8a90' -strokewidth 6 -draw 'rectangle 3,3 236,156' \
    -fill '#3a6ea5' -stroke none -draw 'polygon 90,50 90,110 150,80' "$src/screen.png"
cat > "$src/layers.txt" <<'TXT'
back 0 0
door 80 150
screen 300 140
spyglass 620 300
drawer 820 480
chest 480 470
key 1100 380
TXT
rm -f "$dst/den"/*.png "$dst/den"/batch.xml "$dst/den"/layers.xml
"$build/tools/sheetpack" "$src" "$dst/den" > /dev/null

cat > "$dst/den.xml" <<'XML'
<?xml version="1.0"?>
<!-- The demo den: each entity's defModel names its layer of den/. -->
<QUEST>
<VIEW name="den" type="base" back="back">
  <ENTITY id="door" defModel="door">
    <SCRIPT><![CDATA[function Pick()
  OpenView('hall', '')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="screen" defModel="screen">
    <SCRIPT><![CDATA[function Pick()
  ShowFilm('film_den', 'video/cut_a', '')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="spyglass" defModel="spyglass">
    <SCRIPT><![CDATA[function Pick()
  OpenView('micro', '')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="drawer" defModel="drawer">
    <SCRIPT><![CDATA[function Pick()
  OpenView('drawer_inside', '')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="chest" defModel="chest">
    <SCRIPT><![CDATA[function Apply(id)
  if id == 'key' then
    DeleteObj(id)
    SetValue(myId, 'open', 'true')
    return 'true'
  end
  return 'false'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="key" defModel="key">
    <SCRIPT><![CDATA[function Pick()
  PickObj(myId)
  return 'true'
end]]></SCRIPT>
  </ENTITY>
</VIEW>
<VIEW name="hall" type="base"/>
<VIEW name="micro" type="base"/>
<VIEW name="drawer_inside" type="child"/>
</QUEST>
XML
