#!/usr/bin/env bash
# The settings and in-game windows' data: the options' slider and tick-box
# animators ("effects/slider.xml", "effects/checkbox.xml"), the credits' lines
# ("credits.txt") and their scroll ("effects/credits_text.xml"), the item
# window "dialogs/item/" with a small icon sheet "demo/settings/icons/", the
# diary's book "diary/back/", its page pictures "diary/" and designs
# "diary/pages.xml", the penalty's mesh animation "dialogs/punishment/" (made
# with tools/dynwrite) and the sounds "diary_list" and "punish". The options,
# mode and credits folders themselves come from scripts/demo/menus.sh.
# Run by scripts/make-demo-data.sh with root, build, out, work and png set.
set -euo pipefail
sheetpack=$build/tools/sheetpack
dynwrite=$build/tools/dynwrite
[ -x "$dynwrite" ] || { echo "settings.sh: build tools/dynwrite first ($dynwrite)" >&2; exit 1; }

# Packs the source folder $work/settings/$1 into $out/$1 (its own old files removed first).
pack() {
    rm -rf "${out:?}/$1"/batch.xml "${out:?}/$1"/layers.xml "${out:?}/$1"/*.png
    mkdir -p "$out/$1"
    "$sheetpack" "$work/settings/$1" "$out/$1" > /dev/null
}
src() { mkdir -p "$work/settings/$1"; echo "$work/settings/$1"; }

# --- Slider: a track, its fill (the value), a knob per slider and the caption above.
mkdir -p "$out/effects/slider" "$out/effects/checkbox"
png -size 300x12 xc:none -fill '#1c3024' -stroke '#a89a58' -strokewidth 2 -draw 'roundrectangle 1,1 298,10 5,5' \
    "$out/effects/slider/track.png"
png -size 300x12 xc:none -fill '#e8d070' -draw 'roundrectangle 3,3 296,8 3,3' "$out/effects/slider/fill.png"
png -size 16x28 xc:none -fill '#f4ecd8' -stroke '#3b2a1a' -strokewidth 2 -draw 'roundrectangle 1,1 14,26 5,5' \
    -fill '#6a8fb0' -stroke none -draw 'rectangle 6,8 9,19' "$out/effects/slider/volume.png"
png -size 16x28 xc:none -fill '#f4ecd8' -stroke '#3b2a1a' -strokewidth 2 -draw 'roundrectangle 1,1 14,26 5,5' \
    -fill '#b06a8f' -stroke none -draw 'circle 8,14 8,10' "$out/effects/slider/music.png"
cat > "$out/effects/slider.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="slider_back" texture="effects/slider/track.png"/>
  <!-- "vert" other than "true" would fill from the bottom. -->
  <MODEL type="sprite_progress" id="slider" texture="effects/slider/fill.png" vert="true"/>
  <MODEL type="sprite" id="music" texture="effects/slider/music.png" trans="0"/>
  <MODEL type="sprite" id="volume" texture="effects/slider/volume.png" trans="0"/>
  <MODEL type="text" id="text" width="300" height="30"/>
  <MODEL type="v2_sh_comm_handle" id="text_pos" shift_y="-28"><HNDLE name="text.pos"/></MODEL>
  <MODEL type="v2_comm_handle" id="pos">
    <HNDLE name="slider_back.pos"/>
    <HNDLE name="slider.pos"/>
    <HNDLE name="text_pos.h"/>
  </MODEL>
</ANIMATOR>
XML

# --- Tick box: "pos" is the box's top-left corner; the caption starts right of it,
# in a box wide enough for the longest caption ("System cursor") at the size of the others.
png -size 28x28 xc:none -fill '#1c3024' -stroke '#a89a58' -strokewidth 2 -draw 'roundrectangle 1,1 26,26 5,5' \
    "$out/effects/checkbox/box.png"
png -size 28x28 xc:none -fill none -stroke '#e8d070' -strokewidth 4 -draw 'polyline 6,14 12,21 22,6' \
    "$out/effects/checkbox/tick.png"
cat > "$out/effects/checkbox.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="sprite" id="box" texture="effects/checkbox/box.png"/>
  <MODEL type="sprite" id="check" texture="effects/checkbox/tick.png" trans="0"/>
  <MODEL type="text" id="text" width="240" height="30"/>
  <MODEL type="v2_sh_comm_handle" id="box_pos" shift_x="14" shift_y="14">
    <HNDLE name="box.pos"/>
    <HNDLE name="check.pos"/>
  </MODEL>
  <MODEL type="v2_sh_comm_handle" id="text_pos" shift_x="158" shift_y="14"><HNDLE name="text.pos"/></MODEL>
  <MODEL type="v2_comm_handle" id="pos">
    <HNDLE name="box_pos.h"/>
    <HNDLE name="text_pos.h"/>
  </MODEL>
</ANIMATOR>
XML

# --- Credits: three groups; "pos" starts with the first line just below the
# 480 x 300 text area and scrolls every line up through it in 24 seconds.
cat > "$out/credits.txt" <<'XML'
<?xml version="1.0"?>
<CREDITS>
  <DEV id="Story and design">
    <NAME val="Hollis Marrow"/>
    <NAME val="Ivy Tanager"/>
  </DEV>
  <DEV id="Pictures">
    <NAME val="Orrin Vale"/>
    <NAME val="Pell Quarry"/>
    <NAME val="Sable Wren"/>
  </DEV>
  <DEV id="Sound and music">
    <NAME val="Tamsin Reed"/>
  </DEV>
  <DEV id="With thanks to">
    <NAME val="everyone who walked the lanes of Sablemere"/>
  </DEV>
</CREDITS>
XML
cat > "$out/effects/credits_text.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="v2_comm_handle" id="pos" x="240" y="555"/>
  <ANIMATION name="start" active_func="scroll">
    <FUNC type="2d" name="scroll" handle="pos.h" linear="true">
      <POINT t="0" x="240" y="555"/>
      <POINT t="24" x="240" y="-165"/>
    </FUNC>
  </ANIMATION>
</ANIMATOR>
XML

# --- Item window: a panel with the icon box, the caption and "ok".
d=$(src dialogs/item/)
png -size 340x280 xc:none -fill '#2c4a3a' -stroke '#e8d070' -strokewidth 4 -draw 'roundrectangle 3,3 336,276 22,22' \
    -fill '#1c3024' -stroke '#a89a58' -strokewidth 2 -draw 'roundrectangle 115,30 224,139 12,12' "$d/back.png"
cat > "$d/layers.txt" <<'TXT'
back 470 244
item 595 279 90 90
label 490 394 300 40
_button 560 448 160 48
TXT
pack dialogs/item/
cat > "$out/dialogs/item/animator.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="text" id="label" width="300" height="40" font="Radirizo" size="20" red="0.91" green="0.82" blue="0.44"
      align_x="center" align_y="center"/>
</ANIMATOR>
XML
# The scene's icon sheet for the demo: a lantern (64 x 64) and a map whose
# window picture is 180 x 90 (shown at half size), each with its "icon!" picture.
d=$(src demo/settings/icons/)
png -size 64x64 xc:none -fill '#3b2a1a' -draw 'rectangle 28,2 36,10' -fill '#e8d070' -stroke '#3b2a1a' \
    -strokewidth 3 -draw 'roundrectangle 14,10 50,58 8,8' -fill '#fff0a0' -stroke none -draw 'ellipse 32,34 9,14 0,360' \
    "$d/lantern.png"
cp "$d/lantern.png" "$d/icon!lantern.png"
png -size 180x90 xc:'#e8dcb8' -fill none -stroke '#6a5010' -strokewidth 3 -draw 'rectangle 2,2 177,87' \
    -stroke '#3d5c45' -draw 'polyline 20,70 60,40 100,55 150,20' -fill '#b03020' -stroke none -draw 'circle 150,20 150,14' \
    "$d/map.png"
png "$d/map.png" -resize 64x32 "$d/icon!map.png"
printf 'lantern 1100 680\nmap 900 680\n' > "$d/layers.txt"
pack demo/settings/icons/

# --- Diary: the open book with its turn buttons, and the page pictures.
d=$(src diary/back/)
png -size 880x580 xc:none -fill '#5a3a20' -stroke '#3b2a1a' -strokewidth 4 -draw 'roundrectangle 3,3 876,576 18,18' \
    -fill '#f4ecd8' -stroke '#c8b890' -strokewidth 2 -draw 'roundrectangle 30,24 436,552 6,6' \
    -draw 'roundrectangle 444,24 850,552 6,6' -stroke '#8a7a5a' -draw 'line 440,24 440,552' "$d/book.png"
arrow() {  # file points fill
    png -size 60x40 xc:none -fill "$3" -stroke '#3b2a1a' -strokewidth 2 -draw "polygon $2" "$1"
}
arrow "$d/left.png" '4,20 26,4 26,13 56,13 56,27 26,27 26,36' '#c8a860'
arrow "$d/left_move.png" '4,20 26,4 26,13 56,13 56,27 26,27 26,36' '#f0d890'
arrow "$d/left_down.png" '4,20 26,4 26,13 56,13 56,27 26,27 26,36' '#a08040'
# A turn that cannot be made shows no arrow: the disabled ("_gray") pictures are empty.
png -size 60x40 xc:none "$d/left_gray.png"
arrow "$d/right.png" '56,20 34,4 34,13 4,13 4,27 34,27 34,36' '#c8a860'
arrow "$d/right_move.png" '56,20 34,4 34,13 4,13 4,27 34,27 34,36' '#f0d890'
arrow "$d/right_down.png" '56,20 34,4 34,13 4,13 4,27 34,27 34,36' '#a08040'
png -size 60x40 xc:none "$d/right_gray.png"
cat > "$d/layers.txt" <<'TXT'
book 200 94
_left 250 604 60 40
_right 970 604 60 40
_closed 560 600 160 48
left
left_move
left_down
left_gray
right
right_move
right_down
right_gray
TXT
pack diary/back/

# Each page design: a picture and texts whose layer names choose their style.
d=$(src diary/)
png -size 300x220 xc:'#f4ecd8' -fill '#3d5c45' -draw 'rectangle 146,80 154,220' -fill '#d04070' \
    -draw 'circle 150,70 150,30' -fill '#e8d070' -draw 'circle 150,70 150,56' -fill '#5d7c65' \
    -draw 'ellipse 120,150 30,12 0,360' -draw 'ellipse 180,130 30,12 0,360' "$d/garden_pic.png"
png -size 300x220 xc:'#f4ecd8' -fill '#8fb0c8' -draw 'rectangle 0,170 300,220' -fill '#f4ecd8' -stroke '#3b2a1a' \
    -strokewidth 3 -draw 'polygon 130,170 140,40 160,40 170,170' -fill '#b03020' -draw 'rectangle 136,40 164,60' \
    -fill '#e8d070' -stroke none -draw 'polygon 164,48 300,10 300,86' "$d/lighthouse_pic.png"
png -size 300x220 xc:'#f4ecd8' -fill none -stroke '#6a5010' -strokewidth 8 -draw 'circle 90,110 90,70' \
    -draw 'line 130,110 260,110' -draw 'line 230,110 230,140' -draw 'line 250,110 250,135' "$d/key_pic.png"
cat > "$d/layers.txt" <<'TXT'
_$flowerstylecap_garden 0 0 320 44
garden_pic 10 56
_$flowerstyle_garden 0 290 320 120
_$diarycenter_lighthouse 0 0 320 44
lighthouse_pic 10 56
_$lighthouse_note 0 290 320 120
_$flowerstylecap_key 0 0 320 44
key_pic 10 56
_$key_note 0 290 320 120
TXT
pack diary/
cat > "$out/diary/pages.xml" <<'XML'
<?xml version="1.0"?>
<PAGES>
  <PAGE name="garden">
    <LAYER id="_$flowerstylecap_garden"/>
    <LAYER id="garden_pic"/>
    <LAYER id="_$flowerstyle_garden"/>
  </PAGE>
  <PAGE name="lighthouse">
    <LAYER id="_$diarycenter_lighthouse"/>
    <LAYER id="lighthouse_pic"/>
    <LAYER id="_$lighthouse_note"/>
  </PAGE>
  <PAGE name="key">
    <LAYER id="_$flowerstylecap_key"/>
    <LAYER id="key_pic"/>
    <LAYER id="_$key_note"/>
  </PAGE>
</PAGES>
XML

# --- The penalty: a dark veil over the screen and an hourglass that swings and
# swells for three seconds; the three objects "fill_purple", "hallo" and
# "fill_pink" are hidden by the penalty as it starts.
d=$(src dialogs/punishment/)
png -size 256x256 xc:none -fill '#2a1038' -draw 'rectangle 0,0 31,31' -fill '#c070d0' -draw 'rectangle 32,0 63,31' \
    -fill '#f0a0c0' -draw 'rectangle 64,0 95,31' \
    -fill none -stroke '#e8d070' -strokewidth 6 -draw 'circle 176,48 176,8' \
    -fill '#e8d070' -stroke '#3b2a1a' -strokewidth 3 -draw 'rectangle 20,60 108,72' -draw 'rectangle 20,236 108,248' \
    -fill '#f4ecd8' -draw 'polygon 28,72 100,72 70,154 100,236 28,236 58,154' \
    -fill '#c8a040' -stroke none -draw 'polygon 40,84 88,84 64,140' -draw 'polygon 40,226 88,226 64,190' \
    "$d/punish.png"
# The folder's picture is only the stage; the sheet of the mesh stays loose.
printf '_stage 0 0 1280 768\n' > "$d/layers.txt"
mv "$d/punish.png" "$work/punish.png"
pack dialogs/punishment/
cp "$work/punish.png" "$out/dialogs/punishment/punish.png"
python3 - "$work/punish.txt" <<'PY'
import math, sys
frames, veil_alpha = 60, 200
lines = ["# The penalty: dynwrite input.", f"frames 0 {frames - 1}", f"animation default 0 {frames - 1} 0"]
def fade(f):  # in over 10 frames, out over the last 10
    return min(1.0, f / 10, (frames - 1 - f) / 10)
lines.append("material 0 dialogs/punishment/punish.png " + " ".join(str(int(veil_alpha * fade(f))) for f in range(frames)))
lines.append("material 1 dialogs/punishment/punish.png " + " ".join(str(int(255 * fade(f))) for f in range(frames)))

def obj(name, material, corners, uvs, frame_corners, z):
    cx = sum(x for x, _ in corners) / 4
    cy = sum(y for _, y in corners) / 4
    out = [f"object {name} {material} {round(cx)} {round(cy)} {z}"]
    out += [f"vertex {round(x)} {y:.3f} {u:.4f} {v:.4f}" for (x, y), (u, v) in zip(corners, uvs)]
    out += ["face 0 1 2", "face 0 2 3"]
    out += ["frame " + " ".join(f"{round(x)} {y:.3f}" for x, y in fc) for fc in frame_corners]
    return out

def quad(cx, cy, hw, hh):
    return [(cx - hw, cy - hh), (cx + hw, cy - hh), (cx + hw, cy + hh), (cx - hw, cy + hh)]

def uv(x0, y0, x1, y1):  # a rectangle of the 256 x 256 sheet
    return [(x0 / 256, y0 / 256), (x1 / 256, y0 / 256), (x1 / 256, y1 / 256), (x0 / 256, y1 / 256)]

screen = quad(640, 384, 640, 384)
lines += obj("veil", 0, screen, uv(4, 4, 28, 28), [screen] * frames, 0)
def swing(f, hw, hh):
    a = 0.35 * math.sin(2 * math.pi * f / 30)
    s = 1 + 0.15 * math.sin(math.pi * f / (frames - 1))
    c, si = math.cos(a), math.sin(a)
    return [(640 + (x - 640) * c * s - (y - 384) * si * s, 384 + (x - 640) * si * s + (y - 384) * c * s)
            for x, y in quad(640, 384, hw, hh)]
lines += obj("hourglass", 1, quad(640, 384, 88, 188), uv(16, 56, 112, 252), [swing(f, 88, 188) for f in range(frames)], 2)
for name, region, z in (("fill_purple", (36, 4, 60, 28), 1), ("hallo", (132, 4, 220, 92), 3), ("fill_pink", (68, 4, 92, 28), 1)):
    q = quad(640, 384, 150, 150)
    lines += obj(name, 1, q, uv(*region), [q] * frames, z)
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
"$dynwrite" "$work/punish.txt" "$out/dialogs/punishment/punish.dyn"
cat > "$out/dialogs/punishment/animator.xml" <<'XML'
<?xml version="1.0"?>
<ANIMATOR>
  <MODEL type="dynamic_object" id="anim" script="assets/dialogs/punishment/punish.dyn" anim_speed="50"/>
</ANIMATOR>
XML

# --- Sounds: a page turning (a short rustle) and the penalty (a falling tone).
mkdir -p "$out/sound"
python3 - "$work" <<'PY'
import math, random, struct, sys, wave
rate = 22050
random.seed(7)
def write(name, samples):
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 12000)) for s in samples))
n = rate // 4
write("diary_list", [random.uniform(-1, 1) * math.sin(math.pi * i / n) ** 2 * 0.6 for i in range(n)])
n = rate
write("punish", [math.sin(2 * math.pi * (330 - 200 * i / n) * i / rate) * min(1, (n - i) / 2000) for i in range(n)])
PY
for name in diary_list punish; do
    oggenc -Q -q 0 --serial 1 -o "$out/sound/$name.ogg" "$work/$name.wav"
done
