#!/usr/bin/env bash
# The sprout-jar shelf puzzle of the gallery ("sprouts", MINIGAMEROSTKIVIEW):
# a rack of two shelves with three seed jars each, under a windowsill with
# four empty pots. Each jar's label has the colour of the tag on the shelf
# edge under its own place. The jars start shuffled; a click selects one, a
# click on another exchanges them (the towers' sound). A shelf whose jars all
# stand home makes the two sprouts of its row grow; all home, the rack slides
# down and uncovers a key in the niche behind it. Writes
# quests/quest_start/sprouts/, the sprouts' animator effects/rostki_sprout.xml
# and the fragment scripts/demo/puzzles/sprouts.xml.
# Run by scripts/demo/gallery.sh (root, build, out, work and png set).
set -euo pipefail
s=$work/sprouts
mkdir -p "$s" "$out/effects"

colours=('#c83030' '#3060c0' '#30a040' '#d8b020' '#8a40b0' '#e07020')
# Jar (column, row) has colour index (row - 1) × 3 + column - 1; a jar is
# 90 × 110, its place's left edge at 230 + (column - 1) × 120, its top at
# 196 + (row - 1) × 150; the rack's top-left corner is (170, 170).
jx() { echo $(( 230 + ($1 - 1) * 120 )); }
jy() { echo $(( 196 + ($1 - 1) * 150 )); }

# --- The wall: plaster, a dark window over the windowsill with its pots, the
# niche and its key.
tags=()
for row in 1 2; do
    for col in 1 2 3; do
        x=$(( $(jx "$col") + 30 - 170 )) y=$(( 136 + (row - 1) * 150 ))
        tags+=(-fill "${colours[$(( (row - 1) * 3 + col - 1 ))]}" -draw "rectangle $x,$(( y + 4 )) $(( x + 29 )),$(( y + 12 ))")
    done
done
pots=()
for px in 180 270 520 610; do
    pots+=(-fill '#a85a30' -stroke '#5a2a10' -strokewidth 2 -draw "polygon $px,96 $(( px + 50 )),96 $(( px + 44 )),136 $(( px + 6 )),136" -stroke none)
done
png -size 800x600 gradient:'#d8c8a8'-'#a89070' \
    -fill '#6a4a2a' -draw 'rectangle 140,6 660,140' -fill '#1a2440' -draw 'rectangle 150,14 650,136' \
    -fill '#6a4a2a' -draw 'rectangle 396,14 404,136' -draw 'rectangle 120,136 680,150' "${pots[@]}" \
    -fill '#2a2018' -draw 'roundrectangle 300,182 500,262 10,10' \
    -fill '#e0b040' -stroke '#6a4a10' -strokewidth 2 -draw 'circle 370,222 370,207' -draw 'rectangle 384,218 440,226' \
    -draw 'rectangle 426,226 432,237' -draw 'rectangle 414,226 420,234' -stroke none \
    -fill '#5a4a38' -draw 'rectangle 0,560 799,599' "$s/back.png"

# --- The rack: two shelves in a frame, a colour tag under every place.
png -size 460x330 xc:none -fill '#7a5230' -stroke '#3a2410' -strokewidth 3 -draw 'rectangle 4,4 455,325' \
    -fill '#4a3020' -stroke none -draw 'rectangle 18,18 441,311' \
    -fill '#9a6a3c' -draw 'rectangle 10,136 449,152' -draw 'rectangle 10,286 449,302' \
    "${tags[@]}" "$s/polki.png"

# --- The jars: glass with seeds and a coloured label.
for row in 1 2; do
    for col in 1 2 3; do
        c=${colours[$(( (row - 1) * 3 + col - 1 ))]}
        png -size 90x110 xc:none -fill '#c8dce0b0' -stroke '#6a8a90' -strokewidth 2 \
            -draw 'roundrectangle 8,18 81,107 12,12' -fill '#8a7a68' -stroke '#4a3a28' -draw 'rectangle 14,4 75,20' \
            -stroke none -fill '#b89a60' -draw 'roundrectangle 12,70 77,104 8,8' \
            -fill '#f0e8d0' -stroke "$c" -strokewidth 3 -draw 'rectangle 22,36 67,62' -stroke none \
            -fill "$c" -draw 'circle 45,49 45,42' "$s/banka_${col}_${row}.png"
    done
done

# --- The palette leaning on the rack's right post, clear of the jars, and its shadow.
png -size 130x70 xc:none -fill '#d8b888' -stroke '#6a4a28' -strokewidth 2 -draw 'ellipse 65,35 62,32 0,360' \
    -stroke none -fill '#c83030' -draw 'circle 40,24 40,17' -fill '#3060c0' -draw 'circle 64,18 64,11' \
    -fill '#30a040' -draw 'circle 88,26 88,19' -fill '#e8d8b8' -draw 'circle 92,48 92,40' "$s/palitra.png"
png -size 130x70 xc:none -fill '#00000050' -draw 'ellipse 65,35 62,30 0,360' -blur 0x4 "$s/palitra_ten.png"

# --- The sprouts: two curling green shoots per shelf row, in the pots.
sprout() {  # name lean
    png -size 60x80 xc:none -fill none -stroke '#3a8a30' -strokewidth 4 -draw "bezier 30,78 30,50 $(( 30 + $2 )),34 $(( 30 + $2 * 2 )),18" \
        -stroke none -fill '#5ab040' -draw "ellipse $(( 30 + $2 * 2 )),16 12,7 -20,360" -draw "ellipse 22,44 10,5 0,360" \
        "$s/$1.png"
}
sprout ros_1_1 -6
sprout ros_1_2 6
sprout ros_2_1 -5
sprout ros_2_2 7

{
    echo "back 0 0"
    echo "polki 170 170"
    echo "palitra_ten 608 206"
    echo "palitra 600 194"
    for row in 1 2; do
        for col in 1 2 3; do echo "banka_${col}_${row} $(jx "$col") $(jy "$row")"; done
    done
    echo "ros_1_1 175 20"
    echo "ros_1_2 265 20"
    echo "ros_2_1 515 20"
    echo "ros_2_2 605 20"
} > "$s/layers.txt"
pack_view "$s" sprouts

# --- The sprouts grow out of the pots and wither back.
cat > "$out/effects/rostki_sprout.xml" <<'XML'
<?xml version="1.0"?>
<!-- A sprout of the jar shelf (scripts/demo/puzzles/sprouts.sh). -->
<ANIMATOR>
  <MODEL type="sprite" id="entity"/>
  <MODEL type="f_comm_handle" id="trans" val="0"><HNDLE name="entity.trans"/></MODEL>
  <ANIMATION name="show" active_func="grow">
    <FUNC type="1d" name="grow" handle="trans.h" linear="true"><POINT t="0" val="0"/><POINT t="0.6" val="1"/></FUNC>
  </ANIMATION>
  <ANIMATION name="hide" active_func="wither">
    <FUNC type="1d" name="wither" handle="trans.h" linear="true"><POINT t="0" val="1"/><POINT t="0.4" val="0"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML

# --- The fragment.
{
    cat <<'XML'
<?xml version="1.0"?>
<!-- The gallery's sprout jars (written by scripts/demo/puzzles/sprouts.sh). -->
<PUZZLE slot="sprouts" view="sprouts">
<MINIGAMEROSTKIVIEW name="sprouts" type="child" back="back">
  <LINKS><VIEW name="gallery"/></LINKS>
XML
    puzzle_script
    echo '  <ENTITY id="polki" defModel="polki" pick="false"/>'
    echo '  <ENTITY id="palitra_ten" defModel="palitra_ten" pick="false"/>'
    echo '  <ENTITY id="palitra" defModel="palitra" pick="false"/>'
    for id in ros_1_1 ros_1_2 ros_2_1 ros_2_2; do
        echo "  <ENTITY id=\"$id\" defModel=\"$id\" animator=\"effects/rostki_sprout.xml\" pick=\"false\"/>"
    done
    for row in 1 2; do
        for col in 1 2 3; do echo "  <BANKA id=\"banka_${col}_${row}\" x=\"$col\" y=\"$row\"/>"; done
    done
    echo '</MINIGAMEROSTKIVIEW>'
    echo '</PUZZLE>'
} > "$root/scripts/demo/puzzles/sprouts.xml"
