#!/usr/bin/env bash
# The walking demo quest "walk" (data/assets/quests/quest_walk/): three
# locations, hall, study and garden, each with a picture folder packed by
# sheetpack and linked in a row (hall - study - garden), and the quest file
# walk.xml that defines them. The hall queues a text and an activation for the
# garden, which is built two walks later. At the first visit of the study the
# guide comes, says two phrases and hands over the key case. Run it with the scene runner's
# "quest walk hall"; run by scripts/make-demo-data.sh (root, build, out, work
# and png come from there).
set -euo pipefail
dst=$out/quests/quest_walk
mkdir -p "$dst"

# view name, wall colour, floor colour, the view's one thing (name, picture arguments, x, y)
make_view() {
    local name=$1 wall=$2 floor=$3 thing=$4 x=$6 y=$7
    local src=$work/quest_walk/$name
    mkdir -p "$src" "$dst/$name"
    png -size 1280x768 xc:"$wall" -fill "$floor" -draw 'rectangle 0,500 1279,767' \
        -fill '#00000040' -draw 'rectangle 560,180 720,500' "$src/back.png"
    eval "png $5 \"$src/$thing.png\""
    printf 'back 0 0\n%s %s %s\n' "$thing" "$x" "$y" > "$src/layers.txt"
    rm -f "$dst/$name"/*.png "$dst/$name"/batch.xml "$dst/$name"/layers.xml
    "$build/tools/sheetpack" "$src" "$dst/$name" > /dev/null
}
make_view hall '#5b4a3c' '#7d6650' lamp \
    "-size 120x200 xc:none -fill '#3b2a1a' -draw 'rectangle 54,60 66,190' -fill '#f0e0a0' -draw 'polygon 10,70 110,70 86,4 34,4'" \
    300 300
make_view study '#3c4a5b' '#50667d' desk \
    "-size 300x160 xc:none -fill '#7a5230' -draw 'rectangle 0,0 299,30' -draw 'rectangle 10,30 40,159' -draw 'rectangle 260,30 290,159'" \
    800 400
make_view garden '#8cc0e0' '#4a7a3a' tree \
    "-size 220x360 xc:none -fill '#5a3a20' -draw 'rectangle 95,180 125,359' -fill '#2e6a2e' -draw 'circle 110,110 110,4'" \
    200 160

cat > "$dst/walk.xml" <<'XML'
<?xml version="1.0"?>
<!-- The walking demo: hall - study - garden. Each top-level element is a part
     of the quest; each view's first LINKS names the views built with it. -->
<PART>
<SCRIPT><![CDATA[function Greet(who) return 'hello ' .. (who or 'nobody') end]]></SCRIPT>
<VIEW name="hall" type="base" back="back">
  <LINKS><VIEW name="study"/></LINKS>
  <ENTITY id="lamp" defModel="lamp" pick="false"/>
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
<VIEW name="study" type="base" back="back">
  <LINKS><VIEW name="hall"/><VIEW name="garden"/></LINKS>
  <ENTITY id="desk" defModel="desk" pick="false"/>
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
