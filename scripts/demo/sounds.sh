#!/usr/bin/env bash
# The effect sounds that the game plays by name without a topic of their own:
# those the engine names ("pick_obj1" when an item goes into the inventory,
# "hint" when the hint flask empties, "pick_hog" for a found hidden object,
# "probirka" and "girka" when the balance's tube or a weight is put on a pan)
# and those the demo data names ("hog_complete" when a hidden-object task is
# done, "pick_box" of the entity demo). Each is a few decaying partials made
# here and encoded with oggenc (fixed serial: a rerun gives the same bytes).
# Run by scripts/make-demo-data.sh (root, build, out, work and png come from there).
set -euo pipefail
mkdir -p "$out/sound" "$work/sounds"
python3 - "$work/sounds" <<'PY'
import math, struct, sys, wave

# name: (seconds, [(start s, frequency Hz, amplitude, decay per s), ...])
SOUNDS = {
    # Into the inventory: two rising notes.
    "pick_obj1": (0.35, [(0.0, 660.0, 0.5, 9), (0.08, 990.0, 0.5, 8)]),
    # The hint: three high notes that shimmer down.
    "hint": (0.7, [(0.0, 1568.0, 0.3, 6), (0.1, 1319.0, 0.3, 6), (0.2, 1047.0, 0.35, 5), (0.0, 2093.0, 0.1, 4)]),
    # A hidden object found: a short bright pluck.
    "pick_hog": (0.25, [(0.0, 1320.0, 0.5, 18), (0.0, 2640.0, 0.15, 25)]),
    # A hidden-object task done: a rising major arpeggio.
    "hog_complete": (1.1, [(0.0, 523.0, 0.35, 4), (0.12, 659.0, 0.35, 4), (0.24, 784.0, 0.35, 4),
                           (0.36, 1047.0, 0.4, 3)]),
    # Glass: the test tube set down, high inharmonic partials.
    "probirka": (0.45, [(0.0, 2350.0, 0.35, 9), (0.0, 3710.0, 0.2, 12), (0.0, 5230.0, 0.1, 16)]),
    # Metal: a weight set down, a low knock with a ring.
    "girka": (0.35, [(0.0, 180.0, 0.6, 14), (0.0, 415.0, 0.3, 10), (0.0, 1130.0, 0.12, 20)]),
    # Wood: the demo box taken.
    "pick_box": (0.2, [(0.0, 240.0, 0.6, 30), (0.0, 610.0, 0.25, 40)]),
}

rate = 22050
for name, (seconds, partials) in SOUNDS.items():
    with wave.open(f"{sys.argv[1]}/{name}.wav", "wb") as w:
        w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
        frames = bytearray()
        for i in range(int(rate * seconds)):
            t = i / rate
            v = 0.0
            for start, freq, amp, decay in partials:
                if t >= start:
                    u = t - start
                    # A 4 ms attack keeps the onset from clicking.
                    v += amp * min(1.0, u / 0.004) * math.exp(-u * decay) * math.sin(2 * math.pi * freq * u)
            # The last 20 ms fade to silence.
            v *= min(1.0, (seconds - t) / 0.02)
            frames += struct.pack("<h", int(max(-1.0, min(1.0, v)) * 12000))
        w.writeframes(bytes(frames))
PY
for name in pick_obj1 hint pick_hog hog_complete probirka girka pick_box; do
    oggenc -Q -q 0 --serial 1 -o "$out/sound/$name.ogg" "$work/sounds/$name.wav"
done
