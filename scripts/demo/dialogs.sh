#!/usr/bin/env bash
# The dialog kit's data: the common button sheet "buttons/" (the dialog button
# "def" and the player label "choose", each with its _down and _move pictures,
# "def" also _gray), the animators of the window faders (picture and backdrop)
# and the panels behind the guide's remarks ("dialogs/text_back/") and the
# puzzle rules ("dialogs/hint_mini_back/"). The menu dialogs' folders come from
# scripts/demo/menus.sh.
# Run by scripts/make-demo-data.sh with root, build, out, work and png set.
set -euo pipefail
sheetpack=$build/tools/sheetpack

# Packs the source folder $work/dialogs/$1 into $out/$1 (its own old files removed first).
pack() {
    rm -rf "${out:?}/$1"/batch.xml "${out:?}/$1"/layers.xml "${out:?}/$1"/*.png
    mkdir -p "$out/$1"
    "$sheetpack" "$work/dialogs/$1" "$out/$1" > /dev/null
}
src() { mkdir -p "$work/dialogs/$1"; echo "$work/dialogs/$1"; }

# A rounded button face of w x h: fill, border, highlight.
button() {  # file w h fill border shine
    local w=$2 h=$3
    png -size "${w}x${h}" xc:none -fill "$4" -stroke "$5" -strokewidth 3 \
        -draw "roundrectangle 2,2 $((w - 3)),$((h - 3)) 14,14" \
        -stroke none -fill "$6" -draw "roundrectangle 12,7 $((w - 13)),16 5,5" "$1"
}

# A small brass key with an arrow: the scene buttons that move a part one step
# ("arrow_up", "arrow_down": the letter lock's wheels).
arrow() {  # file triangle fill border
    png -size 56x40 xc:none -fill "$3" -stroke "$4" -strokewidth 3 -draw 'roundrectangle 2,2 53,37 9,9' \
        -stroke none -fill "$4" -draw "polygon $2" "$1"
}

# --- The common button sheet: regions only, no layers. "def" is the button of
# every dialog; "choose" the label of a player in the player list; the arrows
# of the scene buttons.
d=$(src buttons/)
button "$d/def.png" 160 48 '#3d5c45' '#e8d070' '#5d7c65'
button "$d/def_move.png" 160 48 '#52795c' '#fff0a0' '#7aa084'
button "$d/def_down.png" 160 48 '#2a4030' '#c8b050' '#3d5c45'
button "$d/def_gray.png" 160 48 '#5a5a5a' '#9a9a9a' '#707070'
button "$d/choose.png" 300 56 '#34503d' '#a89a58' '#44604d'
button "$d/choose_move.png" 300 56 '#46684f' '#e8d070' '#5d7c65'
button "$d/choose_down.png" 300 56 '#5d7c3a' '#fff0a0' '#7aa05a'
for dir in up down; do
    [ $dir = up ] && tip='28,9 41,29 15,29' || tip='15,11 41,11 28,31'
    arrow "$d/arrow_$dir.png" "$tip" '#8a6a30' '#3a2410'
    arrow "$d/arrow_${dir}_move.png" "$tip" '#b08a48' '#4a3018'
    arrow "$d/arrow_${dir}_down.png" "$tip" '#6a5020' '#e8d070'
done
printf 'def\ndef_move\ndef_down\ndef_gray\nchoose\nchoose_move\nchoose_down\n' > "$d/layers.txt"
printf 'arrow_%s\n' up up_move up_down down down_move down_down >> "$d/layers.txt"
pack buttons/

# --- The guide's remark panel: a dark strip above the HUD bar, under the
# remark's white text (the style "questtalk"). It stays while a close-up is
# open, so it lies between the hall's chest (down to y 559) and the foot of a
# close-up of 800 x 600, whose view ends at y 621 (its frame and ok tab below).
d=$(src dialogs/text_back/)
png -size 640x60 xc:none -fill '#2c3e30e0' -stroke '#e8d070' -strokewidth 3 -draw 'roundrectangle 2,2 637,57 18,18' \
    "$d/back.png"
printf 'back 320 560\n_$text 344 562 592 56\n' > "$d/layers.txt"
pack dialogs/text_back/

# --- The puzzle rules panel across the HUD content area, its top edge just
# below the ok tab that a close-up's frame hangs over the HUD bar (down to y 667).
d=$(src dialogs/hint_mini_back/)
png -size 900x96 xc:none -fill '#2c4a3a' -stroke '#e8d070' -strokewidth 3 -draw 'roundrectangle 2,2 897,93 20,20' \
    "$d/back.png"
printf 'back 190 668\n_$text 214 676 852 80\n' > "$d/layers.txt"
pack dialogs/hint_mini_back/

# A 1d function of handle going linearly from a to b over t seconds.
func() {  # name handle a b t
    echo "    <FUNC type=\"1d\" name=\"$1\" handle=\"$2\" linear=\"true\"><POINT t=\"0\" val=\"$3\"/><POINT t=\"$5\" val=\"$4\"/></FUNC>"
}

# An animation whose one function, of the same name, moves the group "trans".
fade() {  # name from to seconds
    printf '  <ANIMATION name="%s" active_func="%s">\n%s\n  </ANIMATION>\n' "$1" "$1" "$(func "$1" trans.h "$2" "$3" "$4")"
}
panel_animator() {  # folder animations
    local folder=$1
    shift
    { echo '<?xml version="1.0"?>'; echo '<ANIMATOR>'; printf '%s' "$*"; echo '</ANIMATOR>'; } > "$out/$folder/animator.xml"
}
# The remark panel: "init" hides it; "show" fades it in, holds it long enough
# to read and fades it out again, so that a remark does not stay over what
# opens later (a remark said meanwhile takes its place at once); "hide" fades
# it out (the panel rewrites its keys to fade from where it stands).
remark_show='  <ANIMATION name="show" active_func="show">
    <FUNC type="1d" name="show" handle="trans.h" linear="true"><POINT t="0" val="0"/><POINT t="0.35" val="1"/><POINT t="6.35" val="1"/><POINT t="6.7" val="0"/></FUNC>
  </ANIMATION>'
panel_animator dialogs/text_back "$(fade init 0 0 0.05)
$remark_show
$(fade hide 1 0 0.35)
"
panel_animator dialogs/hint_mini_back "$(fade show 0 1 0.5)
$(fade hide 1 0 0.5)
"

# --- Fader animators. The picture "window" grows in from a smaller size while
# it fades in, and back out; the backdrop darkens the screen under it.
mkdir -p "$out/effects"
png -size 16x16 xc:black "$out/effects/fade_black.png"
window_animator() {  # file model-type start-scale seconds
    cat > "$out/effects/$1" <<XML
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="$2" id="window" x="640" y="384" trans="0"/>
  <ANIMATION name="show" active_func="show">
$(func show window.trans 0 1 "$4")
$(func show_scale window.scale "$3" 1 "$4")
  </ANIMATION>
  <ANIMATION name="hide" active_func="hide">
$(func hide window.trans 1 0 "$4")
$(func hide_scale window.scale 1 "$3" "$4")
  </ANIMATION>
</ANIMATOR>
XML
}
window_animator window_menu.xml sprite 0.85 0.25
window_animator mini_view.xml sprite 0.5 0.35
window_animator window.xml back_sprite 0.9 0.3
backdrop_animator() {  # file darkness seconds
    cat > "$out/effects/$1" <<XML
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="shade" texture="effects/fade_black.png" x="640" y="384" scale="80" trans="0"/>
  <ANIMATION name="show" active_func="show">
$(func show shade.trans 0 "$2" "$3")
  </ANIMATION>
  <ANIMATION name="hide" active_func="hide">
$(func hide shade.trans "$2" 0 "$3")
  </ANIMATION>
</ANIMATOR>
XML
}
backdrop_animator fade_menu.xml 0.55 0.25
backdrop_animator fade.xml 0.4 0.3
