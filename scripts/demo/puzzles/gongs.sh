#!/usr/bin/env bash
# The gong-stone pairs puzzle of the gallery ("gongs", MINI_MADGONG): eight
# round gong stones hang in a carved frame, two of each sign (sun, moon,
# star, wave). A click strikes a stone (it glows); a click on its partner
# drops the pair, a click on another sign drops the first stone back and
# strikes the new one. Four pairs gone, the bronze plate below may be taken.
# Writes quests/quest_start/gongs/, the stones' animators effects/madgong1.xml
# and effects/madgong2.xml and the fragment scripts/demo/puzzles/gongs.xml.
# Run by scripts/demo/gallery.sh (root, build, out, work and png set).
set -euo pipefail
s=$work/gongs
mkdir -p "$s" "$out/effects"

# Two rows of four places; the pair number (1 sun, 2 moon, 3 star, 4 wave)
# and side of the stone hanging at each, left to right, top row first.
read -r -a hang <<< "1_1 3_2 2_1 4_2 4_1 1_2 3_1 2_2"
declare -A tint=([1]='#d8a030' [2]='#7090d0' [3]='#d0d060' [4]='#40a8a0')
px() { echo $(( 130 + ($1 % 4) * 150 )); }
py() { echo $(( 130 + ($1 / 4) * 190 )); }

# --- The frame: dark lacquered wood on a slate wall, a rope for each stone.
ropes=()
for i in 0 1 2 3 4 5 6 7; do
    x=$(( $(px "$i") + 60 )) y=$(( $(py "$i") ))
    ropes+=(-draw "line $x,$(( y - 40 )) $x,$(( y + 4 ))")
done
png -size 800x600 gradient:'#3e4248'-'#24272c' \
    -fill '#4a1e14' -stroke '#2a100a' -strokewidth 4 -draw 'roundrectangle 70,50 730,520 18,18' \
    -fill '#2e2a26' -stroke none -draw 'rectangle 92,72 708,498' \
    -fill '#6a2a1a' -draw 'rectangle 92,84 708,96' -draw 'rectangle 92,274 708,286' \
    -stroke '#c8a870' -strokewidth 3 "${ropes[@]}" -stroke none \
    -fill '#1a1816' -draw 'ellipse 400,560 220,22 0,360' "$s/back.png"

# --- The stones: grey river stones with the pair's sign cut in and inlaid
# in its colour; each has a soft ring of light of the same colour.
sign() {  # pair colour -> draw arguments of its sign, in a 120 x 120 stone
    case $1 in
        1) echo "-fill $2 -draw 'circle 60,60 60,44' -stroke $2 -strokewidth 5 -draw 'line 60,22 60,32' -draw 'line 60,88 60,98' -draw 'line 22,60 32,60' -draw 'line 88,60 98,60' -draw 'line 34,34 41,41' -draw 'line 79,79 86,86' -draw 'line 34,86 41,79' -draw 'line 79,41 86,34'" ;;
        2) echo "-fill $2 -draw 'circle 60,60 60,30' -fill '#8a8a86' -draw 'circle 72,52 72,26'" ;;
        3) echo "-fill $2 -draw 'polygon 60,26 68,50 94,50 73,65 81,90 60,75 39,90 47,65 26,50 52,50'" ;;
        4) echo "-fill none -stroke $2 -strokewidth 7 -draw 'bezier 26,50 40,36 52,64 66,50 78,38 88,52 96,48' -draw 'bezier 24,74 38,60 50,88 64,74 76,62 86,76 94,72'" ;;
    esac
}
for stone in "${hang[@]}"; do
    n=${stone%_*}
    eval "png -size 120x120 xc:none -fill '#5a5a56' -draw 'circle 60,60 60,2' -fill '#8a8a86' -draw 'circle 58,57 58,6' \
        -fill '#9a9a94' -draw 'ellipse 46,40 26,16 0,360' $(sign "$n" "'${tint[$n]}'") \"$s/buk_$stone.png\""
    png -size 160x160 xc:none -fill "${tint[$n]}" -draw 'circle 80,80 80,24' -fill none -blur 0x12 -channel A -evaluate multiply 0.8 +channel "$s/buk_${stone}_s.png"
done

# --- The bronze plate that the last pair uncovers for the taking.
png -size 240x56 xc:none -fill '#8a5a24' -stroke '#4a2e10' -strokewidth 3 -draw 'roundrectangle 2,2 237,53 10,10' \
    -stroke none -fill '#c8904a' -draw 'roundrectangle 12,10 227,45 6,6' \
    -font DejaVu-Serif-Bold -pointsize 15 -fill '#4a2e10' -gravity center -annotate +0+0 'Sun  Moon  Star  Wave' \
    "$s/doska.png"

{
    echo "back 0 0"
    echo "doska 280 530"
    for i in "${!hang[@]}"; do
        echo "buk_${hang[$i]}_s $(( $(px "$i") - 20 )) $(( $(py "$i") - 20 ))"
    done
    for i in "${!hang[@]}"; do
        echo "buk_${hang[$i]} $(px "$i") $(py "$i")"
    done
} > "$s/layers.txt"
pack_view "$s" gongs

# --- The stones' animators: the stone and its glow ("blue", shifted onto the
# glow layer by "blue_pos.shift"), "pick" lighting the glow, "drop" putting it
# out and "fall" dropping the stone out of its rope, shrinking as it goes; the
# two files turn the falling stone opposite ways.
for k in 1 2; do
    turn=$([ "$k" = 1 ] && echo 0.9 || echo -0.9)
    cat > "$out/effects/madgong$k.xml" <<XML
<?xml version="1.0"?>
<!-- A gong stone (scripts/demo/puzzles/gongs.sh). -->
<ANIMATOR>
  <MODEL type="sprite" id="blue" rend_type="add"/>
  <MODEL type="sprite" id="entity"/>
  <MODEL type="v2_sh_comm_handle" id="blue_pos"><HNDLE name="blue.pos"/></MODEL>
  <MODEL type="v2_sh_comm_handle" id="pos"><HNDLE name="entity.pos"/><HNDLE name="blue_pos.h"/></MODEL>
  <MODEL type="f_mul_comm_handle" id="blue_trans" mult="0"><HNDLE name="blue.trans"/></MODEL>
  <ANIMATION name="pick" active_func="light">
    <FUNC type="1d" name="light" handle="blue_trans.mult" linear="true"><POINT t="0" val="0"/><POINT t="0.25" val="1"/></FUNC>
  </ANIMATION>
  <ANIMATION name="drop" active_func="dim">
    <FUNC type="1d" name="dim" handle="blue_trans.mult" linear="true"><POINT t="0" val="1"/><POINT t="0.3" val="0"/></FUNC>
  </ANIMATION>
  <ANIMATION name="fall" active_func="drop">
    <FUNC type="2d" name="drop" handle="pos.shift"><POINT t="0" x="0" y="0"/><POINT t="0.3" x="0" y="20"/><POINT t="0.9" x="0" y="150"/></FUNC>
    <FUNC type="1d" name="shrink" handle="entity.scale" linear="true"><POINT t="0" val="1"/><POINT t="0.9" val="0"/></FUNC>
    <FUNC type="1d" name="shrink_glow" handle="blue.scale" linear="true"><POINT t="0" val="1"/><POINT t="0.9" val="0"/></FUNC>
    <FUNC type="1d" name="turn" handle="entity.angle" linear="true"><POINT t="0" val="0"/><POINT t="0.9" val="$turn"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML
done

# --- The fragment: four pairs to find; the plate says so when taken early.
{
    cat <<'XML'
<?xml version="1.0"?>
<!-- The gallery's gong-stone puzzle (written by scripts/demo/puzzles/gongs.sh). -->
<PUZZLE slot="gongs" view="gongs">
<MINI_MADGONG name="gongs" type="child" back="back" count="4">
  <LINKS><VIEW name="gallery"/></LINKS>
XML
    puzzle_script
    cat <<'XML'
  <ENTITY id="doska" pick="false">
    <SCRIPT><![CDATA[function Pick()
  QuestTalk('gongs_doska', '')
  return 'false'
end]]></SCRIPT>
  </ENTITY>
</MINI_MADGONG>
</PUZZLE>
XML
} > "$root/scripts/demo/puzzles/gongs.xml"
