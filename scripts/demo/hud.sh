#!/usr/bin/env bash
# The HUD bar of the game scene: the folder "dialogs/panel/" (the wing with
# the buttons right of the inventory strip, the journal book on the left, the
# hint flask on the right with its liquid, its glow and the small puzzle flask,
# the light over the arrow in the middle, the button faces and their captions)
# and its animator "effects/panel.xml" (the fade-in, the flask's emptying and
# refilling with the sparkle burst when it is full, the book's glow).
# Layers are laid out on the canvas at the bar's place: the game moves the
# whole bar so that the middle of its layers lands at (strip centre, 663).
# Run by scripts/make-demo-data.sh with root, build, out, work and png set.
set -euo pipefail
sheetpack=$build/tools/sheetpack
d=$work/hud/dialogs/panel
mkdir -p "$d" "$out/dialogs/panel" "$out/effects"

# The wing behind the buttons, right of the inventory strip (the strip's
# middle stays open: presses there reach the view).
png -size 200x150 xc:none -fill '#3b2a1a' -stroke '#e8d070' -strokewidth 4 -draw 'roundrectangle 2,2 197,147 24,24' \
    "$d/panel.png"
# The light over the arrow: a soft gold bar.
png -size 240x24 xc:none -fill '#fff0a0a0' -draw 'roundrectangle 0,0 239,23 12,12' -blur 0x3 "$d/light.png"
# The journal book and its glow.
png -size 110x90 xc:none -fill '#6a3a20' -stroke '#e8d070' -strokewidth 3 -draw 'roundrectangle 4,6 105,85 8,8' \
    -stroke '#f4ecd8' -draw 'line 55,10 55,82' "$d/book.png"
png -size 110x90 xc:none -fill '#8a5a30' -stroke '#fff0a0' -strokewidth 3 -draw 'roundrectangle 4,6 105,85 8,8' \
    -stroke '#f4ecd8' -draw 'line 55,10 55,82' "$d/book_move.png"
png -size 110x90 xc:none -fill '#4a2a10' -stroke '#c8b050' -strokewidth 3 -draw 'roundrectangle 4,6 105,85 8,8' \
    -stroke '#f4ecd8' -draw 'line 55,10 55,82' "$d/book_down.png"
png -size 110x96 xc:none -fill '#fff0a0' -draw 'roundrectangle 4,4 105,91 14,14' -blur 0x5 "$d/book_open.png"
# The flask: glass, the liquid (a bar that rises), the glow when full, the small flask.
png -size 110x180 xc:none -fill '#bfe3f040' -stroke '#f4ecd8' -strokewidth 4 \
    -draw 'rectangle 40,4 70,60' -draw 'circle 55,118 55,62' "$d/retort.png"
png -size 110x180 xc:none -fill '#fff0a060' -draw 'circle 55,118 55,56' -blur 0x6 "$d/retort_nice.png"
png -size 66x100 xc:none -fill '#7ac86a' -draw 'ellipse 33,50 33,50 0,360' "$d/!!retort_fill.png"
png -size 80x100 xc:none -fill '#bfe3f040' -stroke '#f4ecd8' -strokewidth 3 \
    -draw 'rectangle 32,4 48,40' -draw 'circle 40,68 40,38' "$d/retort_mini.png"
png -size 50x55 xc:none -fill '#c87ac8' -draw 'ellipse 25,27 25,27 0,360' "$d/!!retort_mini_fill.png"
# The button faces of the command buttons come from "buttons/" ("def"); the
# layers "_menu" and "_hint" only give their places.
png -size 160x48 xc:none -fill '#3d5c45' -draw 'roundrectangle 2,2 157,45 14,14' "$d/_menu.png"
cp "$d/_menu.png" "$d/_hint.png"
# Layer order is drawing order; "!!" names rise from the bottom.
cat > "$d/layers.txt" <<'TXT'
panel 940 610
light 520 655
book 20 630
book_move
book_down
book_open 20 627
_menu 960 692
_hint 960 626
!!retort_mini_fill 1180 690
retort_mini 1165 655
!!retort_fill 1172 640
retort 1150 575
retort_nice 1150 575
_$menu 972 698 136 36
_$hint 972 632 136 36
_$book 20 722 110 28
TXT
rm -rf "${out:?}/dialogs/panel"/batch.xml "${out:?}/dialogs/panel"/layers.xml "${out:?}/dialogs/panel"/*.png
"$sheetpack" "$d" "$out/dialogs/panel" > /dev/null

# A 1d function of a handle from a to b over t seconds.
func() {  # name handle a b t
    echo "    <FUNC type=\"1d\" name=\"$1\" handle=\"$2\" linear=\"true\"><POINT t=\"0\" val=\"$3\"/><POINT t=\"$5\" val=\"$4\"/></FUNC>"
}
# The refill: "fill" raises the liquid over the refill time (the game sets the
# second key); event "1" (full, at that time) lights the glow and bursts
# sparkles, event "2" half a second later stops them.
refill() {  # animation flask
    cat <<XML
  <ANIMATION name="$1" active_func="fill">
$(func fill "!!$2_fill.degree" 0 1 120)
$(func fill_trans "!!$2_fill_trans.mult" 1 1 0.01)
    <EVENT id="1" t="120"><SET_VALUE handler="retort_nice_trans.mult" value="1"/><SET_VALUE handler="hint_stars.emission" value="40"/></EVENT>
    <EVENT id="2" t="120.5"><SET_VALUE handler="hint_stars.emission" value="0"/></EVENT>
  </ANIMATION>
XML
}
# The emptying: the liquid sinks and fades, then the refill starts.
empty() {  # animation flask refill-animation
    cat <<XML
  <ANIMATION name="$1" active_func="empty">
$(func empty "!!$2_fill.degree" 1 0 0.6)
$(func empty_trans "!!$2_fill_trans.mult" 1 0.4 0.6)
    <EVENT id="off" t="0"><SET_VALUE handler="retort_nice_trans.mult" value="0"/></EVENT>
    <EVENT id="next" t="0.6"><SET_ANIMATION anim="$3"/></EVENT>
  </ANIMATION>
XML
}
cat > "$out/effects/panel.xml" <<XML
<?xml version="1.0"?>
<!-- The HUD bar's animations over the models of dialogs/panel/. -->
<ANIMATOR>
  <MODEL type="part_system" id="hint_stars">
    <EMITTER type="simple" count="40" delay="0" instant_emit="false">
      <SOURCE type="rect" left="-20" top="-30" right="20" bottom="10"/>
      <CREATOR>
        <LIFETIME val="0.8" dif="0.3"/>
        <VEL x="0" xd="40" y="-60" yd="30"/>
        <SCALE val="1" dif="0.4"><VAL t="0" val="0.4"/><VAL t="0.3" val="1.1"/><VAL t="1" val="0.1"/></SCALE>
        <COLOR><VAL t="0" a="0" r="255" g="250" b="200"/><VAL t="0.3" a="255" r="255" g="240" b="170"/>
               <VAL t="1" a="0" r="255" g="220" b="120"/></COLOR>
      </CREATOR>
    </EMITTER>
    <PARTICLE geometry="sprite" texture="particles/spark" render="add"/>
  </MODEL>
  <MODEL type="f_comm_handle" id="emission" def_val="0"><HNDLE name="book_open_trans.mult"/></MODEL>
  <ANIMATION name="light_show" active_func="panel">
$(func panel panel_trans.mult 0 1 0.5)
$(func light light_trans.mult 0 0.8 0.5)
    <EVENT id="calm" t="0"><SET_VALUE handler="hint_stars.emission" value="0"/></EVENT>
  </ANIMATION>
$(refill retort_fill retort)
$(refill retort_mini_show retort_mini)
$(empty retort_hide retort retort_fill)
$(empty retort_mini_hide retort_mini retort_mini_show)
  <ANIMATION name="diary_show" active_func="glow">
$(func glow emission.h 0 1 0.5)
  </ANIMATION>
  <ANIMATION name="diary_hide" active_func="glow">
$(func glow emission.h 1 0 0.3)
  </ANIMATION>
</ANIMATOR>
XML
