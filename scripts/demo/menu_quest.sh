#!/usr/bin/env bash
# The menu quest "menu" (data/assets/quests/quest_menu/): the one view "menu"
# behind the main-menu dialog. Its picture folder, packed by sheetpack, holds
# the evening sky ("back"), the hole "dialog" at whose depth the view's SHADOW
# entity draws the main-menu dialog, and the hanging vines ("vines_left", "vines_right") drawn over
# the dialog. The view's script counts its openings. Run by
# scripts/make-demo-data.sh (root, build, out, work and png come from there).
set -euo pipefail
dst=$out/quests/quest_menu
src=$work/quest_menu/menu
mkdir -p "$dst/menu" "$src"

png -size 1280x768 gradient:'#1c2340-#6a5a7a' -fill '#2a3a2a' \
    -draw 'polygon 0,620 220,540 480,600 760,520 1040,590 1279,540 1279,767 0,767' "$src/back.png"
# The hole: only its place and depth matter, the dialog covers it.
png -size 8x8 xc:none "$src/dialog.png"
# The vines hang in from the two top corners.
png -size 320x140 xc:none -stroke '#2e5a2a' -strokewidth 6 -fill none -draw 'bezier 0,10 120,60 200,20 300,110' \
    -fill '#4a8a3a' -stroke none -draw 'ellipse 90,40 18,9 0,360' -draw 'ellipse 180,34 16,8 0,360' \
    -draw 'ellipse 260,80 18,9 0,360' "$src/vines_left.png"
png -size 320x140 xc:none -stroke '#2e5a2a' -strokewidth 6 -fill none -draw 'bezier 319,10 200,70 120,20 20,120' \
    -fill '#4a8a3a' -stroke none -draw 'ellipse 230,44 18,9 0,360' -draw 'ellipse 140,36 16,8 0,360' \
    -draw 'ellipse 60,92 18,9 0,360' "$src/vines_right.png"
printf 'back 0 0\ndialog 636 380\nvines_left 0 0\nvines_right 960 0\n' > "$src/layers.txt"
rm -f "$dst/menu"/*.png "$dst/menu"/batch.xml "$dst/menu"/layers.xml
"$build/tools/sheetpack" "$src" "$dst/menu" > /dev/null

cat > "$dst/menu.xml" <<'XML'
<?xml version="1.0"?>
<!-- The menu quest: the view "menu" behind the main-menu dialog. The SHADOW
     entity on the layer "dialog" draws the dialog at that depth, under the
     vines. -->
<PART>
<SCRIPT><![CDATA[function MenuGreeting() return 'evening' end]]></SCRIPT>
<VIEW name="menu" type="base" back="back">
  <SHADOW id="main_menu" layer="dialog"/>
  <ENTITY id="vines_left" defModel="vines_left" pick="false"/>
  <ENTITY id="vines_right" defModel="vines_right" pick="false"/>
  <SCRIPT><![CDATA[function OnOpen()
  SetViewValue(myId, 'opened', GetViewValue(myId, 'opened') .. '+')
  return 'true'
end]]></SCRIPT>
</VIEW>
</PART>
XML
