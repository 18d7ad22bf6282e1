#!/usr/bin/env bash
# The flower-vine puzzle of the gallery (LIANGAMEVIEW "flowervines"): a close-up
# of 800 x 600, a garden wall under a wooden beam from which three vines hang,
# each carrying three closed buds (rose, gold and violet). A click opens a
# bud: it shrinks away and its blossom opens in its place. All buds of one
# vine must be opened before another vine is begun; a vine with every bud
# open fades away with its blossoms, and the wall is bare once all three are gone.
# Writes data/assets/quests/quest_start/flowervines/ (layers: back, the vines
# vine_a, vine_b, vine_c, then per vine its buds bud_<v><n> and blossoms
# bloom_<v><n>) and the sound sound/flowervine_open.ogg.
# Run by scripts/demo/gallery.sh (root, build, out, work, png and pack_view set).
set -euo pipefail
s=$work/puzzles/flowervines
mkdir -p "$s" "$out/sound"

# --- The wall: warm stone courses, moss along the foot, the beam the vines hang from.
courses=()
for y in $(seq 60 46 600); do
    courses+=(-draw "line 0,$y 799,$y")
    off=$(( (y / 46) % 2 * 60 ))
    for x in $(seq $off 120 800); do courses+=(-draw "line $x,$y $x,$(( y + 46 ))"); done
done
png -size 800x600 gradient:'#c9b79a'-'#9c8a70' -stroke '#8a7a62' -strokewidth 2 "${courses[@]}" -stroke none \
    -fill '#4f7a3a' -draw 'ellipse 400,600 460,46 0,360' -fill '#3d6a2e' -draw 'ellipse 140,598 150,30 0,360' \
    -draw 'ellipse 660,600 170,34 0,360' \
    -fill '#6a4a2c' -stroke '#3e2a18' -strokewidth 3 -draw 'roundrectangle 20,22 780,56 10,10' -stroke none \
    -fill '#82603c' -draw 'rectangle 30,28 770,34' \
    "$s/back.png"

# --- The vines, buds and blossoms. A vine is a curved stem with leaves in a
# box of its own; each bud hangs on a short stalk from the stem. The geometry
# and the drawing commands come from python, then run here.
python3 - "$s" <<'PY' > "$work/flowervines_draw.sh"
import math, sys
folder = sys.argv[1]
# id, left of the box, stem sway, blossom colours (petal, petal edge, heart), bud colour
vines = [("a", 70, 46, "#f08aa8", "#c04a70", "#f8e070", "#d86a8a"),
         ("b", 300, -40, "#f6d04a", "#c89a18", "#b0501c", "#e0b030"),
         ("c", 530, 52, "#b08ae8", "#7050b0", "#f8e8a0", "#9a72d0")]
W, H, TOP = 200, 520, 50
layers, cmds = ["back 0 0"], []

def stem(t, sway):
    # x across the box, y down it: an S-curve hanging from the beam.
    return W / 2 + sway * math.sin(2.6 * math.pi * t) * (0.4 + 0.6 * t), 4 + t * (H - 30)

for vid, left, sway, petal, edge, heart, bud in vines:
    pts = [stem(k / 40, sway) for k in range(41)]
    # An open path: a polyline drawn with a stroke would close back to its start.
    path = "M " + " L ".join(f"{x:.1f},{y:.1f}" for x, y in pts)
    leaves = []
    for k in range(3, 40, 4):
        x, y = pts[k]
        side = 1 if k % 8 == 3 else -1
        leaves += ["-draw", f"'ellipse {x + side * 16:.1f},{y:.1f} 16,7 0,360'"]
    buds = []
    for n, t in enumerate((0.28, 0.56, 0.84), 1):
        x, y = stem(t, sway)
        side = -1 if n % 2 else 1
        bx, by = x + side * 34, y + 10
        buds.append((n, bx, by, x, y))
    stalks = [f"-draw 'line {x:.1f},{y:.1f} {bx:.1f},{by - 22:.1f}'" for n, bx, by, x, y in buds]
    cmds.append(f"png -size {W}x{H} xc:none -fill none -stroke '#3f6a24' -strokewidth 9 "
                f"-draw 'path \"{path}\"' -stroke '#5a8a34' -strokewidth 4 -draw 'path \"{path}\"' "
                f"-stroke '#3f6a24' -strokewidth 3 {' '.join(stalks)} "
                f"-stroke '#2a4a18' -strokewidth 1 -fill '#5e9a3a' {' '.join(leaves)} \"{folder}/vine_{vid}.png\"")
    layers.append(f"vine_{vid} {left} {TOP}")
    for n, bx, by, x, y in buds:
        # A closed bud 44 x 64: a pointed body of its colour in green sepals, opaque to the edge.
        cmds.append(f"png -size 44x64 xc:none -fill '{bud}' -stroke '#5a2a3a' -strokewidth 1 "
                    f"-draw 'path \"M 22,2 C 40,20 40,44 22,52 C 4,44 4,20 22,2 Z\"' "
                    f"-fill '#ffffff40' -stroke none -draw 'ellipse 16,24 4,12 0,360' "
                    f"-fill '#4e8a30' -stroke '#2a4a18' -draw 'path \"M 22,62 L 8,40 L 18,46 L 22,34 L 26,46 L 36,40 Z\"' "
                    f"\"{folder}/bud_{vid}{n}.png\"")
        layers.append(f"bud_{vid}{n} {left + bx - 22:.0f} {TOP + by - 32:.0f}")
    for n, bx, by, x, y in buds:
        # The blossom 96 x 96: five petals round a heart.
        petals = " ".join(
            f"-draw 'ellipse {48 + 24 * math.cos(a):.1f},{48 + 24 * math.sin(a):.1f} 22,15 "
            f"{math.degrees(a) - 180:.0f},{math.degrees(a) + 180:.0f}'"
            for a in (math.radians(-90 + 72 * k) for k in range(5)))
        cmds.append(f"png -size 96x96 xc:none -fill '{petal}' -stroke '{edge}' -strokewidth 2 {petals} "
                    f"-stroke '#8a5a10' -fill '{heart}' -draw 'circle 48,48 48,36' \"{folder}/bloom_{vid}{n}.png\"")
        layers.append(f"bloom_{vid}{n} {left + bx - 48:.0f} {TOP + by - 48:.0f}")
with open(f"{folder}/layers.txt", "w") as out:
    out.write("\n".join(layers) + "\n")
print("\n".join(cmds))
PY
. "$work/flowervines_draw.sh"
pack_view "$s" flowervines

# --- A bud opening: a soft rising pluck with a breath of air.
python3 "$root/scripts/demo/sound.py" "$out/sound/flowervine_open.ogg" 0.6 \
    660\>990:0:7:0.35 1320:0.04:9:0.15 noise:0:30:0.08
