#!/usr/bin/env bash
# The owl-vine puzzle of the gallery (LIANOWLGAMEVIEW "owlvines"): a close-up of
# 800 x 600, an owl asleep in the hollow of an oak behind four hanging vines,
# each a mesh animation written by tools/dynwrite (a gentle sway, then
# "finish": the vine swings aside and curls up towards the branch). The vines
# lie one over another; pulled from the top one down (c, a, d, b) they clear
# the hollow and the owl opens its eyes. A vine pulled out of turn makes every
# moved vine swing back.
# Writes data/assets/quests/quest_start/owlvines/ (layers: back, the owl's
# open eyes, the vines' places lian_b, lian_d, lian_a, lian_c from the bottom
# up), the meshes and their pictures in owlvines/mesh/, and the sounds
# sound/owlvine_rustle.ogg and sound/owlvine_back.ogg.
# Run by scripts/demo/gallery.sh (root, build, out, work, png and pack_view set).
set -euo pipefail
dynwrite=$build/tools/dynwrite
[ -x "$dynwrite" ] || { echo "owlvines.sh: build tools/dynwrite first ($dynwrite)" >&2; exit 1; }
s=$work/puzzles/owlvines
mesh=$out/quests/quest_start/owlvines/mesh
mkdir -p "$s" "$out/sound"

# --- The night wood: a dark sky, the oak's trunk with its hollow, the owl
# asleep in it (eyes shut), the branch the vines hang from, moss below.
png -size 800x600 gradient:'#1c2a44'-'#2e3a30' \
    -fill '#e8e4c8' -draw 'circle 690,90 690,62' -fill '#1c2a44' -draw 'circle 676,82 676,56' \
    -fill '#4a3424' -stroke '#2a1c12' -strokewidth 4 -draw 'polygon 250,600 290,300 300,0 500,0 510,300 550,600' \
    -stroke '#3a2818' -strokewidth 2 -draw 'line 320,40 326,260' -draw 'line 480,60 470,280' \
    -draw 'line 330,420 316,590' -draw 'line 474,430 490,590' -stroke none \
    -fill '#140c08' -draw 'ellipse 400,300 92,128 0,360' \
    -fill '#8a6a48' -draw 'ellipse 400,330 62,88 0,360' -fill '#c8a878' -draw 'ellipse 400,352 40,56 0,360' \
    -fill '#8a6a48' -draw 'polygon 348,262 356,228 372,258' -draw 'polygon 452,262 444,228 428,258' \
    -fill '#6a4e34' -draw 'circle 378,288 378,268' -draw 'circle 422,288 422,268' \
    -stroke '#2a1c12' -strokewidth 3 -fill none -draw 'arc 364,282 392,298 20,160' -draw 'arc 408,282 436,298 20,160' \
    -stroke none -fill '#e8b040' -draw 'polygon 394,300 406,300 400,316' \
    -fill '#5a4028' -stroke '#2a1c12' -strokewidth 3 -draw 'roundrectangle 150,106 650,132 12,12' -stroke none \
    -fill '#2f5a2a' -draw 'ellipse 400,590 330,40 0,360' \
    "$s/back.png"
# The owl awake: its eyes open, drawn over the shut ones.
png -size 90x44 xc:none -fill '#6a4e34' -draw 'circle 23,22 23,1' -draw 'circle 67,22 67,1' \
    -fill '#f0d040' -stroke '#2a1c12' -strokewidth 2 -draw 'circle 23,22 23,5' -draw 'circle 67,22 67,5' \
    -stroke none -fill '#101010' -draw 'circle 23,23 23,15' -draw 'circle 67,23 67,15' \
    -fill '#ffffff' -draw 'circle 19,19 19,16' -draw 'circle 63,19 63,16' "$s/owl_eyes.png"
{
    echo "back 0 0"
    echo "owl_eyes 355 266"
    # The vines' places: their drawing order, from the bottom up.
    for v in lian_b lian_d lian_a lian_c; do echo "$v 0 0 1 1"; done
} > "$s/layers.txt"
pack_view "$s" owlvines
rm -rf "$mesh"
mkdir -p "$mesh"

# --- A vine's picture, 48 x 256: a stem down the middle with leaves on both sides.
vine() {  # file stem leaf
    local leaves=()
    for y in $(seq 14 22 246); do
        if [ $(( (y / 22) % 2 )) -eq 0 ]; then
            leaves+=(-draw "ellipse 14,$y 12,6 -25,205")
        else
            leaves+=(-draw "ellipse 34,$y 12,6 -25,205")
        fi
    done
    png -size 48x256 xc:none -fill "$3" -stroke '#10200c' -strokewidth 1 "${leaves[@]}" \
        -stroke "$2" -strokewidth 10 -draw 'line 24,0 24,255' "$1"
}
vine "$mesh/vine_a.png" '#3a5a24' '#5a8a34'
vine "$mesh/vine_b.png" '#2a4a1c' '#3a6a28'
vine "$mesh/vine_c.png" '#4a6a2c' '#6a9a3c'
vine "$mesh/vine_d.png" '#30501e' '#4a7a2e'

# --- The meshes: a strip of 12 quads along the vine's spine. Frames 0..79
# sway ("sway", looping), 80..109 swing the vine aside and coil it up under
# the branch ("finish").
python3 - "$work" "$mesh" <<'PY'
import math, sys
work, mesh = sys.argv[1], sys.argv[2]
N, LENGTH, WIDTH, TOP = 12, 330, 44, 120
SWAY, FINISH = 80, 30
vines = {  # id: anchor x, lean, swing side
    "a": (520, -0.34, 1), "b": (440, -0.12, 1), "c": (280, 0.34, -1), "d": (360, 0.12, -1)}

def spine(x0, lean, swing, curl):
    pts, x, y = [(x0, float(TOP))], float(x0), float(TOP)
    for k in range(1, N + 1):
        theta = lean + swing + curl * k / N
        x += math.sin(theta) * LENGTH / N
        y += math.cos(theta) * LENGTH / N
        pts.append((x, y))
    return pts

def strip(pts, lean, swing, curl):
    out = []
    for k, (x, y) in enumerate(pts):
        theta = lean + swing + curl * min(k, N - 1) / N
        nx, ny = math.cos(theta), -math.sin(theta)
        out += [(x - nx * WIDTH / 2, y - ny * WIDTH / 2), (x + nx * WIDTH / 2, y + ny * WIDTH / 2)]
    return out

for vid, (x0, lean, side) in vines.items():
    frames = []
    for f in range(SWAY):
        sway = 0.015 * math.sin(2 * math.pi * f / SWAY)
        frames.append(strip(spine(x0, lean, sway, sway), lean, sway, sway))
    for f in range(FINISH):
        p = f / (FINISH - 1)
        p = p * p * (3 - 2 * p)
        swing, curl = side * 0.5 * p, side * 5.5 * p
        frames.append(strip(spine(x0, lean, swing, curl), lean, swing, curl))
    base = frames[0]
    lines = [f"# owl vine {vid}: dynwrite input", f"frames 0 {SWAY + FINISH - 1}",
             f"animation sway 0 {SWAY - 1} 1", f"animation finish {SWAY} {SWAY + FINISH - 1} 0",
             f"material 0 quests/quest_start/owlvines/mesh/vine_{vid}.png",
             f"object vine 0 {x0} {TOP + LENGTH // 2} 1"]
    for k, (x, y) in enumerate(base):
        lines.append(f"vertex {x:.2f} {y:.2f} {k % 2} {k // 2 / N:.4f}")
    for k in range(N):
        a, b, c, d = 2 * k, 2 * k + 1, 2 * k + 2, 2 * k + 3
        lines += [f"face {a} {b} {d}", f"face {a} {d} {c}"]
    for fr in frames:
        lines.append("frame " + " ".join(f"{x:.2f} {y:.2f}" for x, y in fr))
    with open(f"{work}/vine_{vid}.txt", "w") as out:
        out.write("\n".join(lines) + "\n")
PY
for v in a b c d; do "$dynwrite" "$work/vine_$v.txt" "$mesh/vine_$v.dyn"; done

# --- The sounds: a leafy rustle as a vine swings aside, a lower sweep as they all swing back.
python3 - "$work" <<'PY'
import math, random, struct, sys, wave
random.seed(7)
def write(name, seconds, low, gain):
    rate = 22050
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
        frames, smooth = bytearray(), 0.0
        n = int(rate * seconds)
        for i in range(n):
            smooth += low * (random.uniform(-1, 1) - smooth)
            env = math.sin(math.pi * i / n) ** 2
            frames += struct.pack("<h", int(gain * env * smooth))
        w.writeframes(bytes(frames))
write("owlvine_rustle", 0.45, 0.35, 26000)
write("owlvine_back", 0.7, 0.08, 60000)
PY
for name in owlvine_rustle owlvine_back; do
    oggenc -Q -q 0 --serial 1 -o "$out/sound/$name.ogg" "$work/$name.wav"
done
