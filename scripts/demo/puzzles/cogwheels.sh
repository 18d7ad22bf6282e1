#!/usr/bin/env bash
# The cogwheel puzzle of the gallery (view "cogwheels", a close-up of 800 x
# 600): a clockwork board with four axle pins. The driving wheel "s_start"
# (radius 60) turns on the pin "p0"; the goal wheel "w_goal" (radius 85, type
# "end") waits on "pe"; the two free pins "p1" and "p2" (type "x") take the
# loose wheels of the tray below: radii 85, 90 and 60. Wheels mesh when their
# pins stand closer than the sum of their radii by at most 10 units, so only
# 85 on "p1" and 90 on "p2" carry the drive to the goal. Each loose wheel lies
# on a pin of its own in the tray ("t_a", "t_b", "t_c", type "x" too, far from
# the board), so a wheel set on the wrong pin can always be put back: without
# them two wrong wheels on "p1" and "p2" could never leave. Pins are drawn
# above the wheels: a pin takes a carried wheel dropped on it.
# Run by scripts/demo/gallery.sh (root, build, out, work and png come from there).
set -euo pipefail
dst=$out/quests/quest_start/cogwheels
s=$work/cogwheels
mkdir -p "$s"

# A cog wheel of pitch radius R (teeth 5 units either side), its face colour and rim.
gear() {  # file radius face rim
    local r=$2 size=$(( 2 * $2 + 14 ))
    local c=$(( r + 7 ))
    local points
    points=$(python3 - "$r" "$c" <<'PY'
import math, sys
r, c = int(sys.argv[1]), int(sys.argv[2])
teeth = max(8, round(2 * math.pi * r / 18))
pts = []
for i in range(teeth):
    a = 2 * math.pi * i / teeth
    step = 2 * math.pi / teeth
    for da, rr in ((0.0, r - 5), (0.15, r + 5), (0.5, r + 5), (0.65, r - 5)):
        t = a + da * step
        pts.append(f"{c + rr * math.cos(t):.1f},{c + rr * math.sin(t):.1f}")
print(" ".join(pts))
PY
)
    png -size ${size}x${size} xc:none -fill "$3" -stroke "$4" -strokewidth 2 -draw "polygon $points" \
        -fill none -stroke "$4" -strokewidth 3 -draw "circle $c,$c $c,$(( c - r + 16 ))" \
        -draw "line $(( c - r + 18 )),$c $(( c + r - 18 )),$c" -draw "line $c,$(( c - r + 18 )) $c,$(( c + r - 18 ))" \
        -fill "$4" -stroke none -draw "circle $c,$c $c,$(( c - 16 ))" "$1"
}
# A pin's cap, its size and colours.
cap() {  # file colour rim
    png -size 30x30 xc:none -fill "$2" -stroke "$3" -strokewidth 2 -draw 'circle 15,15 15,3' \
        -fill "$3" -stroke none -draw 'circle 15,15 15,11' "$1"
}

png -size 800x600 xc:'#4a3424' -fill '#5a4030' -draw 'rectangle 20,20 779,579' \
    -stroke '#3a2818' -strokewidth 2 -draw 'line 20,390 779,390' -stroke none \
    -fill '#3a2a1e' -draw 'rectangle 40,400 759,570' \
    -fill '#c8a35a' -draw 'circle 40,40 40,34' -draw 'circle 760,40 760,34' -draw 'circle 40,560 40,554' \
    -draw 'circle 760,560 760,554' "$s/back.png"
gear "$s/s_start.png" 60 '#8a9aa8' '#3a4650'
gear "$s/w_goal.png" 85 '#6a9a5a' '#2a4a20'
gear "$s/w_a.png" 85 '#c0903c' '#5a4010'
gear "$s/w_b.png" 90 '#b88040' '#5a3a10'
gear "$s/w_c.png" 60 '#c89848' '#5a4010'
cap "$s/p0.png" '#c0c8d0' '#3a4650'
cap "$s/pe.png" '#a8d890' '#2a4a20'
cap "$s/p1.png" '#e8d070' '#6a5010'
cap "$s/p2.png" '#e8d070' '#6a5010'
for tray in t_a t_b t_c; do cp "$s/p1.png" "$s/$tray.png"; done

# The wheels first, the pins above them. Layer places are top-left corners.
# The fixed wheels lie lowest: a loose wheel carried to "p1" or "p2" passes
# over the driving and the goal wheel, whose teeth it overlaps on its pin.
cat > "$s/layers.txt" <<'TXT'
back 0 0
s_start 103 193
w_goal 518 128
w_a 108 398
w_b 323 393
w_c 613 433
p0 155 245
p1 295 245
p2 435 145
pe 595 205
t_a 185 475
t_b 405 475
t_c 665 485
TXT
rm -rf "$dst"
mkdir -p "$dst"
"$build/tools/sheetpack" "$s" "$dst" > /dev/null
