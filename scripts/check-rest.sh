#!/bin/bash
# Plays every scenario three times with the scene runner and compares the
# logs and the pictures of the last two runs with the first, byte for byte:
#   plain    every frame is drawn and presented (the game's --draw-every-frame);
#   check    with --check-rest: every frame that a window tree would draw from
#            rest is updated and drawn in full and must draw what it rested
#            on (a scenario where nothing comes to rest checks no frame);
#   resting  with --resting-screen: the window's device leaves out a frame
#            that shows what the screen shows already, as the game's does.
# The exit status is non-zero when a scenario fails in any run, a frame at
# rest draws otherwise, or a log or a picture differs.
#   scripts/check-rest.sh SCENERUN [JOBS [OUT]]
# Run from the source tree's root; OUT defaults to a fresh temporary folder.
set -u
scenerun=$(realpath "$1")
jobs=${2:-3}
out=${3:-$(mktemp -d)}
mkdir -p "$out/plain" "$out/check" "$out/resting"
: >"$out/failed"
export scenerun out

# Scenarios that carry on in another's folder (tests/CMakeLists.txt) run
# after it, in one job.
folder_of() {
    local f
    f=$(sed -n "s/^set(scenario_folder_$1 \([a-z0-9_]*\))$/\1/p" tests/CMakeLists.txt)
    echo "${f:-$1}"
}
# play RUN NAME FOLDER SCRIPT [OPTION]: one run of one scenario; a failure is
# noted in $out/failed. --check-rest fails a run in which no frame came to
# rest; that alone is no failure here.
play() {
    local run=$1 name=$2 folder=$3 script=$4 report="$out/$1/$2.txt"
    shift 4
    "$scenerun" --fill-shots-only "$@" --data data --out "$out/$run/$folder" "$script" >"$report" 2>&1 && return
    grep -q "no frame came to rest" "$report" && grep -q " 0 unmet expectations;" "$report" &&
        ! grep -q "drew otherwise" "$report" && return
    echo "$name: failed in the $run run (see $report)" | tee -a "$out/failed"
}
play_folder() {
    local folder=$1 script name
    shift
    for script in "$@"; do
        name=$(basename "$script" .run)
        play plain "$name" "$folder" "$script"
        play check "$name" "$folder" "$script" --check-rest
        play resting "$name" "$folder" "$script" --resting-screen
    done
}
export -f play play_folder
start=$SECONDS
for script in tests/scenarios/*.run; do
    name=$(basename "$script" .run)
    echo "$(folder_of "$name") $script"
done | awk '{ lists[$1] = lists[$1] " " $2 } END { for (f in lists) print f lists[f] }' |
    xargs -P "$jobs" -L 1 bash -c 'play_folder "$@"' _

scripts=0 frames=0 otherwise=0 presented=0 leftout=0 differ=0
for report in "$out"/check/*.txt; do
    line=$(grep -o 'rest check: [0-9]* frames at rest, [0-9]* drawn otherwise' "$report")
    set -- $line
    frames=$((frames + ${3:-0}))
    otherwise=$((otherwise + ${7:-0}))
    scripts=$((scripts + 1))
done
for report in "$out"/resting/*.txt; do
    line=$(grep -o 'resting screen: [0-9]* frames presented, [0-9]* left out' "$report")
    set -- $line
    presented=$((presented + ${3:-0}))
    leftout=$((leftout + ${6:-0}))
done
for run in check resting; do
    for f in $(cd "$out/plain" && find . -name '*.png' -o -name '*.log' | sort); do
        cmp -s "$out/plain/$f" "$out/$run/$f" || { echo "differs in the $run run: $f"; differ=$((differ + 1)); }
    done
done
failed=$(wc -l <"$out/failed")
pictures=$(cd "$out/plain" && find . -name '*.png' | wc -l)
logs=$(cd "$out/plain" && find . -name '*.log' | wc -l)
echo "$scripts scenarios in $((SECONDS - start)) s: $failed failed runs;" \
    "$frames frames at rest checked, $otherwise drawn otherwise;" \
    "$presented frames presented by the resting screen, $leftout left out;" \
    "$logs logs and $pictures pictures compared twice, $differ differ"
[ "$failed" -eq 0 ] && [ "$otherwise" -eq 0 ] && [ "$differ" -eq 0 ]
