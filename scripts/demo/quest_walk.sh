#!/usr/bin/env bash
# The walking demo quest "walk" (data/assets/quests/quest_walk/): three
# locations, hall, study and garden, each with a picture folder packed by
# sheetpack and linked in a row (hall - study - garden), and the quest file
# walk.xml that defines them, with the hall's close-up "drawer". The hall queues a text and an
# activation for the garden, which is built two walks later; the book on the study's desk flies
# into the inventory when clicked, the letter on its floor into the journal (its page
# "lighthouse"); the garden's apple flies to the inventory, and its click sends the player
# back to the study at once. At the first visit of the study the guide comes, says two
# phrases and hands over the key case. Run it with the scene runner's
# "quest walk hall"; run by scripts/make-demo-data.sh (root, build, out, work
# and png come from there).
set -euo pipefail
dst=$out/quests/quest_walk
mkdir -p "$dst"

# view name, wall colour, floor colour, the view's thing (name, picture arguments, x, y),
# optionally further things the same way
make_view() {
    local name=$1 wall=$2 floor=$3
    local src=$work/quest_walk/$name
    mkdir -p "$src" "$dst/$name"
    png -size 1280x768 xc:"$wall" -fill "$floor" -draw 'rectangle 0,500 1279,767' \
        -fill '#00000040' -draw 'rectangle 560,180 720,500' "$src/back.png"
    printf 'back 0 0\n' > "$src/layers.txt"
    shift 3
    while [ $# -ge 4 ]; do
        eval "png $2 \"$src/$1.png\""
        printf '%s %s %s\n' "$1" "$3" "$4" >> "$src/layers.txt"
        shift 4
    done
    rm -f "$dst/$name"/*.png "$dst/$name"/batch.xml "$dst/$name"/layers.xml
    "$build/tools/sheetpack" "$src" "$dst/$name" > /dev/null
}
# The hall's chest opens the close-up "drawer" (510 x 510, framed by view_back/mini/), which holds a coin.
make_view hall '#5b4a3c' '#7d6650' lamp \
    "-size 120x200 xc:none -fill '#3b2a1a' -draw 'rectangle 54,60 66,190' -fill '#f0e0a0' -draw 'polygon 10,70 110,70 86,4 34,4'" \
    300 300 chest \
    "-size 200x120 xc:none -fill '#6a4424' -draw 'rectangle 0,20 199,119' -fill '#8a6034' -draw 'rectangle 0,0 199,30' -fill '#d0b050' -draw 'rectangle 90,40 110,70'" \
    800 420
drawer_src=$work/quest_walk/drawer
mkdir -p "$drawer_src" "$dst/drawer"
png -size 510x510 xc:'#4a3220' -fill '#6a4a30' -draw 'rectangle 30,30 479,479' "$drawer_src/back.png"
png -size 64x64 xc:none -fill '#e0c040' -stroke '#8a6a10' -strokewidth 4 -draw 'circle 32,32 32,6' "$drawer_src/coin.png"
printf 'back 0 0\ncoin 223 223\n' > "$drawer_src/layers.txt"
rm -f "$dst/drawer"/*.png "$dst/drawer"/batch.xml "$dst/drawer"/layers.xml
"$build/tools/sheetpack" "$drawer_src" "$dst/drawer" > /dev/null
make_view study '#3c4a5b' '#50667d' desk \
    "-size 300x160 xc:none -fill '#7a5230' -draw 'rectangle 0,0 299,30' -draw 'rectangle 10,30 40,159' -draw 'rectangle 260,30 290,159'" \
    800 400 book "-size 80x50 xc:none -fill '#8a2a2a' -draw 'rectangle 0,10 79,49' -fill '#f0e8d0' -draw 'rectangle 4,14 75,20'" \
    900 350 letter "-size 70x46 xc:none -fill '#f4ecd0' -stroke '#8a7a50' -strokewidth 2 -draw 'rectangle 2,2 67,43' -draw 'line 2,2 35,26' -draw 'line 67,2 35,26'" \
    300 600
make_view garden '#8cc0e0' '#4a7a3a' tree \
    "-size 220x360 xc:none -fill '#5a3a20' -draw 'rectangle 95,180 125,359' -fill '#2e6a2e' -draw 'circle 110,110 110,4'" \
    200 160 apple "-size 60x60 xc:none -fill '#c02a20' -stroke '#5a1010' -strokewidth 3 -draw 'circle 30,32 30,6'" \
    700 560

cat > "$dst/walk.xml" <<'XML'
<?xml version="1.0"?>
<!-- The walking demo: hall - study - garden. Each top-level element is a part
     of the quest; each view's first LINKS names the views built with it. -->
<PART>
<SCRIPT><![CDATA[function Greet(who) return 'hello ' .. (who or 'nobody') end]]></SCRIPT>
<VIEW name="hall" type="base" back="back">
  <LINKS><VIEW name="study"/><VIEW name="drawer"/></LINKS>
  <ENTITY id="lamp" defModel="lamp" pick="false"/>
  <ENTITY id="chest" defModel="chest">
    <SCRIPT><![CDATA[function Pick() OpenView('drawer', '') return 'true' end]]></SCRIPT>
  </ENTITY>
  <SCRIPT><![CDATA[function OnLoad()
  SetViewValue(myId, 'loads', GetViewValue(myId, 'loads') .. '+')
end
function OnOpen()
  if GetViewValue(myId, 'asked') ~= 'yes' then
    SetViewValue(myId, 'asked', 'yes')
    PushMessage('garden', "SetViewValue('garden', 'told', 'yes')")
    Activise('garden')
  end
  return 'true'
end]]></SCRIPT>
</VIEW>
<VIEW name="drawer" type="child" back="back" w="510" h="510">
  <ENTITY id="coin" defModel="coin">
    <SCRIPT><![CDATA[function Pick() DeleteObj(myId) return 'true' end]]></SCRIPT>
  </ENTITY>
</VIEW>
<VIEW name="study" type="base" back="back">
  <LINKS><VIEW name="hall"/><VIEW name="garden"/></LINKS>
  <ENTITY id="desk" defModel="desk" pick="false"/>
  <ENTITY id="book" defModel="book">
    <SCRIPT><![CDATA[function Pick()
  PickObj(myId)
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <ENTITY id="letter" defModel="letter">
    <SCRIPT><![CDATA[function Pick()
  -- The letter flies into the journal, which opens on its page.
  ToDiary(myId, 'lighthouse')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <SCRIPT><![CDATA[function OnLoad()
  SetViewValue(myId, 'loads', GetViewValue(myId, 'loads') .. '+')
end
function OnOpen()
  if GetViewValue(myId, 'met') ~= 'yes' then
    SetViewValue(myId, 'met', 'yes')
    ShowProf('prof_study', 'key_case', '')
    AddProfFrase('prof_study_key')
  end
  return 'true'
end
function OnProfTalk()
  SetViewValue(myId, 'guided', 'yes')
end]]></SCRIPT>
</VIEW>
<VIEW name="garden" type="base" back="back" active="false">
  <LINKS><VIEW name="study"/></LINKS>
  <ENTITY id="tree" defModel="tree" pick="false"/>
  <ENTITY id="apple" defModel="apple">
    <SCRIPT><![CDATA[function Pick()
  -- The apple flies to the inventory while the player is sent on at once:
  -- its flight ends in the strip even though the garden is gone.
  PickObj(myId)
  OpenView('study', '')
  return 'true'
end]]></SCRIPT>
  </ENTITY>
  <SCRIPT><![CDATA[function OnLoad()
  SetViewValue(myId, 'awake', GetViewValue(myId, 'active'))
end
function OnOpen()
  DelayAction('0.3', "SetViewValue('garden', 'greeting', RunGlobal('Greet', 'garden'))")
  return 'true'
end]]></SCRIPT>
</VIEW>
</PART>
XML
