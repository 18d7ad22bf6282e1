#!/usr/bin/env bash
# The mushroom puzzle of the gallery ("mushrooms", MINIGRIBS): six mushrooms
# on six mossy places round an old stump. Each wants two particular mushrooms
# beside it (the two dots on its stem have their caps' colours) and glows
# while it has them, either way round; when all six glow the puzzle is
# solved. Writes quests/quest_start/mushrooms/, the light's animator
# effects/showandhide.xml and the fragment scripts/demo/puzzles/mushrooms.xml.
# Run by scripts/demo/gallery.sh (root, build, out, work and png set).
set -euo pipefail
s=$work/mushrooms
mkdir -p "$s" "$out/effects"

# The ring the puzzle wants, clockwise: each mushroom's neighbours in it are
# the two it names. Mushroom k of the data starts on place k.
ring=(red brown yellow white blue violet)
starts=(red yellow blue brown violet white)
declare -A cap=([red]='#d02a20' [brown]='#8a5a2a' [yellow]='#e8b020' [white]='#ece6d6' [blue]='#4a78c8' [violet]='#8a4ab0')
declare -A height=([red]=92 [brown]=84 [yellow]=74 [white]=100 [blue]=80 [violet]=88)
# The places on an ellipse round the stump, place 1 at the top, clockwise.
read -r -a px <<< "400 616 616 400 184 184"
read -r -a py <<< "150 230 390 470 390 230"
neighbour() {  # colour offset -> the colour that far round the ring
    local i
    for i in "${!ring[@]}"; do
        [ "${ring[$i]}" = "$1" ] && { echo "${ring[$(( (i + $2 + 6) % 6 ))]}"; return; }
    done
}

# --- The clearing: dark forest floor, light through the trees, the stump.
png -size 800x600 radial-gradient:'#4e6a34'-'#1c2a14' \
    \( -size 800x600 xc:none -fill '#f8f0b018' -draw 'polygon 300,0 420,0 520,600 260,600' \
       -draw 'polygon 560,0 620,0 760,600 640,600' -blur 0x18 \) -composite \
    -fill '#3a2816' -draw 'ellipse 400,318 86,40 0,360' -fill '#6a4a2a' -draw 'rectangle 314,262 486,318' \
    -fill '#8a6a42' -draw 'ellipse 400,262 86,34 0,360' -fill none -stroke '#6a4a2a' -strokewidth 3 \
    -draw 'ellipse 400,262 60,22 0,360' -draw 'ellipse 400,262 34,12 0,360' -stroke none \
    -fill '#2a3a1a' -draw 'ellipse 120,560 90,26 0,360' -draw 'ellipse 690,80 70,20 0,360' "$s/back.png"

# --- The places: mossy patches.
for k in 1 2 3 4 5 6; do
    png -size 120x46 xc:none -fill '#5a8a34' -draw 'ellipse 60,23 58,21 0,360' -fill '#7aa848' \
        -draw 'ellipse 52,18 36,10 0,360' -fill '#3e6a24' -draw 'ellipse 80,30 20,7 0,360' "$s/_zone$k.png"
done

# --- The mushrooms: a stem with two dots in the colours of the caps it wants
# beside it, a cap of its own colour; and the warm glow behind a happy one.
for k in 1 2 3 4 5 6; do
    self=${starts[$((k - 1))]}
    h=${height[$self]}
    left=$(neighbour "$self" -1) right=$(neighbour "$self" 1)
    spots=()
    [ "$self" = red ] && spots=(-fill white -draw 'circle 28,16 28,12' -draw 'circle 52,12 52,9' -draw 'circle 44,24 44,21')
    png -size "80x$h" xc:none -fill '#efe6cc' -stroke '#8a7a5a' -strokewidth 2 \
        -draw "roundrectangle 28,30 52,$(( h - 2 )) 8,8" -stroke '#4a3a2a' -strokewidth 1 \
        -fill "${cap[$left]}" -draw "circle 35,$(( h - 22 )) 35,$(( h - 28 ))" \
        -fill "${cap[$right]}" -draw "circle 45,$(( h - 12 )) 45,$(( h - 18 ))" \
        -fill "${cap[$self]}" -stroke '#2a1a10' -strokewidth 2 -draw 'path "M 2,36 C 4,6 76,6 78,36 Z"' \
        -stroke none "${spots[@]}" "$s/grib$k.png"
    png -size 140x140 radial-gradient:'#fff2a0c0'-none "$s/svet_grib$k.png"
done

# The foot of mushroom self stands a little below the middle of place k.
foot() { echo $(( py[$1 - 1] + 10 - ${height[$2]} / 2 )); }
{
    echo "back 0 0"
    for k in 1 2 3 4 5 6; do echo "_zone$k $(( px[k - 1] - 60 )) $(( py[k - 1] - 23 ))"; done
    for k in 1 2 3 4 5 6; do
        for self in "${ring[@]}"; do echo "_grib${k}_$self $(( px[k - 1] - 1 )) $(( $(foot "$k" "$self") - 1 )) 2 2"; done
    done
    for k in 1 2 3 4 5 6; do
        self=${starts[$((k - 1))]}
        echo "svet_grib$k $(( px[k - 1] - 70 )) $(( $(foot "$k" "$self") - 80 ))"
        echo "grib$k $(( px[k - 1] - 40 )) $(( $(foot "$k" "$self") - ${height[$self]} / 2 ))"
    done
} > "$s/layers.txt"
pack_view "$s" mushrooms

# --- The light's animator: the sprite fades in ("show") or out ("hide") in half a second.
cat > "$out/effects/showandhide.xml" <<'XML'
<?xml version="1.0"?>
<!-- A picture that fades in and out: the mushroom puzzle's lights. -->
<ANIMATOR>
  <MODEL type="sprite" id="entity"/>
  <MODEL type="f_comm_handle" id="trans" val="0"><HNDLE name="entity.trans"/></MODEL>
  <ANIMATION name="show" active_func="shows">
    <FUNC type="1d" name="shows" handle="trans.h" linear="true"><POINT t="0" val="0"/><POINT t="0.5" val="1"/></FUNC>
  </ANIMATION>
  <ANIMATION name="hide" active_func="hides">
    <FUNC type="1d" name="hides" handle="trans.h" linear="true"><POINT t="0" val="1"/><POINT t="0.5" val="0"/></FUNC>
  </ANIMATION>
</ANIMATOR>
XML

# --- The fragment. The first three places of the list are a place and its
# two neighbours (the arrangement settles the first place's neighbours).
{
    cat <<'XML'
<?xml version="1.0"?>
<!-- The gallery's mushroom puzzle (written by scripts/demo/puzzles/mushrooms.sh). -->
<PUZZLE slot="mushrooms" view="mushrooms">
<MINIGRIBS name="mushrooms" type="child" back="back">
  <LINKS><VIEW name="gallery"/></LINKS>
XML
    puzzle_script
    for k in 1 2 6 3 4 5; do
        echo "  <PLACE id=\"_zone$k\" content=\"$k\" left=\"$(( (k + 4) % 6 + 1 ))\" right=\"$(( k % 6 + 1 ))\"/>"
    done
    for k in 1 2 3 4 5 6; do
        self=${starts[$((k - 1))]}
        echo "  <GRIB id=\"grib$k\" self=\"$self\" left=\"$(neighbour "$self" -1)\" right=\"$(neighbour "$self" 1)\"/>"
    done
    echo '</MINIGRIBS>'
    echo '</PUZZLE>'
} > "$root/scripts/demo/puzzles/mushrooms.xml"
