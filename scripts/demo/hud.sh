#!/usr/bin/env bash
# The HUD bar of the game scene: the folder "dialogs/panel/" (the journal
# book over the menu button on a plate at the left end, the hint flask over
# the hint button at the right end, the flask's liquid, its glow and the small
# puzzle flask, the light over the arrow in the middle, the bar's own smaller
# button faces and the captions, and the panels' picture "back") and its
# animator "effects/panel.xml" (the fade-in, the flask's emptying and
# refilling with the sparkle burst when it is full, the book's glow).
# Layers are laid out on the canvas at the bar's place: the game moves the
# whole bar so that the middle of its layers lands at (strip centre, 663).
# Every picture of the bar lies at y 640 or below: a press above that line
# beside an open close-up closes the close-up instead of reaching the bar.
# The middle stays open for the panels under the bar (the inventory strip at
# x 203 to 1077, the hidden-object panel's task area and its tool place at
# x 928 to 1002, y 663 to 750); the two ends keep clear of the tool place
# also when a narrower screen moves them 128 units inwards.
# Run by scripts/make-demo-data.sh with root, build, out, work and png set.
set -euo pipefail
sheetpack=$build/tools/sheetpack
d=$work/hud/dialogs/panel
mkdir -p "$d" "$out/dialogs/panel" "$out/effects"

# The plate behind the journal and the menu button at the left end.
png -size 144x126 xc:none -fill '#3b2a1a' -stroke '#e8d070' -strokewidth 4 -draw 'roundrectangle 2,2 141,123 18,18' \
    "$d/panel.png"
# The light over the arrow: a soft gold bar.
png -size 240x22 xc:none -fill '#fff0a0a0' -draw 'roundrectangle 0,0 239,21 11,11' -blur 0x3 "$d/light.png"
# The journal book and its glow. The button's caption ("_$book") lies on the
# dark title label at the foot of the cover, below the spine's end.
book() {  # file fill border label
    png -size 110x74 xc:none -fill "$2" -stroke "$3" -strokewidth 3 -draw 'roundrectangle 4,5 105,69 8,8' \
        -stroke '#f4ecd8' -draw 'line 55,9 55,39' \
        -fill "$4" -stroke "$3" -strokewidth 1 -draw 'roundrectangle 9,42 100,68 5,5' "$1"
}
book "$d/book.png" '#6a3a20' '#e8d070' '#2a1a0e'
book "$d/book_move.png" '#8a5a30' '#fff0a0' '#3a2612'
book "$d/book_down.png" '#4a2a10' '#c8b050' '#1e1208'
png -size 118x82 xc:none -fill '#fff0a090' -draw 'roundrectangle 4,4 113,77 14,14' -blur 0x5 "$d/book_open.png"
# The flask at the right end, over the hint button: glass, the liquid (a
# bar that rises), the glow when full, the small flask.
png -size 100x84 xc:none -fill '#bfe3f040' -stroke '#f4ecd8' -strokewidth 4 \
    -draw 'rectangle 42,3 58,30' -draw 'circle 50,55 50,28' "$d/retort.png"
png -size 100x84 xc:none -fill '#fff0a060' -draw 'circle 50,55 50,24' -blur 0x6 "$d/retort_nice.png"
png -size 46x46 xc:none -fill '#7ac86a' -draw 'ellipse 23,23 23,23 0,360' "$d/!!retort_fill.png"
png -size 70x80 xc:none -fill '#bfe3f040' -stroke '#f4ecd8' -strokewidth 3 \
    -draw 'rectangle 29,3 41,30' -draw 'circle 35,54 35,31' "$d/retort_mini.png"
png -size 38x38 xc:none -fill '#c87ac8' -draw 'ellipse 19,19 19,19 0,360' "$d/!!retort_mini_fill.png"
# The picture "back" that the inventory panel and the hidden-object panel
# share (they take their size from it and draw it): a board with a darker
# plate under the inventory strip (inset 75 units, 45 to 110 from the top),
# wide enough for the hidden-object panel's tool place at x 800 to 874. A
# region only, without a layer: the bar makes a model of every layer and
# would draw the board over the panels. The board's top edge lies 30 units
# into the picture, below the ok tab that a close-up's frame hangs over the
# bar's top (down to y 667), so that the tab stays whole while the bar shows.
png -size 1024x130 xc:none -fill '#3a2a1a' -stroke '#c8a050' -strokewidth 4 \
    -draw 'roundrectangle 3,30 1020,140 24,24' -fill '#241a10' -stroke '#6a5030' -strokewidth 2 \
    -draw 'roundrectangle 66,38 957,116 10,10' "$d/back.png"
# The bar's button faces, "def" as the scene names them, smaller than the
# dialogs' ones of "buttons/" so that a button fits beside the panels; the
# layers "_menu" and "_hint" only give their places.
face() {  # file fill border shine
    png -size 120x40 xc:none -fill "$2" -stroke "$3" -strokewidth 3 -draw 'roundrectangle 2,2 117,37 12,12' \
        -stroke none -fill "$4" -draw 'roundrectangle 10,6 109,13 4,4' "$1"
}
face "$d/def.png" '#3d5c45' '#e8d070' '#5d7c65'
face "$d/def_move.png" '#52795c' '#fff0a0' '#7aa084'
face "$d/def_down.png" '#2a4030' '#c8b050' '#3d5c45'
face "$d/def_gray.png" '#5a5a5a' '#9a9a9a' '#707070'
cp "$d/def.png" "$d/_menu.png"
cp "$d/def.png" "$d/_hint.png"
# Layer order is drawing order; "!!" names rise from the bottom. The bar's
# frame, the marker "#bar" put first after packing, spans x 0 to 1280 and
# y 558 to 768: centred on (640, 663), where the game puts the bar, so every
# layer lands where it is placed here.
cat > "$d/layers.txt" <<'TXT'
panel 4 641
light 520 641
book 21 647
book_move
book_down
back
def
def_move
def_down
def_gray
book_open 17 643
_menu 16 724
_hint 1148 724
!!retort_mini_fill 1189 677
retort_mini 1173 642
!!retort_fill 1185 672
retort 1158 640
retort_nice 1158 640
_$menu 20 726 112 36
_$hint 1152 726 112 36
_$book 21 689 110 32
TXT
rm -rf "${out:?}/dialogs/panel"/batch.xml "${out:?}/dialogs/panel"/layers.xml "${out:?}/dialogs/panel"/*.png
"$sheetpack" "$d" "$out/dialogs/panel" > /dev/null
# A marker layer is no picture: its name starts with '#', a comment in layers.txt.
sed -i '1i <LAYER tex="#bar" x="0" y="558" w="1280" h="210"/>' "$out/dialogs/panel/layers.xml"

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
