#!/usr/bin/env bash
# Demo dynamic object: a small walker (body, two swinging legs and a shadow
# whose transparency changes per frame) with a looping 20-frame "walk" and a
# one-frame "stand", a step sound on the frames where a foot lands, written by
# tools/dynwrite as assets/dynamic/walker.dyn and its DYNAMIC twin walker.xml
# (which holds no sounds), plus an animator that shows it.
# Run by scripts/make-demo-data.sh with root, build, out, work and png set.
set -euo pipefail
dynwrite=$build/tools/dynwrite
[ -x "$dynwrite" ] || { echo "dynamic.sh: build tools/dynwrite first ($dynwrite)" >&2; exit 1; }
mkdir -p "$out/dynamic"

# Top half: the body with a face; bottom half: the leg.
png -size 64x64 xc:none \
    -fill '#3b6e8f' -stroke '#1c3446' -strokewidth 2 -draw 'roundrectangle 4,2 59,29 8,8' \
    -fill '#f4ecd8' -stroke none -draw 'circle 22,12 22,7' -draw 'circle 42,12 42,7' \
    -fill '#1c3446' -draw 'circle 23,13 23,10' -draw 'circle 43,13 43,10' -draw 'rectangle 24,21 40,23' \
    -fill '#7a4a2a' -stroke '#3b2a1a' -strokewidth 2 -draw 'roundrectangle 16,34 47,61 6,6' \
    "$out/dynamic/walker.png"
png -size 64x32 xc:none -fill 'rgba(0,0,0,0.8)' -draw 'ellipse 32,16 30,12 0,360' "$out/dynamic/shadow.png"

# The step: a short soft knock.
python3 - "$work/step.wav" <<'PY'
import math, struct, sys, wave
rate = 22050
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<h", int(12000 * math.exp(-i / 400) * math.sin(2 * math.pi * 140 * i / rate)))
                           for i in range(rate // 8)))
PY
oggenc -Q -q 0 --serial 1 -o "$out/dynamic/step.ogg" "$work/step.wav"

python3 - "$work/walker.txt" <<'PY'
import math, sys
frames = 20
hip_y, leg_w, leg_h = 430, 24, 80
lines = [
    "# The demo walker: dynwrite input.",
    f"frames 0 {frames - 1}",
    f"animation walk 0 {frames - 1} 1",
    "animation stand 0 0 1",
    "material 0 dynamic/walker.png",
    # The shadow darkens as the feet touch the ground (twice a cycle).
    "material 1 dynamic/shadow.png " + " ".join(
        str(int(110 + 70 * abs(math.cos(2 * math.pi * f / frames)))) for f in range(frames)),
]

def quad(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]

def obj(name, material, x, y, z, corners, uvs, frame_corners):
    out = [f"object {name} {material} {x} {y} {z}"]
    out += [f"vertex {round(cx)} {cy:.3f} {u} {v}" for (cx, cy), (u, v) in zip(corners, uvs)]
    out += ["face 0 1 2", "face 0 2 3"]
    for fc in frame_corners:
        out.append("frame " + " ".join(f"{round(cx)} {cy:.3f}" for cx, cy in fc))
    return out

def bob(f):
    return -4 * abs(math.sin(2 * math.pi * f / frames))

body_uv = [(0, 0), (1, 0), (1, 0.5), (0, 0.5)]
leg_uv = [(0, 0.5), (1, 0.5), (1, 1), (0, 1)]
body = quad(600, 310, 680, hip_y + 4)
lines += obj("body", 0, 640, 370, 1, body, body_uv,
             [[(x, y + bob(f)) for x, y in body] for f in range(frames)])

def leg(side):
    hx = 640 + side * 18
    rest = quad(hx - leg_w / 2, hip_y, hx + leg_w / 2, hip_y + leg_h)
    def at(f):
        a = side * 0.45 * math.sin(2 * math.pi * f / frames)
        c, s = math.cos(a), math.sin(a)
        return [(hx + (x - hx) * c - (y - hip_y) * s, hip_y + bob(f) + (x - hx) * s + (y - hip_y) * c)
                for x, y in rest]
    return rest, [at(f) for f in range(frames)]

for name, side, z in (("leg_back", -1, 0), ("leg_front", 1, 2)):
    rest, moves = leg(side)
    lines += obj(name, 0, 640 + side * 18, hip_y + leg_h / 2, z, rest, leg_uv, moves)

shadow = quad(590, hip_y + leg_h - 8, 690, hip_y + leg_h + 18)
lines += obj("shadow", 1, 640, hip_y + leg_h + 5, -1, shadow, [(0, 0), (1, 0), (1, 1), (0, 1)], [shadow] * frames)
# A foot lands a quarter and three quarters of the way round. Frame events
# re-arm only when the animation is started again, so they sound once.
lines += ["effect sound step dynamic/step",
          f'event sound step {frames // 4} "" 1', f'event sound step {3 * frames // 4} "" 1']
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
"$dynwrite" "$work/walker.txt" "$out/dynamic/walker.dyn" "$out/dynamic/walker.xml"

cat > "$out/dynamic/walker_anim.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="dynamic_object" id="walker" script="assets/dynamic/walker.dyn" anim_speed="50"/>
  <ANIMATION name="default"/>
</ANIMATOR>
XML
