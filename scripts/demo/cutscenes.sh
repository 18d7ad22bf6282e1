#!/usr/bin/env bash
# Screen changes and cut-scenes: the close-up frames under "view_back/" (the
# default 800-wide frame and the six sized ones, each with the marker
# "#center" over the view, the ok button "_button" and its label "_$button"),
# the video window's folder "dialogs/video_back/" (its "_$skip" label), the
# transition animators of the view fader, the switchers, the subtitles and
# the story text, two short cut-scenes ("video/cut_a", "video/cut_b") with
# sound tracks and "video/subtitles.xml", and the scene runner's demo views
# (data/assets/demo/screens/). Every picture is drawn here; videos are
# encoded by vpxenc in its deterministic mode.
# Run by scripts/make-demo-data.sh with root, build, out, work and png set.
set -euo pipefail
command -v vpxenc >/dev/null || { echo "cutscenes.sh: vpxenc is missing (package vpx-tools)" >&2; exit 1; }
sheetpack=$build/tools/sheetpack
mkdir -p "$work/cutscenes" "$out/effects" "$out/video" "$out/demo/screens"

# Packs $work/cutscenes/$1 into $out/$1 (its own old files removed first).
pack() {
    rm -rf "${out:?}/$1"/batch.xml "${out:?}/$1"/layers.xml "${out:?}/$1"/*.png
    mkdir -p "$out/$1"
    "$sheetpack" "$work/cutscenes/$1" "$out/$1" > /dev/null
}
# Adds a marker layer (its name starts with '#', a comment in layers.txt).
marker() {  # folder name x y w h
    sed -i "\$a <LAYER tex=\"$2\" x=\"$3\" y=\"$4\" w=\"$5\" h=\"$6\"/>" "$out/$1/layers.xml"
}

# --- Close-up frames: a carved border 24 units wide around a view of w x h,
# open in the middle, with the ok button's place below it.
frame() {  # folder w h colour
    local folder=$1 w=$2 h=$3 fw=$(($2 + 48)) fh=$(($3 + 48)) d=$work/cutscenes/$1
    mkdir -p "$d"
    png -size "${fw}x${fh}" xc:none -fill "$4" -stroke '#3b2a1a' -strokewidth 3 \
        -draw "roundrectangle 1,1 $((fw - 2)),$((fh - 2)) 18,18" \
        -fill none -stroke '#e8d070' -strokewidth 2 -draw "roundrectangle 10,10 $((fw - 11)),$((fh - 11)) 12,12" \
        -alpha set -region "${w}x${h}+24+24" -alpha transparent +region "$d/border.png"
    png -size 160x48 xc:none "$d/_button.png"
    printf 'border 0 0\n_button %d %d\n_$button %d %d 160 48\n' \
        $(((fw - 160) / 2)) $((fh - 24)) $(((fw - 160) / 2)) $((fh - 24)) > "$d/layers.txt"
    pack "$folder"
    marker "$folder" "#center" 24 24 "$w" "$h"
}
frame view_back/ 800 600 '#6a4a30'
frame view_back/mini/ 510 510 '#4a5a38'
frame view_back/mini_450_500/ 450 500 '#4a5a38'
frame view_back/mini_500_600/ 500 600 '#4a5a38'
frame view_back/mini_510_375/ 510 375 '#4a5a38'
frame view_back/mini_1024_548/ 1024 548 '#4a5a38'
frame view_back/mini_600_510/ 600 510 '#4a5a38'

# --- The video window: a black canvas and the "skip" label in the top band.
d=$work/cutscenes/dialogs/video_back
mkdir -p "$d"
png -size 1280x768 xc:black "$d/back.png"
printf 'back 0 0\n_$skip 1100 8 160 40\n' > "$d/layers.txt"
pack dialogs/video_back/

# --- Transition animators.
png -size 16x16 xc:white "$out/effects/flash_white.png"
fade() {  # name handle from to seconds
    echo "    <FUNC type=\"1d\" name=\"$1\" handle=\"$2\" linear=\"true\"><POINT t=\"0\" val=\"$3\"/><POINT t=\"$5\" val=\"$4\"/></FUNC>"
}
cat > "$out/effects/view_fader.xml" <<XML
<?xml version="1.0"?>
<!-- The close-up frame: made of the frame folder's layers, faded with the picture. -->
<ANIMATOR>
  <ANIMATION name="show" active_func="show">
$(fade show trans.h 0 1 0.35)
  </ANIMATION>
  <ANIMATION name="hide" active_func="hide">
$(fade hide trans.h 1 0 0.35)
  </ANIMATION>
</ANIMATOR>
XML
# The two capture halves overlap in the middle of the canvas: the picture
# stays opaque and a black shade over it makes the fade.
shade='<MODEL type="sprite" id="shade" texture="effects/fade_black.png" x="640" y="384" scale="80" trans="0"/>'
for name in switcher video_switcher; do
    cat > "$out/effects/$name.xml" <<XML
<?xml version="1.0"?>
<!-- Through black: the old screen fades out, the new one fades in. -->
<ANIMATOR>
  <MODEL type="back_sprite" id="all"/>
  $shade
  <ANIMATION name="start" active_func="start">
$(fade start shade.trans 0 1 0.4)
  </ANIMATION>
  <ANIMATION name="end" active_func="end">
$(fade end shade.trans 1 0 0.4)
  </ANIMATION>
</ANIMATOR>
XML
done
cat > "$out/effects/view_switcher.xml" <<XML
<?xml version="1.0"?>
<!-- A location switch: "start" zooms into the passage (its scale and pos keys
     are set by the switcher), "switch" fades through black without one. -->
<ANIMATOR>
  <MODEL type="back_sprite" id="all"/>
  $shade
  <ANIMATION name="start" active_func="fade">
    <FUNC type="1d" name="scale" handle="all.scale" linear="true"><POINT t="0" val="1"/><POINT t="0.6" val="1.3"/></FUNC>
    <FUNC type="2d" name="pos" handle="all.pos" linear="true"><POINT t="0" x="640" y="384"/><POINT t="0.6" x="640" y="384"/></FUNC>
$(fade fade shade.trans 0 1 0.6)
  </ANIMATION>
  <ANIMATION name="switch" active_func="switch">
$(fade switch shade.trans 0 1 0.4)
  </ANIMATION>
  <ANIMATION name="end" active_func="end">
    <FUNC type="1d" name="end_scale" handle="all.scale" linear="true"><POINT t="0" val="1"/><POINT t="0.4" val="1"/></FUNC>
    <FUNC type="2d" name="end_pos" handle="all.pos" linear="true"><POINT t="0" x="640" y="384"/><POINT t="0.4" x="640" y="384"/></FUNC>
$(fade end shade.trans 1 0 0.4)
  </ANIMATION>
</ANIMATOR>
XML
cat > "$out/effects/shot_switcher.xml" <<XML
<?xml version="1.0"?>
<!-- The flash switch: a white flash over the old screen, then the new one through it. -->
<ANIMATOR>
  <MODEL type="back_sprite" id="all"/>
  <MODEL type="sprite" id="flash" texture="effects/flash_white.png" x="640" y="384" scale="90" trans="0"/>
  <ANIMATION name="switch" active_func="switch">
$(fade switch flash.trans 0 1 0.25)
  </ANIMATION>
  <ANIMATION name="end" active_func="end">
$(fade end flash.trans 1 0 0.5)
  </ANIMATION>
</ANIMATOR>
XML
# The subtitles' band: a dark strip across the canvas, soft at its top and
# bottom, that keeps a line readable over a light picture.
png -size 1280x72 xc:none -fill 'rgba(10,6,2,0.62)' -draw 'rectangle -16,12 1295,59' \
    -channel A -blur 0x5 +channel "$out/effects/subtitle_band.png"
cat > "$out/effects/subtitles.xml" <<XML
<?xml version="1.0"?>
<!-- A subtitle line above the bottom of the video: bold and large on a dark
     band, faded in and out together. The letters of "JakobC_b" stand in the
     upper part of their 57-unit cells: the line is placed 10 units below the
     band's middle so that they stand in it. -->
<ANIMATOR>
  <MODEL type="sprite" id="band" texture="effects/subtitle_band.png" x="640" y="694" trans="0"/>
  <MODEL type="text" id="text" font="JakobC_b" size="28" w="1000" h="64" align_x="center" align_y="center"
         red="1" green="0.97" blue="0.86" x="640" y="704" trans="0"/>
  <ANIMATION name="show" active_func="show">
$(fade show text.trans 0 1 0.3)
$(fade show_band band.trans 0 1 0.3)
  </ANIMATION>
  <ANIMATION name="hide" active_func="hide">
$(fade hide text.trans 1 0 0.3)
$(fade hide_band band.trans 1 0 0.3)
  </ANIMATION>
</ANIMATOR>
XML
cat > "$out/effects/story_text.xml" <<XML
<?xml version="1.0"?>
<!-- The story text between two videos: the text on a dark page (the window
     starts no animation: the switchers fade it in and out). -->
<ANIMATOR>
  <MODEL type="sprite" id="page" texture="effects/fade_black.png" x="640" y="384" scale="80"/>
  <MODEL type="text" id="text" font="JakobC" size="28" w="900" h="400" align_x="center" align_y="center"
         red="0.95" green="0.9" blue="0.75" x="640" y="384"/>
</ANIMATOR>
XML

# --- Two cut-scenes of three seconds at 984 x 592, 24 frames a second: a
# sunrise over hills (cut_a), whose light brightens the green hills from dark
# to light, and a boat crossing a lake (cut_b). The video
# window shows a film at 1.3 times its size: at this size it fills the screen.
y4m() {  # file kind
    python3 - "$@" <<'PY'
import sys
path, kind = sys.argv[1], sys.argv[2]
w, h, n = 984, 592, 72
# Each row is a mask of what lies where (0 sky, 1 ground or water, 2 sun or
# boat), turned into luma values with one table per row and frame, and into
# the chroma of each 2 x 2 block by its top-left sample.
if kind == "a":
    hill = [430 + ((col % 246) - 123) ** 2 // 185 for col in range(w)]
    base = [bytes(1 if row > hill[col] else 0 for col in range(w)) for row in range(h)]
    # A warm sky and sun, green hills.
    cb, cr = bytes([100, 112, 100]) + bytes(253), bytes([150, 118, 150]) + bytes(253)
else:
    base = [bytes([1 if row > 308 else 0]) * w for row in range(h)]
    cb, cr = bytes([160] * 3) + bytes(253), bytes([110] * 3) + bytes(253)
with open(path, "wb") as f:
    f.write(f"YUV4MPEG2 W{w} H{h} F24:1 Ip A1:1 C420jpeg\n".encode())
    for i in range(n):
        f.write(b"FRAME\n")
        y, u, v = bytearray(), bytearray(), bytearray()
        for row in range(h):
            mask = bytearray(base[row])
            if kind == "a":
                # The sun, rising: a disc of radius 62 behind the hills.
                dy = row - (462 - 3 * i)
                if abs(dy) < 62:
                    half = int((62 * 62 - dy * dy) ** 0.5)
                    for col in range(max(0, 492 - half), min(w, 492 + half)):
                        if mask[col] == 0:
                            mask[col] = 2
                table = bytes([90 + i, 40 + 2 * i, 235]) + bytes(253)
            else:
                # The boat: a dark hull crossing from the left.
                if abs(row - 338) < 24:
                    left, right = max(0, 12 * i - 12), min(w, 12 * i + 132)
                    mask[left:right] = b"\x02" * max(0, right - left)
                table = bytes([170, 70 + (row // 3 + i) % 20, 20]) + bytes(253)
            y += mask.translate(table)
            if row % 2 == 0:
                u += mask[::2].translate(cb)
                v += mask[::2].translate(cr)
        f.write(bytes(y) + bytes(u) + bytes(v))
PY
}
tone() {  # file frequency
    python3 - "$@" <<'PY'
import math, struct, sys, wave
rate, seconds, freq = 22050, 3.0, float(sys.argv[2])
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    frames = bytearray()
    for i in range(int(rate * seconds)):
        t = i / rate
        env = min(1.0, t * 6) * min(1.0, (seconds - t) * 6)
        frames += struct.pack("<h", int(5000 * env * math.sin(2 * math.pi * freq * t)))
    w.writeframes(bytes(frames))
PY
}
for cut in a b; do
    y4m "$work/cutscenes/cut_$cut.y4m" "$cut"
    # A quantizer of at most 20: above it the flat skies drift into patches of another tint.
    vpxenc --quiet --debug --codec=vp8 --good --cpu-used=4 --end-usage=q --cq-level=10 --max-q=20 --kf-max-dist=48 \
        --threads=1 --webm -o "$out/video/cut_$cut.webm" "$work/cutscenes/cut_$cut.y4m" 2>/dev/null
    tone "$work/cutscenes/cut_$cut.wav" "$([ $cut = a ] && echo 294 || echo 392)"
    oggenc -Q -q 0 --serial 1 -o "$out/video/cut_$cut.ogg" "$work/cutscenes/cut_$cut.wav"
done
cat > "$out/video/subtitles.xml" <<'XML'
<?xml version="1.0"?>
<!-- Subtitle lines of the cut-scenes: times in whole seconds of sound track, labels are string keys. -->
<SUBTITLES>
  <VIDEO name="video/cut_a">
    <LINE start_time="0" end_time="1" label="sub_sunrise_1"/>
    <LINE start_time="1" end_time="3" label="sub_sunrise_2"/>
  </VIDEO>
  <VIDEO name="video/cut_b">
    <LINE start_time="0" end_time="2" label="sub_lake_1"/>
  </VIDEO>
</SUBTITLES>
XML

# --- The flash switch's sound: a bright falling chirp.
mkdir -p "$out/sound"
python3 - "$work/cutscenes/flash_tree.wav" <<'PY'
import math, struct, sys, wave
rate, seconds = 22050, 0.6
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    frames = bytearray()
    for i in range(int(rate * seconds)):
        t = i / rate
        env = min(1.0, t * 40) * (1 - t / seconds) ** 2
        frames += struct.pack("<h", int(8000 * env * math.sin(2 * math.pi * (1800 - 1200 * t) * t)))
    w.writeframes(bytes(frames))
PY
oggenc -Q -q 0 --serial 1 -o "$out/sound/flash_tree.ogg" "$work/cutscenes/flash_tree.wav"

# --- The scene runner's demo views: a hall with a door to zoom into, a
# garden behind it, and a 510 x 510 box opened as a close-up.
s=$work/cutscenes/demo/screens
mkdir -p "$s/hall" "$s/garden" "$s/box"
png -size 1280x768 xc:'#4a3a2c' -fill '#6d5843' -draw 'rectangle 0,470 1279,767' \
    -fill '#2a1e14' -draw 'rectangle 0,462 1279,474' "$s/hall/back.png"
png -size 200x320 xc:none -fill '#6a4424' -stroke '#2a1a0a' -strokewidth 6 -draw 'roundrectangle 3,3 196,316 30,30' \
    -fill '#e8d070' -stroke none -draw 'circle 160,170 160,158' "$s/hall/door.png"
png -size 140x100 xc:none -fill '#7a5230' -stroke '#3b2a1a' -strokewidth 4 -draw 'rectangle 2,2 137,97' "$s/hall/box.png"
printf 'back 0 0\ndoor 180 150\nbox 860 430\n' > "$s/hall/layers.txt"
png -size 1280x768 xc:'#8cc4e8' -fill '#4a8a3a' -draw 'rectangle 0,420 1279,767' \
    -fill '#f4e8a0' -draw 'circle 1040,140 1040,80' "$s/garden/back.png"
printf 'back 0 0\n' > "$s/garden/layers.txt"
png -size 510x510 xc:'#5a3a20' -fill '#c8a060' -draw 'rectangle 20,20 489,489' \
    -fill '#e8d070' -stroke '#3b2a1a' -strokewidth 3 -draw 'circle 255,255 255,200' "$s/box/back.png"
printf 'back 0 0\n' > "$s/box/layers.txt"
for view in hall garden box; do
    rm -rf "${out:?}/demo/screens/$view"
    mkdir -p "$out/demo/screens/$view"
    "$sheetpack" "$s/$view" "$out/demo/screens/$view" > /dev/null
done
cat > "$out/demo/screens/screens.xml" <<'XML'
<?xml version="1.0"?>
<!-- The screens mode's views: the hall (a door to zoom into, a box opened as
     a 510 x 510 close-up), the garden behind the door, and the box. -->
<QUEST>
<VIEW name="hall" type="base" back="back">
  <ENTITY id="door" defModel="door"/>
  <ENTITY id="box" defModel="box"/>
</VIEW>
<VIEW name="garden" type="base" back="back"/>
<VIEW name="box" type="child" back="back" width="510" height="510"/>
</QUEST>
XML
