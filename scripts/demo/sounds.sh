#!/usr/bin/env bash
# The effect sounds that the game plays by name without a topic of their own:
# those the engine names ("pick_obj1" when an item goes into the inventory,
# "hint" when the hint flask empties, "probirka" and "girka" when the
# balance's tube or a weight is put on a pan) and those the demo data names
# ("hog_complete" when a hidden-object task is done, "pick_box" of the entity
# demo). "pick_hog", a found hidden object, is made by the fish puzzle's
# generator (scripts/demo/puzzles/fish.sh). Each is a few decaying tones
# summed by scripts/demo/sound.py (voices FREQ:START:DECAY:AMP).
# Run by scripts/make-demo-data.sh (root, build, out, work and png come from there).
set -euo pipefail
mkdir -p "$out/sound"
# Into the inventory: two rising notes.
python3 "$root/scripts/demo/sound.py" "$out/sound/pick_obj1.ogg" 0.35 660:0:9:0.183 990:0.08:8:0.183
# The hint: three high notes that shimmer down.
python3 "$root/scripts/demo/sound.py" "$out/sound/hint.ogg" 0.7 1568:0:6:0.11 1319:0.1:6:0.11 1047:0.2:5:0.128 2093:0:4:0.037
# A hidden-object task done: a rising major arpeggio.
python3 "$root/scripts/demo/sound.py" "$out/sound/hog_complete.ogg" 1.1 523:0:4:0.128 659:0.12:4:0.128 784:0.24:4:0.128 1047:0.36:3:0.146
# Glass: the test tube set down, high inharmonic partials.
python3 "$root/scripts/demo/sound.py" "$out/sound/probirka.ogg" 0.45 2350:0:9:0.128 3710:0:12:0.073 5230:0:16:0.037
# Metal: a weight set down, a low knock with a ring.
python3 "$root/scripts/demo/sound.py" "$out/sound/girka.ogg" 0.35 180:0:14:0.22 415:0:10:0.11 1130:0:20:0.044
# Wood: the demo box taken.
python3 "$root/scripts/demo/sound.py" "$out/sound/pick_box.ogg" 0.2 240:0:30:0.22 610:0:40:0.092
