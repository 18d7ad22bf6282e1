#!/usr/bin/env bash
# The title flow's data: the splash pictures "logo/1.png" and "logo/2.png" with
# their animator "effects/logo.xml", the main menu "dialogs/mainmenu/" (a
# backdrop in two halves, the greeting and player texts over the player area,
# and the play, options and exit buttons with their pictures), and the folders
# of the menu dialogs: player list, name entry, confirmation, information,
# in-game menu, game mode, options and credits. Dialog buttons take the common
# picture "def" of "buttons/" (scripts/demo/dialogs.sh); the layers are placed
# on the 1280 x 768 canvas, each dialog centred.
# Run by scripts/make-demo-data.sh with root, build, out, work and png set.
set -euo pipefail
sheetpack=$build/tools/sheetpack

# Packs the source folder $work/menus/$1 into $out/$1 (its own old files removed first).
pack() {
    rm -rf "${out:?}/$1"/batch.xml "${out:?}/$1"/layers.xml "${out:?}/$1"/*.png
    mkdir -p "$out/$1"
    "$sheetpack" "$work/menus/$1" "$out/$1" > /dev/null
}
src() { mkdir -p "$work/menus/$1"; echo "$work/menus/$1"; }

# A framed dialog panel of w x h.
panel() {  # file w h
    local w=$2 h=$3
    png -size "${w}x${h}" xc:none -fill '#2c4a3a' -stroke '#e8d070' -strokewidth 4 \
        -draw "roundrectangle 3,3 $((w - 4)),$((h - 4)) 22,22" -fill none -stroke '#f4ecd8' -strokewidth 1 \
        -draw "roundrectangle 12,12 $((w - 13)),$((h - 13)) 16,16" "$1"
}

# A dialog folder: the panel "back" of w x h centred on the canvas, then the
# layers given on standard input ("name x y w h", boxes without pictures).
dialog() {  # folder w h
    local d
    d=$(src "$1")
    panel "$d/back.png" "$2" "$3"
    { echo "back $(((1280 - $2) / 2)) $(((768 - $3) / 2))"; cat; } > "$d/layers.txt"
    pack "$1"
}

# --- Splash pictures, each played through "go" of effects/logo.xml over black.
mkdir -p "$out/logo" "$out/effects"
png -size 480x200 xc:none -fill '#2c4a3a' -stroke '#e8d070' -strokewidth 4 -draw 'roundrectangle 4,4 475,195 24,24' \
    -fill '#e8d070' -stroke none -draw 'circle 100,100 100,40' -fill '#2c4a3a' -draw 'circle 120,85 120,45' \
    -fill '#f4ecd8' -draw 'rectangle 180,70 440,84' -draw 'rectangle 180,100 400,114' -draw 'rectangle 180,130 420,144' \
    "$out/logo/1.png"
png -size 360x360 xc:none -fill '#3a2c4a' -stroke '#d0a8e8' -strokewidth 4 -draw 'circle 180,180 180,8' \
    -fill '#d0a8e8' -stroke none -draw 'polygon 180,60 214,150 310,150 232,206 262,300 180,242 98,300 128,206 50,150 146,150' \
    "$out/logo/2.png"
rm -f "$out/effects/logo.png"
cat > "$out/effects/logo.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="back" texture="effects/fade_black.png" x="640" y="384" scale="80"/>
  <MODEL type="sprite" id="logo" x="640" y="384" trans="0"/>
  <ANIMATION name="go" active_func="fade">
    <FUNC type="1d" name="fade" handle="logo.trans" linear="true">
      <POINT t="0" val="0"/>
      <POINT t="0.6" val="1"/>
      <POINT t="1.8" val="1"/>
      <POINT t="2.4" val="0"/>
    </FUNC>
  </ANIMATION>
</ANIMATOR>
XML

# --- The main menu: a night backdrop in two 640 x 768 halves (a sheet holds at
# most 1024 columns), the greeting over the player area, three buttons.
d=$(src dialogs/mainmenu/)
sky='gradient:#0e1a2e-#2c4a3a'
png -size 1280x768 "$sky" -fill '#e8d070' -draw 'circle 1040,140 1040,84' -fill '#0e1a2e' -draw 'circle 1064,124 1064,80' \
    -fill '#1c3024' -draw 'polygon 0,768 0,600 180,540 360,610 560,520 760,600 960,530 1140,590 1280,560 1280,768' \
    -fill '#f4ecd8' -draw 'circle 120,90 122,90' -draw 'circle 300,60 302,60' -draw 'circle 820,110 822,110' \
    -draw 'circle 660,40 662,40' -draw 'circle 940,260 942,260' -draw 'circle 220,250 222,250' \
    -fill '#2c4a3a' -stroke '#e8d070' -strokewidth 3 -draw 'roundrectangle 420,100 860,236 20,20' \
    -draw 'roundrectangle 470,280 810,580 26,26' "$work/mainmenu.png"
png "$work/mainmenu.png" -crop 640x768+0+0 +repage "$d/back_left.png"
png "$work/mainmenu.png" -crop 640x768+640+0 +repage "$d/back_right.png"
menu_button() {  # name w h
    png -size "$2x$3" xc:none -fill "$4" -stroke "$5" -strokewidth 3 -draw "roundrectangle 2,2 $(($2 - 3)),$(($3 - 3)) 18,18" \
        "$d/$1.png"
}
menu_button play 260 70 '#3d5c45' '#e8d070'
menu_button play_move 260 70 '#52795c' '#fff0a0'
menu_button play_down 260 70 '#2a4030' '#c8b050'
menu_button mmenu 220 56 '#34503d' '#a89a58'
menu_button mmenu_move 220 56 '#46684f' '#e8d070'
menu_button mmenu_down 220 56 '#2a4030' '#c8b050'
cat > "$d/layers.txt" <<'TXT'
back_left 0 0
back_right 640 0
_$welcome 440 114 400 44
_$player 440 160 400 56
_chooseplayer 440 110 400 116
_play 510 300 260 70
_options 530 404 220 56
_exit 530 484 220 56
play
play_move
play_down
mmenu
mmenu_move
mmenu_down
TXT
pack dialogs/mainmenu/

# --- The player list: up to five labels stacking down from "_player".
dialog dialogs/change_player/ 600 620 <<'TXT'
_$caption 380 94 520 60
_player 490 166 300 56
_new 380 508 160 48
_edit 560 508 160 48
_delete 740 508 160 48
_ok 560 580 160 48
TXT

# --- The name entry: a field under the caption, "ok" and cancel.
d=$(src dialogs/entername/)
png -size 400x56 xc:none -fill '#1c3024' -stroke '#a89a58' -strokewidth 2 -draw 'roundrectangle 1,1 398,54 10,10' \
    "$d/field.png"
dialog dialogs/entername/ 560 300 <<'TXT'
_$caption 400 254 480 60
field 440 326
_$text 450 330 380 48
_ok 420 444 160 48
_cancel 700 444 160 48
TXT

# --- Confirmation and information.
dialog dialogs/confirm/ 520 260 <<'TXT'
_$caption 420 284 440 110
_yes 420 414 160 48
_no 700 414 160 48
TXT
dialog dialogs/info/ 520 240 <<'TXT'
_$caption 420 290 440 110
_ok 560 420 160 48
TXT

# --- The in-game menu: four buttons in a column.
dialog dialogs/menu_quest/ 420 440 <<'TXT'
_$caption 470 184 340 60
_resume 560 260 160 48
_options 560 324 160 48
_mainmenu 560 388 160 48
_exit 560 452 160 48
TXT

# --- The game mode: two choices over their boxes, "ok" and cancel.
d=$(src dialogs/mode/)
png -size 400x44 xc:none -fill '#ffffff10' -stroke '#a89a58' -strokewidth 1 -draw 'roundrectangle 1,1 398,42 10,10' \
    "$d/mode.png"
png -size 400x44 xc:none -fill '#ffffff30' -stroke '#e8d070' -strokewidth 2 -draw 'roundrectangle 1,1 398,42 10,10' \
    "$d/mode_move.png"
png -size 400x44 xc:none -fill '#e8d07040' -stroke '#fff0a0' -strokewidth 2 -draw 'roundrectangle 1,1 398,42 10,10' \
    "$d/mode_down.png"
dialog dialogs/mode/ 560 360 <<'TXT'
_$caption 400 224 480 60
_check1 432 300 32 32
_$check1_text1 476 304 340 40
_check2 432 350 32 32
_$check2_text1 476 354 340 40
_expert 420 294 400 44
_relax 420 344 400 44
_ok 420 484 160 48
_cancel 700 484 160 48
TXT

# --- Options: the caption, the volume and music sliders centred on "_slider1"
# and "_slider2", the full-screen box on "_check1" (30 up), the mute, black-bars
# and hardware-cursor boxes on "_check2" (45 up, 10 up, 30 down), "ok" and the
# credits button. Credits: the text area over the "ok" button.
dialog dialogs/options/ 560 480 <<'TXT'
_$caption 400 160 480 50
_slider1 460 270 360 20
_slider2 460 345 360 20
_check1 420 450 28 28
_check2 640 465 28 28
_ok 440 556 160 48
_cancel 680 556 160 48
TXT
dialog dialogs/credits/ 560 420 <<'TXT'
_area 400 200 480 300
_ok 560 520 160 48
TXT
