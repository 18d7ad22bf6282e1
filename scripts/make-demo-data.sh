#!/usr/bin/env bash
# Regenerates our demo data set under data/assets (everything but the fonts,
# which tools/fontbake makes): cursor pictures and animators, the window icon,
# the sixteen preloaded picture folders (packed by our sheetpack tool), the
# string table and the menu music; then each topic's scripts/demo/<topic>.sh.
# Usage: scripts/make-demo-data.sh [BUILD_DIR]   (BUILD_DIR holds tools/sheetpack, and
# tools/scenerun for the gallery's frames, scripts/demo/gallery.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/test}
sheetpack=$build/tools/sheetpack
[ -x "$sheetpack" ] || { echo "make-demo-data: build tools/sheetpack first ($sheetpack)" >&2; exit 1; }
out=$root/data/assets
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Pictures without time stamps or other changing chunks, so a rerun gives the same bytes.
png() { convert "${@:1:$#-1}" -depth 8 -strip -define png:exclude-chunks=date,time "${@: -1}"; }

# --- System cursors and the window icon: 32 x 32, hot spot at the top-left.
mkdir -p "$out/cursors/system" "$out/cursors/pictures"
arrow='path "M 1,1 L 1,24 L 7,18 L 12,29 L 16,27 L 11,17 L 19,17 Z"'
png -size 32x32 xc:none -fill '#f4ecd8' -stroke '#3b2a1a' -strokewidth 2 -draw "$arrow" "$out/cursors/system/app.png"
png -size 32x32 xc:none -fill none -stroke '#3b2a1a' -strokewidth 3 -draw 'circle 12,12 12,3' \
    -draw 'line 18,18 29,29' -fill '#bfe3f0' -stroke none -draw 'circle 12,12 12,5' "$out/cursors/system/lupa.png"
png -size 32x32 xc:none -fill '#f0c8a0' -stroke '#5a3a20' -strokewidth 2 \
    -draw 'roundrectangle 6,10 24,30 4,4' -draw 'rectangle 6,2 10,14' "$out/cursors/system/hand.png"
png -size 32x32 xc:none -fill '#e8d070' -stroke '#6a5010' -strokewidth 2 \
    -draw 'polygon 16,1 20,11 31,12 22,19 25,30 16,24 7,30 10,19 1,12 12,11' "$out/cursors/system/six.png"
png -size 32x32 xc:none -fill '#f4ecd8' -stroke '#3b2a1a' -strokewidth 2 \
    -draw 'polygon 2,16 14,4 14,11 30,11 30,21 14,21 14,28' "$out/cursors/system/away.png"
png -size 32x32 xc:none -fill '#f4ecd8' -stroke '#3b2a1a' -strokewidth 2 \
    -draw 'polygon 16,30 4,18 11,18 11,2 21,2 21,18 28,18' "$out/cursors/system/away_down.png"
png -size 32x32 xc:'#2c4a3a' -fill '#e8d070' -draw 'circle 16,16 16,5' -fill '#2c4a3a' -draw 'circle 20,13 20,6' \
    "$out/cursors/system/icon.png"

# --- Software cursors: one animator per mode with the sprite "cursor";
# "apply" also has the sprite "item" for the held item's picture.
for name in default lupa six hand away away_down; do
    src=$out/cursors/system/$name.png
    [ "$name" = default ] && src=$out/cursors/system/app.png
    cp "$src" "$out/cursors/pictures/$name.png"
done
cp "$out/cursors/system/hand.png" "$out/cursors/pictures/apply.png"
cursor_xml() {  # name picture [extra models]
    cat > "$out/cursors/$1.xml" <<XML
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="vector" id="pos.h" x="0" y="0"/>
  $3
  <MODEL type="sprite" id="cursor" texture="cursors/pictures/$2.png" cent_x="0" cent_y="0"/>
  <ANIMATION name="default"/>
  <ANIMATION name="click"/>
</ANIMATOR>
XML
}
for name in default lupa six hand away; do cursor_xml "$name" "$name" ""; done
cursor_xml arrow_down away_down ""
# The held item rides with the pointer: "pos" (written through "pos.h") moves both sprites.
cat > "$out/cursors/apply.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="item"/>
  <MODEL type="sprite" id="cursor" texture="cursors/pictures/apply.png" cent_x="0" cent_y="0"/>
  <MODEL type="v2_comm_handle" id="pos"><HNDLE name="item.pos"/><HNDLE name="cursor.pos"/></MODEL>
  <ANIMATION name="default"/>
  <ANIMATION name="click"/>
</ANIMATOR>
XML

# --- The sixteen preloaded folders: one small framed panel each, packed by sheetpack.
folders="buttons diary diary/back dialogs/panel dialogs/punishment dialogs/text_back dialogs/video_back
quests/quest_start/icons sky view_back view_back/mini view_back/mini_450_500 view_back/mini_500_600
view_back/mini_510_375 view_back/mini_1024_548 view_back/mini_600_510"
hue=0
for folder in $folders; do
    src=$work/src/$folder
    mkdir -p "$src"
    hue=$(( (hue + 23) % 100 ))
    # Made with their real layers by scripts/demo/dialogs.sh, scripts/demo/settings.sh, scripts/demo/scenery.sh
    # scripts/demo/cutscenes.sh and scripts/demo/hud.sh.
    case $folder in buttons|dialogs/text_back|diary|diary/back|dialogs/punishment|sky|dialogs/video_back|view_back*|dialogs/panel) continue ;; esac
    png -size 64x48 "xc:hsl($hue%,35%,45%)" -fill none -stroke '#f4ecd8' -strokewidth 2 \
        -draw 'roundrectangle 3,3 60,44 6,6' "$src/panel.png"
    echo "panel 0 0" > "$src/layers.txt"
    rm -rf "${out:?}/$folder"/batch.xml "${out:?}/$folder"/layers.xml "${out:?}/$folder"/*.png
    mkdir -p "$out/$folder"
    "$sheetpack" "$src" "$out/$folder" > /dev/null
done

# --- Default pictures of the scenery butterflies and dragonflies, drawn by tools/insectpics.
insectpics=$build/tools/insectpics
[ -x "$insectpics" ] || { echo "make-demo-data: build tools/insectpics first ($insectpics)" >&2; exit 1; }
"$insectpics" "$out"

# --- Strings: the spreadsheet rows the string table reads, gathered from
# scripts/demo/strings/*.tsv (key, a tab, the text; one row a line).
python3 "$root/scripts/make-strings.py" "$root/scripts/demo/strings" "$out/strings.xml"

# --- Music: two short quiet chords, encoded with oggenc.
mkdir -p "$out/music"
python3 - "$work" <<'PY'
import math, struct, sys, wave
for name, notes in (("menu_theme", (220.0, 277.2, 329.6)), ("menu_back", (196.0, 246.9, 293.7))):
    rate, seconds = 22050, 2.0
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
        frames = bytearray()
        for i in range(int(rate * seconds)):
            t = i / rate
            env = min(1.0, t * 4) * min(1.0, (seconds - t) * 4)
            v = sum(math.sin(2 * math.pi * f * t) for f in notes) / len(notes)
            frames += struct.pack("<h", int(9000 * env * v))
        w.writeframes(bytes(frames))
PY
for name in menu_theme menu_back; do
    oggenc -Q -q 0 --serial 1 -o "$out/music/$name.ogg" "$work/$name.wav"
done
cat > "$out/music/main.xml" <<'XML'
<?xml version="1.0"?>
<PLAYLIST type="music" name="menu">
  <SOUND name="music/menu_theme.ogg"/>
</PLAYLIST>
<PLAYLIST type="back" name="menu">
  <SOUND name="music/menu_back.ogg"/>
</PLAYLIST>
XML
# --- Each topic's own generator, scripts/demo/<topic>.sh, run in name order with
# the variables and the png helper above.
export root build out work
export -f png
for part in "$root"/scripts/demo/*.sh; do
    [ -e "$part" ] && bash "$part"
done

echo "make-demo-data: data/assets written ($(du -sh "$out" | cut -f1))"
