#!/usr/bin/env bash
# The bath-pipe puzzle of the gallery (view "bath", a close-up of 800 x 600):
# twenty triangular pipe pieces (vertical edge 104, width 90) between the tap
# at the lower left and the drain of the tub. The water enters "tube_9" at its
# opening 0 and must reach "tube_25" through its opening 0 without an open
# end. The description holds the solved network (so a solved puzzle is built
# solved); the view turns forty pieces at random as it is made, and the
# pieces off the water's way are decoys. Also writes the leak spurt
# (effects/minibath_effect_particle.xml) and the puzzle's fragment,
# scripts/demo/puzzles/bath.xml, whose pieces come from the same grid.
# Run by scripts/demo/gallery.sh (root, build, out, work and png come from there).
set -euo pipefail
dst=$out/quests/quest_start/bath
s=$work/bath
mkdir -p "$s" "$out/effects"

# The grid, the way of the water, each piece's openings and picture.
python3 - "$s" "$root/scripts/demo/puzzles/bath.xml" <<'PY'
import math, os, random, subprocess, sys
out_dir, fragment = sys.argv[1], sys.argv[2]
h, w, x0, y0 = 104, 90, 175, 70
tris = {}
for k in range(5):
    o = (k % 2) * h / 2
    for j in range(2):
        yt, xk = y0 + o + j * h, x0 + k * w
        tl, bl, ar = (xk, yt), (xk, yt + h), (xk + w, yt + h / 2)
        tris[("T2", k, j)] = {"type": 2, "pos": (xk, yt), "edges": [(tl, ar), (tl, bl), (bl, ar)], "corners": [tl, ar, bl]}
        ya = yt + h
        al, tr, br = (xk, ya), (xk + w, ya - h / 2), (xk + w, ya + h / 2)
        tris[("T1", k, j)] = {"type": 1, "pos": (xk, ya - h / 2), "edges": [(al, br), (tr, br), (al, tr)],
                              "corners": [al, tr, br]}
def key(p): return (round(p[0]), round(p[1]))
shared = {}
for t, d in tris.items():
    for i, (a, b) in enumerate(d["edges"]):
        shared.setdefault(tuple(sorted((key(a), key(b)))), []).append(t)
# The way of the water and the openings each of its pieces needs.
way = [(("T1", 0, 1), {0, 1}), (("T2", 1, 1), {1, 0}), (("T1", 1, 0), {0, 1}), (("T2", 2, 1), {1, 0}),
       (("T1", 2, 0), {0, 1}), (("T2", 3, 0), {1, 2}), (("T1", 3, 0), {2, 1}), (("T2", 4, 1), {1, 0}),
       (("T1", 4, 0), {0})]
names, number = {}, 1
for t in sorted(tris):
    if t == ("T1", 0, 1):
        names[t] = "tube_9"
    elif t == ("T1", 4, 0):
        names[t] = "tube_25"
    else:
        number += number == 9
        names[t] = f"tube_{number}"
        number += 1
rng = random.Random(54)
solved = {}
for t in tris:
    solved[t] = [rng.random() < 0.6 for _ in range(3)]
    if sum(solved[t]) < 2:
        solved[t] = [True, True, False]
for t, needs in way:
    solved[t] = [i in needs for i in range(3)]
lines = []
for t in sorted(tris, key=lambda t: names[t]):
    d = tris[t]
    start = solved[t]
    nb = []
    for a, b in d["edges"]:
        others = [o for o in shared[tuple(sorted((key(a), key(b))))] if o != t]
        nb.append(names[others[0]] if others else "")
    lines.append(f'  <ROTATOR id="{names[t]}" type="{d["type"]}" s0="{int(start[0])}" s1="{int(start[1])}" '
                 f's2="{int(start[2])}" slot0rot="{nb[0]}" slot1rot="{nb[1]}" slot2rot="{nb[2]}"/>')
    # The picture: the triangle tile, a pipe from its middle to every open edge.
    cx = h / math.sqrt(3) if d["type"] == 1 else w - h / math.sqrt(3)
    cy = h / 2
    ox, oy = d["pos"]
    pts = [(x - ox, y - oy) for x, y in d["corners"]]
    poly = " ".join(f"{x:.1f},{y:.1f}" for x, y in pts)
    args = ["convert", "-size", f"{w}x{h}", "xc:none", "-fill", "#e8e4d8", "-stroke", "#a8a090", "-strokewidth", "2",
            "-draw", f"polygon {poly}", "-stroke", "#b06a30", "-strokewidth", "16"]
    for i, (a, b) in enumerate(d["edges"]):
        if start[i]:
            mx, my = (a[0] + b[0]) / 2 - ox, (a[1] + b[1]) / 2 - oy
            args += ["-draw", f"line {cx:.1f},{cy:.1f} {mx:.1f},{my:.1f}"]
    args += ["-stroke", "none", "-fill", "#d08848", "-draw", f"circle {cx:.1f},{cy:.1f} {cx:.1f},{cy - 11:.1f}"]
    if t == ("T1", 4, 0):
        args += ["-fill", "#2a3a4a", "-draw", f"circle {cx:.1f},{cy:.1f} {cx:.1f},{cy - 6:.1f}"]
    args += ["-strip", "-define", "png:exclude-chunks=date,time", os.path.join(out_dir, names[t] + ".png")]
    subprocess.run(args, check=True)
with open(os.path.join(out_dir, "pieces.txt"), "w") as f:
    for t in sorted(tris, key=lambda t: names[t]):
        f.write(f"{names[t]} {round(tris[t]['pos'][0])} {round(tris[t]['pos'][1])}\n")
script = """function OnOpen()
  if GetViewValue(myId, 'is_done') ~= 'true' then
    InitMiniGame(myId)
  end
  return 'true'
end
function OnReady()
  RunGlobalView('gallery', 'ShowSolved')
  return 'true'
end"""
with open(fragment, "w") as f:
    f.write("<!-- Written by scripts/demo/puzzles/bath.sh: the bath pipes of the gallery. -->\n")
    f.write('<PUZZLE slot="bath" view="bath">\n<MINIBATHVIEW name="bath" type="child" back="back" randomize="40">\n')
    f.write('  <LINKS><VIEW name="gallery"/></LINKS>\n')
    f.write(f"  <SCRIPT><![CDATA[{script}]]></SCRIPT>\n")
    f.write("\n".join(lines) + "\n</MINIBATHVIEW>\n</PUZZLE>\n")
PY

# The wall: white tiles, the tap and its pipe at the lower left, the tub at the right.
grid=()
for x in $(seq 0 50 800); do grid+=(-draw "line $x,0 $x,499"); done
for y in $(seq 0 50 500); do grid+=(-draw "line 0,$y 799,$y"); done
png -size 800x600 xc:'#dfe8ec' -stroke '#c4d0d6' -strokewidth 2 "${grid[@]}" -stroke none \
    -fill '#6a7a86' -draw 'rectangle 0,500 799,599' "$work/bath_wall.png"
png "$work/bath_wall.png" -stroke '#b06a30' -strokewidth 16 -draw 'line 120,400 220,304' \
    -stroke none -fill '#c0c8d0' -draw 'roundrectangle 92,390 148,420 8,8' -fill '#c83a2a' -draw 'circle 120,380 120,368' \
    -fill '#f4f4f0' -stroke '#9aa8b0' -strokewidth 3 -draw 'roundrectangle 640,220 780,330 30,30' -stroke none \
    -fill '#a8d0e8' -draw 'roundrectangle 652,232 768,270 18,18' \
    -stroke '#b06a30' -strokewidth 16 -draw 'line 595,174 700,174' -draw 'line 700,174 700,228' "$s/back.png"
{
    echo "back 0 0"
    cat "$s/pieces.txt"
} > "$s/layers.txt"
rm "$s/pieces.txt"
rm -rf "$dst"
mkdir -p "$dst"
"$build/tools/sheetpack" "$s" "$dst" > /dev/null

# The spurt of water at an open end the flow reaches.
cat > "$out/effects/minibath_effect_particle.xml" <<'XML'
<?xml version="1.0"?>
<!-- The bath pipes' leak: a spurt of drops at an open end (placed by the piece). -->
<MODEL type="part_system" id="smoke">
  <EMITTER type="simple" count="40" delay="0.02">
    <SOURCE type="point"/>
    <CREATOR>
      <LIFETIME val="0.7" dif="0.2"/>
      <VEL x="0" xd="90" y="-70" yd="50"/>
      <GRAV val="300"/>
      <SCALE val="1.3" dif="0.5"/>
      <COLOR><VAL t="0" a="255" r="40" g="120" b="220"/><VAL t="0.6" a="220" r="70" g="150" b="235"/>
             <VAL t="1" a="0" r="110" g="180" b="245"/></COLOR>
    </CREATOR>
  </EMITTER>
  <PARTICLE geometry="sprite" texture="particles/spark"/>
</MODEL>
XML
