#!/usr/bin/env bash
# Checks the include lines of the sources against the floors of the code: a
# file may include headers of its own floor and of the floors below it, never
# of a floor above. A rare upward call goes through an interface declared lower
# down (the quest's services: ui/IQuest.h) or a named global.
#
# The floors, lowest first. Each names the folders whose sources it holds; a
# file belongs to the floor of the longest folder that holds it.
#   engine/util               utilities every folder uses
#   engine/data engine/script descriptions, profiles, the Lua pool
#   engine animation          the rest of the engine and the models: a window
#                             embeds an animator, text models are the engine's
#   ui                        the dialog kit, the video model, the quest's services
#   scene                     visuals, entities, the abstract view, entity effects
#   views                     views, puzzle bases, effects
#   screens                   faders and switchers of views, menus, video windows
#   minigames                 the puzzle views
#   quest                     the game scene, its script interface, panels
#   platform tools            the machine layer and the command-line programs
# The puzzle views stand below the quest on purpose: the quest's view factory
# makes them, and a puzzle sees the quest only through ui/IQuest.h, so what a
# puzzle may ask of the game stays one short list.
# Prints one line per include against the order and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

floors=(
    "engine/util"
    "engine/data engine/script"
    "engine animation"
    "ui"
    "scene"
    "views"
    "screens"
    "minigames"
    "quest"
    "platform tools"
)

# One line per folder: "<folder> <floor number>".
table=$(for i in "${!floors[@]}"; do
    for folder in ${floors[$i]}; do echo "$folder $i"; done
done)

roots=$(for f in "${floors[@]}"; do echo "$f"; done | tr ' ' '\n' | cut -d/ -f1 | sort -u)

# Every quoted include of a source under the floors: "<file>:<line>:<included path>".
# shellcheck disable=SC2086
includes=$(git ls-files -- $(printf '%s/ ' $roots) | grep -E '\.(h|cpp)$' |
    xargs grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null |
    sed -E 's/^([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1:\2:\3/')

awk -v table="$table" -v names="$(printf '%s|' "${floors[@]}")" '
    BEGIN {
        n = split(table, rows, "\n")
        for (i = 1; i <= n; i++) { split(rows[i], f, " "); floor[f[1]] = f[2] }
        split(names, floorName, "|")
        bad = 0
    }
    # The floor of a path: its longest folder in the table, -1 for none.
    function floorOf(path,    dir, best, bestLen) {
        best = -1; bestLen = 0
        for (dir in floor)
            if (index(path, dir "/") == 1 && length(dir) > bestLen) { best = floor[dir]; bestLen = length(dir) }
        return best
    }
    {
        split($0, part, ":")
        file = part[1]; line = part[2]; target = part[3]
        from = floorOf(file); to = floorOf(target)
        if (from >= 0 && to > from) {
            printf "%s:%s: includes \"%s\" (floor \"%s\") above its floor \"%s\"\n",
                file, line, target, floorName[to + 1], floorName[from + 1]
            bad = 1
        }
    }
    END { exit bad }
' <<<"$includes" || {
    echo "check-layers: includes against the floor order (see the top of scripts/check-layers.sh)" >&2
    exit 1
}
echo "check-layers: every include keeps to the floor order"
