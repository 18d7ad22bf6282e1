#!/usr/bin/env bash
# Videos: the demo cut-scene "video/intro" (a VP8 WebM file, its sound track
# and the frame-rate table) and the small files the video tests read from
# tests/data/video. Every picture is drawn here in Y'CbCr and encoded by
# vpxenc (package vpx-tools) in its deterministic mode, so a rerun gives the
# same bytes; sounds are encoded by oggenc.
# Run by scripts/make-demo-data.sh with root, out and work exported.
set -euo pipefail
command -v vpxenc >/dev/null || { echo "video.sh: vpxenc is missing (package vpx-tools)" >&2; exit 1; }
fixtures=$root/tests/data/video
mkdir -p "$out/video" "$fixtures" "$work/video"

# y4m <file> <width> <height> <frames> <kind>: writes I420 frames.
#   steps: frame i is a flat grey of luma 40 + 15 i (the tests check the order)
#   intro: a drifting colour wash with a light disc crossing it
y4m() {
    python3 - "$@" <<'PY'
import math, sys
path, w, h, n, kind = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
with open(path, "wb") as f:
    f.write(f"YUV4MPEG2 W{w} H{h} F24:1 Ip A1:1 C420jpeg\n".encode())
    for i in range(n):
        f.write(b"FRAME\n")
        if kind == "steps":
            f.write(bytes([40 + 15 * i]) * (w * h) + bytes([128]) * (w * h // 2))
            continue
        cx, cy, r = (i * w) // n, h // 2, h // 4
        y = bytearray(w * h)
        for row in range(h):
            for col in range(w):
                inside = (col - cx) ** 2 + (row - cy) ** 2 < r * r
                y[row * w + col] = 230 if inside else 60 + (col + row + 3 * i) % 80
        u = bytearray(128 + int(40 * math.sin((col + 2 * i) / 20.0)) for row in range(h // 2) for col in range(w // 2))
        v = bytearray(128 + int(40 * math.cos((row + i) / 15.0)) for row in range(h // 2) for col in range(w // 2))
        f.write(bytes(y) + bytes(u) + bytes(v))
PY
}
encode() {  # codec input output [extra vpxenc options]
    local codec=$1 input=$2 output=$3; shift 3
    vpxenc --quiet --debug --codec="$codec" --good --cpu-used=4 --end-usage=q --cq-level=8 \
        --kf-max-dist=48 --threads=1 "$@" -o "$output" "$input" 2>/dev/null
}

# --- The demo cut-scene: two seconds at 320 x 192 with a tone under it.
y4m "$work/video/intro.y4m" 320 192 48 intro
encode vp8 "$work/video/intro.y4m" "$out/video/intro.webm" --webm
python3 - "$work/video/intro.wav" <<'PY'
import math, struct, sys, wave
rate, seconds = 22050, 2.0
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
    frames = bytearray()
    for i in range(int(rate * seconds)):
        t = i / rate
        env = min(1.0, t * 8) * min(1.0, (seconds - t) * 8)
        frames += struct.pack("<h", int(7000 * env * math.sin(2 * math.pi * (330 + 60 * t) * t)))
    w.writeframes(bytes(frames))
PY
oggenc -Q -q 0 --serial 1 -o "$out/video/intro.ogg" "$work/video/intro.wav"
cat > "$out/video/framerate.xml" <<'XML'
<?xml version="1.0"?>
<VIDEOS>
  <VIDEO name="video/intro" rate="24"/>
</VIDEOS>
XML

# --- Test files: twelve flat frames of rising grey at 64 x 48 (VP8, WebM and
# IVF), the same picture encoded as VP9, and the WebM file with its track
# header turned down to 32 x 24, so that every frame is larger than it says.
y4m "$work/video/steps.y4m" 64 48 12 steps
encode vp8 "$work/video/steps.y4m" "$fixtures/steps.webm" --webm
encode vp8 "$work/video/steps.y4m" "$fixtures/steps.ivf" --ivf
encode vp9 "$work/video/steps.y4m" "$fixtures/steps_vp9.webm" --webm --limit=2
python3 - "$fixtures/steps.webm" "$fixtures/steps_small_header.webm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
# PixelWidth (B0) and PixelHeight (BA), one byte each: 64 and 48 become 32 and 24.
for old, new in ((b"\xb0\x81\x40", b"\xb0\x81\x20"), (b"\xba\x81\x30", b"\xba\x81\x18")):
    assert data.count(old) == 1, old
    data = data.replace(old, new)
open(sys.argv[2], "wb").write(data)
PY

# --- Seeds of the WebM fuzz harness: the test videos (the IVF one for the
# probes of a command-line decoder) and the raw form of the VP8 frames (each
# preceded by its size as 4 little-endian bytes).
seeds=$root/tests/fuzz/corpus/WebM
mkdir -p "$seeds"
cp "$fixtures/steps.webm" "$fixtures/steps_vp9.webm" "$fixtures/steps_small_header.webm" "$fixtures/steps.ivf" "$seeds/"
python3 - "$fixtures/steps.ivf" "$seeds/steps.vp8" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
out, at = bytearray(), 32
while at + 12 <= len(data):
    size = struct.unpack_from("<I", data, at)[0]
    out += struct.pack("<I", size) + data[at + 12:at + 12 + size]
    at += 12 + size
open(sys.argv[2], "wb").write(bytes(out))
PY
