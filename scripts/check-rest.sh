#!/bin/bash
# Plays every scenario twice with the scene runner: as the game plays it, and
# with --check-rest (every frame that would be drawn from rest is updated and
# drawn in full and must draw what it rested on; a scenario where nothing comes
# to rest checks no frame). The logs and the pictures of the two runs must be
# the same, byte for byte.
#   scripts/check-rest.sh SCENERUN [JOBS [OUT]]
# Run from the source tree's root; OUT defaults to a fresh temporary folder.
set -u
scenerun=$(realpath "$1")
jobs=${2:-4}
out=${3:-$(mktemp -d)}
mkdir -p "$out/plain" "$out/check"
export scenerun out

# Scenarios that carry on in another's folder (tests/CMakeLists.txt) run
# after it, in one job.
folder_of() {
    local f
    f=$(sed -n "s/^set(scenario_folder_$1 \([a-z0-9_]*\))$/\1/p" tests/CMakeLists.txt)
    echo "${f:-$1}"
}
play_folder() {
    local folder=$1 script name
    shift
    for script in "$@"; do
        name=$(basename "$script" .run)
        "$scenerun" --fill-shots-only --data data --out "$out/plain/$folder" "$script" >"$out/plain/$name.txt" 2>&1 ||
            echo "$name: failed as the game plays it"
        "$scenerun" --fill-shots-only --check-rest --data data --out "$out/check/$folder" "$script" \
            >"$out/check/$name.txt" 2>&1 || grep -q "no frame came to rest" "$out/check/$name.txt" ||
            echo "$name: failed with --check-rest"
    done
}
export -f play_folder
for script in tests/scenarios/*.run; do
    name=$(basename "$script" .run)
    echo "$(folder_of "$name") $script"
done | awk '{ lists[$1] = lists[$1] " " $2 } END { for (f in lists) print f lists[f] }' |
    xargs -P "$jobs" -L 1 bash -c 'play_folder "$@"' _

scripts=0 frames=0 otherwise=0 differ=0
for report in "$out"/check/*.txt; do
    line=$(grep -o 'rest check: [0-9]* frames at rest, [0-9]* drawn otherwise' "$report")
    set -- $line
    frames=$((frames + ${3:-0}))
    otherwise=$((otherwise + ${7:-0}))
    scripts=$((scripts + 1))
done
for f in $(cd "$out/plain" && find . -name '*.png' -o -name '*.log' | sort); do
    cmp -s "$out/plain/$f" "$out/check/$f" || { echo "differs: $f"; differ=$((differ + 1)); }
done
pictures=$(cd "$out/plain" && find . -name '*.png' | wc -l)
logs=$(cd "$out/plain" && find . -name '*.log' | wc -l)
echo "$scripts scenarios: $frames frames at rest checked, $otherwise drawn otherwise;" \
    "$logs logs and $pictures pictures compared, $differ differ"
[ "$otherwise" -eq 0 ] && [ "$differ" -eq 0 ]
