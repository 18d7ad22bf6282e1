#!/usr/bin/env bash
# The demo quest's puzzle gallery: a room behind the arch of the hall whose
# wall holds a framed place for each of the game's twenty-eight puzzles. A
# frame whose puzzle is built opens it as the design opens it (a close-up in
# its popup, or a location); a frame whose puzzle is not built yet stays behind
# a curtain and says so when clicked; a solved puzzle's frame wears a rosette.
# The gallery is not needed to reach the demo's end.
#
# Adding a puzzle <slot> (the slot names are listed below; the scenario and
# the files are named after the slot):
#   1. minigames/<ViewClass>.cpp: the puzzle's view and its creation function
#      (MiniGames.h declares it and the view factory's table lists it).
#   2. scripts/demo/puzzles/<slot>.sh: its generator. It writes the view's
#      picture folder(s) under data/assets/quests/quest_start/<view>/ (and any
#      sounds or effects it needs) with the variables root, build, out, work
#      and the png helper of scripts/make-demo-data.sh, and pack_view below.
#   3. scripts/demo/puzzles/<slot>.xml: its fragment, one element
#      <PUZZLE slot="<slot>" view="<view>"> holding the puzzle's view
#      definition(s), as they go into the quest file. Every view in it is
#      linked from the gallery (a close-up is loaded with the gallery); the
#      frame opens the view named by "view" and shows a small copy of that
#      view as a new player first sees it open. Its script starts the puzzle in
#      OnOpen (InitMiniGame unless "is_done") and its OnReady calls
#      RunGlobalView('gallery', 'ShowSolved') for the frame's rosette.
#   4. scripts/demo/strings/puzzle_<slot>.tsv: its strings, among them the rules
#      text "<view>hint" that the hint panel shows.
#   5. tests/scenarios/puzzle_<slot>.run: its scenario, started in the gallery
#      with "open quest start gallery" (tests/scenarios/gallery_walk.run); and
#      its lines in tests/scenarios/gallery_puzzles.run, whose shot of it
#      opened gives its frame's picture.
#   6. tests/fuzz/corpus/PuzzleXml/<slot>-*.xml: seeds of its view definition.
#   Then run scripts/demo/gallery.sh [BUILD_DIR] (it runs every puzzle
#   generator, writes quests/quest_start/start2.xml and strings.xml, plays
#   gallery_puzzles.run on the data with BUILD_DIR's tools/scenerun and draws
#   the gallery) and commit what it wrote. Two puzzle branches meet only in
#   that output: after a merge, run it again.
#
# Run alone as above, or by scripts/make-demo-data.sh (root, build, out, work
# and png come from there).
set -euo pipefail
standalone=
if [ -z "${out:-}" ]; then
    standalone=1
    root=$(cd "$(dirname "$0")/../.." && pwd)
    build=${1:-$root/build/test}
    out=$root/data/assets
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    png() { convert "${@:1:$#-1}" -depth 8 -strip -define png:exclude-chunks=date,time "${@: -1}"; }
    export root build out work
    export -f png
fi
for tool in sheetpack scenerun; do
    [ -x "$build/tools/$tool" ] || { echo "gallery.sh: build tools/$tool first ($build)" >&2; exit 1; }
done
# For the puzzle generators: packs a picture source folder (its layers.txt and
# pictures) into the view folder quests/quest_start/<view>/, whose old sheets
# go first.
pack_view() {  # source-folder view
    local folder=$out/quests/quest_start/$2
    rm -f "$folder"/*.png "$folder"/batch.xml "$folder"/layers.xml
    mkdir -p "$folder"
    "$build/tools/sheetpack" "$1" "$folder" > /dev/null
}
export -f pack_view
# For the puzzle generators: the usual script of a gallery puzzle view (it
# starts the puzzle unless it is solved, and tells the gallery once it is).
puzzle_script() {
    cat <<'XML'
  <SCRIPT><![CDATA[function OnOpen()
  if GetViewValue(myId, 'is_done') ~= 'true' then
    InitMiniGame(myId)
  end
  return 'true'
end
function OnInit()
  return 'true'
end
function OnReady()
  RunGlobalView('gallery', 'ShowSolved')
  return 'true'
end
function OnClose()
  return 'true'
end]]></SCRIPT>
XML
}
export -f puzzle_script
dst=$out/quests/quest_start
src=$work/gallery
puzzles=$root/scripts/demo/puzzles
mkdir -p "$dst" "$src"

# The twenty-eight slots, in the order of the wall (left to right, top to
# bottom): slot name and the label on its plate.
slots=(
    letters:"Letter tiles" bath:"Bath pipes" clock:"Clock" cogwheels:"Cogwheels" doorbox:"Door boxes"
    elamps:"Electric lamps" fish:"Fish" flowerclock:"Flower clock" foodchain:"Food chain" gems:"Gems"
    mushrooms:"Mushrooms" rotator:"Picture rotator" knights:"Knights" owlvines:"Owl vines"
    flowervines:"Flower vines" machine:"Typing machine" gongs:"Gong stones" microscope:"Microscope"
    morse:"Morse code" pedestal:"Pedestal ring" piano:"Piano" portrait:"Portrait" radio:"Radio"
    sprouts:"Sprout jars" spyglass:"Spyglass" towers:"Towers" vault:"Vault dial" lock:"Letter lock"
)

# --- Every puzzle's own generator.
for part in "$puzzles"/*.sh; do
    [ -e "$part" ] && bash "$part"
done

# --- The room: a warm wall with a picture rail and wainscot, a carpet, the
# title plaque and a soft light over every row of frames.
d=$src/gallery
mkdir -p "$d"
glow=()
for row in 0 1 2 3; do
    y=$(( 62 + row * 134 + 50 ))
    for col in 0 1 2 3 4 5 6; do
        x=$(( 50 + col * 170 + 75 ))
        glow+=(-draw "ellipse $x,$y 100,70 0,360")
    done
done
png -size 1280x768 xc:'#3a2a20' \
    \( -size 1280x600 gradient:'#8a6a4e'-'#5e4434' \) -geometry +0+0 -composite \
    \( -size 1280x768 xc:none -fill '#ffe0a028' "${glow[@]}" -blur 0x30 \) -composite \
    -fill '#c8a35a' -draw 'rectangle 0,54 1279,57' \
    -fill '#4a3426' -draw 'rectangle 0,598 1279,640' -stroke '#2e2018' -strokewidth 2 \
    -draw 'line 0,598 1279,598' -draw 'line 0,640 1279,640' -stroke none \
    -fill '#6a1e22' -draw 'rectangle 120,660 1160,767' -fill none -stroke '#c8a35a' -strokewidth 3 \
    -draw 'rectangle 132,672 1148,767' -stroke none \
    -fill '#c8a35a' -stroke '#6a5020' -strokewidth 2 -draw 'roundrectangle 470,8 810,48 8,8' -stroke none \
    -font DejaVu-Serif-Bold -pointsize 22 -fill '#3a2410' -gravity north -annotate +0+14 'The Puzzle Gallery' \
    "$d/back.png"

# --- The quest part: the gallery view, its frames, and the view definitions
# of every built puzzle (from its fragment).
printf '%s\n' "${slots[@]}" > "$work/gallery_slots.txt"
python3 - "$work/gallery_slots.txt" "$puzzles" "$dst/start2.xml" <<'PY'
import os, sys
from xml.dom import minidom

slots = [line.split(":", 1)[0] for line in open(sys.argv[1], encoding="utf-8").read().splitlines() if line]
built, definitions, links = [], [], []
for slot in slots:
    path = os.path.join(sys.argv[2], slot + ".xml")
    if not os.path.exists(path):
        continue
    root = minidom.parse(path).documentElement
    if root.tagName != "PUZZLE" or root.getAttribute("slot") != slot or not root.getAttribute("view"):
        sys.exit(f"gallery.sh: {path}: expected <PUZZLE slot=\"{slot}\" view=\"...\">")
    opens = root.getAttribute("view")
    kinds = {}
    for child in root.childNodes:
        if child.nodeType != child.ELEMENT_NODE:
            continue
        name = child.getAttribute("name")
        kinds[name] = child.getAttribute("type")
        definitions.append(f"<!-- {slot} -->\n" + child.toxml())
        links.append(f'    <VIEW name="{name}"/>')
        if child.getAttribute("type") == "base":
            links.append(f'    <PATH name="{name}" source="slot_{slot}" active="true"/>')
    if opens not in kinds:
        sys.exit(f"gallery.sh: {path}: no view named {opens}")
    built.append((slot, opens, kinds[opens]))

def frame(slot):
    for b in built:
        if b[0] == slot:
            _, view, kind = b
            cursor = "away" if kind == "base" else "lupa"
            return (f'  <ENTITY id="slot_{slot}" defModel="slot_{slot}" cursor_over="{cursor}">\n'
                    f"    <SCRIPT><![CDATA[function Pick()\n  OpenView('{view}', '')\n  return 'true'\nend]]></SCRIPT>\n"
                    f'  </ENTITY>\n'
                    f'  <ENTITY id="solved_{slot}" defModel="solved_{slot}" pick="false" to_hide="true"/>\n')
    return (f'  <ENTITY id="slot_{slot}" defModel="slot_{slot}">\n'
            f"    <SCRIPT><![CDATA[function Pick()\n  QuestTalk('gallery_closed_{slot}', '')\n  return 'false'\nend]]></SCRIPT>\n"
            f'  </ENTITY>\n'
            f'  <ENTITY id="curtain_{slot}" defModel="curtain_{slot}" pick="false"/>\n')

marks = "".join(f"  Mark('{slot}', '{view}')\n" for slot, view, _ in built)
with open(sys.argv[3], "w", encoding="utf-8") as out:
    out.write('<?xml version="1.0"?>\n')
    out.write("<!-- Written by scripts/demo/gallery.sh: the puzzle gallery and the views of the\n"
              "     puzzles built so far (from scripts/demo/puzzles/<slot>.xml). -->\n")
    out.write("<PART>\n")
    out.write('<VIEW name="gallery" type="base" back="back" arrow="hall">\n')
    out.write("  <LINKS>\n    <VIEW name=\"hall\"/>\n" + "".join(l + "\n" for l in links) + "  </LINKS>\n")
    out.write("  <SCRIPT><![CDATA[function OnOpen()\n  ShowSolved()\n  return 'true'\nend\n"
              "function Mark(slot, view)\n"
              "  if GetViewValue(view, 'is_done') == 'true' then\n"
              "    SetValue('solved_' .. slot, 'to_hide', 'false')\n"
              "  else\n"
              "    SetValue('solved_' .. slot, 'to_hide', 'true')\n"
              "  end\n"
              "  return 'true'\nend\n"
              "function ShowSolved()\n" + marks + "  return 'true'\nend]]></SCRIPT>\n")
    for slot in slots:
        out.write(frame(slot))
    out.write("</VIEW>\n")
    for definition in definitions:
        out.write(definition + "\n")
    out.write("</PART>\n")
PY
# One frame per slot (its puzzle's picture in a gilded frame over a brass plate
# with its label), the curtain of a closed frame and a solved frame's rosette,
# packed into the gallery's folder.
draw_frames() {
    {
        echo "back 0 0"
        index=0
        for entry in "${slots[@]}"; do
            slot=${entry%%:*}
            label=${entry#*:}
            x=$(( 50 + (index % 7) * 170 ))
            y=$(( 62 + (index / 7) * 134 ))
            # A slot not built yet shows the frame's bare mat behind its curtain.
            picture=()
            [ -f "$work/thumbs/$slot.png" ] && picture=("$work/thumbs/$slot.png" -geometry +9+9 -composite)
            png -size 150x126 xc:none -fill '#b8903c' -stroke '#5a4010' -strokewidth 2 -draw 'roundrectangle 1,1 148,99 4,4' \
                -stroke none -fill '#8a6a28' -draw 'rectangle 7,7 142,92' "${picture[@]}" \
                -fill '#d8c08a' -stroke '#6a5020' -strokewidth 1 -draw 'roundrectangle 12,103 137,124 4,4' -stroke none \
                -font DejaVu-Serif -pointsize 12 -fill '#3a2410' -gravity north -annotate +0+106 "$label" \
                "$d/slot_$slot.png"
            folds=()
            for fx in $(seq 0 8 128); do folds+=(-draw "rectangle $fx,0 $(( fx + 3 )),81"); done
            png -size 132x82 xc:'#7a1a26' -fill '#5a0f1a' "${folds[@]}" -fill '#e0b850' -draw 'rectangle 0,0 131,5' \
                -fill '#d8c08a' -stroke '#6a5020' -strokewidth 1 -draw 'roundrectangle 38,32 93,50 3,3' -stroke none \
                -font DejaVu-Serif -pointsize 10 -fill '#3a2410' -gravity center -annotate +0+0 'closed' \
                "$d/curtain_$slot.png"
            png -size 34x34 xc:none -fill '#2f7a3a' -stroke '#e8d070' -strokewidth 3 -draw 'circle 17,17 17,3' \
                -stroke '#f4ecd8' -strokewidth 4 -fill none -draw 'polyline 9,17 15,23 25,11' "$d/solved_$slot.png"
            echo "slot_$slot $x $y"
            echo "curtain_$slot $(( x + 9 )) $(( y + 9 ))"
            echo "solved_$slot $(( x + 122 )) $(( y - 8 ))"
            index=$(( index + 1 ))
        done
    } > "$d/layers.txt"
    rm -f "$dst/gallery"/*.png "$dst/gallery"/batch.xml "$dst/gallery"/layers.xml
    mkdir -p "$dst/gallery"
    "$build/tools/sheetpack" "$d" "$dst/gallery" > /dev/null
}

# Each built puzzle's picture as a new player first sees it: the scene runner
# plays tests/scenarios/gallery_puzzles.run on the data just written (the
# frames drawn bare first, for its clicks), which opens every built puzzle from
# its frame and shoots the screen once it is open; each frame's picture is the
# close-up cut from its shot where the log places it (gallery_thumb.sh).
if [ -n "$standalone" ]; then
    python3 "$root/scripts/make-strings.py" "$root/scripts/demo/strings" "$out/strings.xml"
fi
mkdir -p "$work/thumbs"
draw_frames
shots=$work/shots
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "$build/tools/scenerun" --quiet \
    --fill-shots-only --data "$out/.." --out "$shots" "$root/tests/scenarios/gallery_puzzles.run" > /dev/null ||
    { echo "gallery.sh: tests/scenarios/gallery_puzzles.run failed (log in $shots)" >&2; exit 1; }
for entry in "${slots[@]}"; do
    slot=${entry%%:*}
    [ -f "$puzzles/$slot.xml" ] || continue
    view=$(sed -nE 's/.*<PUZZLE [^>]*view="([^"]+)".*/\1/p' "$puzzles/$slot.xml" | head -1)
    at=$(sed -nE "s/.* view popup $view at (-?[0-9]+) (-?[0-9]+)\$/\1 \2/p" "$shots/gallery_puzzles.log" | head -1)
    [ -n "$at" ] && [ -f "$shots/$view.png" ] ||
        { echo "gallery.sh: gallery_puzzles.run does not open $view" >&2; exit 1; }
    bash "$root/scripts/demo/gallery_thumb.sh" "$shots/$view.png" ${at% *} ${at#* } "$dst/$view" "$work/thumbs/$slot.png"
done
draw_frames
