#!/usr/bin/env bash
# The gem puzzle of the gallery ("gems", MINIGEMSVIEW): a slate tablet with a
# carved ring of six sockets and a spoke through a middle socket. A click
# sends a gem along its groove to the first free one of its next (clockwise),
# prev and alt sockets; the ruby, the emerald and the sapphire must reach the
# sockets of their colour. Writes quests/quest_start/gems/, the sound
# sound/15_hall_new/kamen_mini_move.ogg and the fragment scripts/demo/puzzles/gems.xml.
# Run by scripts/demo/gallery.sh (root, build, out, work and png set).
set -euo pipefail
s=$work/gems
mkdir -p "$s" "$out/sound/15_hall_new"

# --- Geometry: six ring sockets (p1 at the top, then clockwise) round the
# middle socket pc, the curves between them, the gems' starts and goals.
python3 - "$s" "$root/scripts/demo/puzzles/gems.xml" <<'PY'
import math, sys
folder, fragment = sys.argv[1], sys.argv[2]
cx, cy, r = 400, 300, 190
places = {}
for k in range(6):
    a = math.radians(-90 + 60 * k)
    places[f"_p{k + 1}"] = (cx + r * math.cos(a), cy + r * math.sin(a), a)
places["_pc"] = (cx, cy, None)
links = {f"_p{k + 1}": (f"_p{(k + 1) % 6 + 1}", f"_p{(k - 1) % 6 + 1}", "") for k in range(6)}
links["_p1"] = ("_p2", "_p6", "_pc")
links["_p4"] = ("_p5", "_p3", "_pc")
links["_pc"] = ("_p4", "_p1", "")
# A sixty-degree arc as one cubic curve: controls along the tangents.
k = 4 / 3 * math.tan(math.radians(15)) * r
ways = []
for i in range(6):
    a, b = f"_p{i + 1}", f"_p{(i + 1) % 6 + 1}"
    (ax, ay, aa), (bx, by, ba) = places[a], places[b]
    ways.append((a, b, ax - k * math.sin(aa), ay + k * math.cos(aa), bx + k * math.sin(ba), by - k * math.cos(ba)))
# The spoke: two gentle S-curves through the middle socket.
ways.append(("_p1", "_pc", cx + 40, 170, cx - 40, 240))
ways.append(("_pc", "_p4", cx + 40, 360, cx - 40, 430))
gems = [("ruby", "_p1", "_p4"), ("emerald", "_p3", "_p1"), ("sapphire", "_p5", "_p6")]

def point(name):
    x, y, _ = places[name]
    return round(x), round(y)

with open(f"{folder}/geometry.sh", "w") as out:
    out.write("places=(" + " ".join(f"{n}:{point(n)[0]}:{point(n)[1]}" for n in places) + ")\n")
    out.write("ways=(" + " ".join(
        f"{point(a)[0]},{point(a)[1]}:{x1:.0f},{y1:.0f}:{x2:.0f},{y2:.0f}:{point(b)[0]},{point(b)[1]}"
        for a, b, x1, y1, x2, y2 in ways) + ")\n")
    out.write("gems=(" + " ".join(f"{g}:{point(s)[0]}:{point(s)[1]}:{point(d)[0]}:{point(d)[1]}"
                                   for g, s, d in gems) + ")\n")
with open(fragment, "w") as out:
    out.write("""<?xml version="1.0"?>
<!-- The gallery's gem puzzle (written by scripts/demo/puzzles/gems.sh). The
     track (PLACE, WAY) lies in MINI, which every save keeps as it is. -->
<PUZZLE slot="gems" view="gems">
<MINIGEMSVIEW name="gems" type="child" back="back">
  <LINKS><VIEW name="gallery"/></LINKS>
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
  <MINI>
""")
    for name in places:
        nxt, prv, alt = links[name]
        out.write(f'    <PLACE id="{name}" next="{nxt}" prev="{prv}"' + (f' alt="{alt}"' if alt else "") + "/>\n")
    for a, b, x1, y1, x2, y2 in ways:
        out.write(f'    <WAY p1="{a}" p2="{b}" p1x="{x1:.1f}" p1y="{y1:.1f}" p2x="{x2:.1f}" p2y="{y2:.1f}"/>\n')
    out.write("  </MINI>\n")
    for g, start, dest in gems:
        out.write(f'  <MINIGEM id="{g}" start_place="{start}" dest_place="{dest}" draw="false" pick="false"/>\n')
    out.write("</MINIGEMSVIEW>\n</PUZZLE>\n")
PY
# shellcheck source=/dev/null
source "$s/geometry.sh"

# --- The tablet: slate with a bevelled edge, the grooves and the sockets;
# the goal sockets wear a ring of their gem's colour.
declare -A hue=([ruby]='#d0283c' [emerald]='#21a05a' [sapphire]='#2a5ad8')
grooves=(-draw 'circle 400,300 400,110')
# Round joins: the mitred joins of a thick curve stick out of it as slivers.
for w in "${ways[@]: -2}"; do grooves+=(-draw "stroke-linejoin round bezier ${w//:/ }"); done
sockets=()
for p in "${places[@]}"; do
    IFS=: read -r _ x y <<< "$p"
    sockets+=(-draw "circle $x,$y $x,$(( y + 31 ))")
done
goals=()
for g in "${gems[@]}"; do
    IFS=: read -r name _ _ dx dy <<< "$g"
    goals+=(-stroke "${hue[$name]}" -draw "circle $dx,$dy $dx,$(( dy + 34 ))")
done
png -size 800x600 gradient:'#4a4f58'-'#2c3038' \
    \( -size 800x600 xc:'#808080' -seed 7 +noise Gaussian -colorspace gray -blur 0x1.2 \) \
    -compose softlight -composite -compose over \
    -fill none -stroke '#20232a' -strokewidth 10 -draw 'roundrectangle 40,20 759,579 40,40' \
    -stroke '#6a707c' -strokewidth 3 -draw 'roundrectangle 52,32 747,567 32,32' \
    -stroke '#1c1f25' -strokewidth 28 "${grooves[@]}" \
    -stroke '#555b66' -strokewidth 4 "${grooves[@]}" \
    -stroke '#23262d' -strokewidth 3 -fill '#181a20' "${sockets[@]}" \
    -fill none -strokewidth 4 "${goals[@]}" \
    "$s/back.png"

# --- The gems, their shadows (the same size, the shade below and to the
# right) and their glows.
png -size 60x60 xc:none -fill '#c01830' -stroke '#600810' -strokewidth 2 \
    -draw 'polygon 30,3 55,18 55,42 30,57 5,42 5,18' -stroke none \
    -fill '#f0506a' -draw 'polygon 30,3 55,18 30,26 5,18' -fill '#8a0c20' -draw 'polygon 30,57 55,42 30,34 5,42' \
    -fill '#ffd0d8c0' -draw 'polygon 18,12 28,8 24,18' "$s/ruby.png"
png -size 60x60 xc:none -fill '#1c9050' -stroke '#0a4a26' -strokewidth 2 \
    -draw 'polygon 18,4 42,4 56,18 56,42 42,56 18,56 4,42 4,18' -stroke none \
    -fill '#3cc878' -draw 'rectangle 18,16 42,44' -fill '#a0f0c8b0' -draw 'polygon 20,18 30,18 20,28' "$s/emerald.png"
png -size 60x60 xc:none -fill '#2050c8' -stroke '#0c2060' -strokewidth 2 -draw 'circle 30,30 30,4' -stroke none \
    -fill '#5a88f0' -draw 'polygon 30,8 50,30 30,52 10,30' -fill '#183a98' -draw 'circle 30,30 30,20' \
    -fill '#d8e4ffc0' -draw 'polygon 20,14 28,12 22,22' "$s/sapphire.png"
for g in "${gems[@]}"; do
    IFS=: read -r name sx sy _ _ <<< "$g"
    png -size 60x60 xc:none -fill '#00000070' -draw 'ellipse 35,38 24,20 0,360' -blur 0x3 "$s/${name}_t.png"
    png -size 120x120 radial-gradient:"${hue[$name]}"-none -alpha on "$s/${name}_lighten.png"
done

{
    echo "back 0 0"
    for p in "${places[@]}"; do
        IFS=: read -r name x y <<< "$p"
        echo "$name $(( x - 1 )) $(( y - 1 )) 2 2"
    done
    for g in "${gems[@]}"; do
        IFS=: read -r name sx sy _ _ <<< "$g"
        echo "${name}_t $(( sx - 30 )) $(( sy - 30 ))"
        echo "${name}_lighten $(( sx - 60 )) $(( sy - 60 ))"
        echo "$name $(( sx - 30 )) $(( sy - 30 ))"
    done
} > "$s/layers.txt"
rm -f "$s/geometry.sh"
pack_view "$s" gems

# --- The sound of a gem sliding in its groove: a soft stony rasp that
# rises and falls over half a second.
python3 - "$work/kamen_mini_move.wav" <<'PY'
import math, random, struct, sys, wave
rate, seconds = 22050, 0.5
rng = random.Random(11)
level = 0.0
frames = bytearray()
for i in range(int(rate * seconds)):
    t = i / rate
    level = 0.82 * level + 0.18 * rng.uniform(-1, 1)
    swell = math.sin(math.pi * t / seconds) ** 1.5
    tone = 0.25 * math.sin(2 * math.pi * (180 + 60 * t) * t)
    frames += struct.pack("<h", int(9000 * swell * (level + tone)))
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(bytes(frames))
PY
oggenc -Q -q 0 --serial 1 -o "$out/sound/15_hall_new/kamen_mini_move.ogg" "$work/kamen_mini_move.wav"
