#!/usr/bin/env bash
# The kill-anywhere test: the demo's end-to-end run (demo_e2e.run) is killed
# with SIGKILL at random moments spread over it, each time in a fresh profile
# folder, and the game is started again on what the kill left there.
#
# What a kill leaves is judged from the files alone, not from what the game
# says: the last completed save of a section is the version of it (N.set.new,
# N.set or N.bak) whose MD5 equals the digest in N.md5. After each kill:
#  1. that version of "default" and of the player is printed with
#     profiledump --file, and what it holds is listed: the player, the current
#     view, the items in the inventory, the journal pages, the finished places
#     and puzzles (eff_done_* "true", or "won": a win decided whose ending had
#     not yet played, *done="true" of saved views), the deleted views;
#  2. profiledump, run on a copy of the folder as the game's next start reads
#     it, must load with no error and hold all of that;
#  3. the game starts again on the folder ("open game resume"), "play" resumes
#     the player: the start view must be the saved one and every saved item
#     must come back into the strip; the run ends and the game saves;
#  4. the save that run wrote must still hold everything of step 1.
# A kill moment is a share of the processor time of an uncut reference run,
# so the moments stay spread over the run whatever the machine's load.
#
# A plan file (optional) changes what is checked, one line each:
#   player NAME             the player the script makes (Ada)
#   kinds K...              what the finished run's profile must hold
#                           (player mode view item page done)
#   reopen VIEW X Y         a resumed game that starts in the gallery with the
#                           puzzle VIEW's finish recorded (eff_done_VIEW) opens
#                           it by clicking X Y; within the close-up it must look
#                           as it does in the game resumed on the uncut run's
#                           save, where it is done (ImageMagick compares)
#
# usage: kill_anywhere.sh SCENERUN PROFILEDUMP DATA SCRIPT OUT [PLAN]
# environment: QM_KILL_TEST=1 (else the test is skipped: exit status 77),
# QM_KILL_SEED (default: from the clock), QM_KILL_COUNT (20), QM_KILL_ONLY
# (replay that one kill of the seed), QM_KILL_JOBS (runs at once, default 2)
set -u
if [ $# -ne 5 ] && [ $# -ne 6 ]; then
    echo "usage: kill_anywhere.sh SCENERUN PROFILEDUMP DATA SCRIPT OUT [PLAN]" >&2
    exit 2
fi
if [ "${QM_KILL_TEST:-}" != 1 ]; then
    echo "kill test: skipped (it takes many minutes; QM_KILL_TEST=1 runs it)"
    exit 77
fi
scenerun=$1 profiledump=$2 data=$3 script=$4 out=$5 plan=${6:-}
player=Ada
kinds="player mode view item page done"
reopens=()
if [ -n "$plan" ]; then
    while read -r word rest; do
        case $word in
            player) player=$rest ;;
            kinds) kinds=$rest ;;
            reopen) reopens+=("$rest") ;;
        esac
    done < <(grep -v '^[[:space:]]*\(#\|$\)' "$plan")
fi
folder_name=Quillmoor.Sablemere
count=${QM_KILL_COUNT:-20}
jobs=${QM_KILL_JOBS:-2}
seed=${QM_KILL_SEED:-$(( $(date +%s%N) % 1000000 ))}
tick=$(getconf CLK_TCK)
echo "kill test: seed $seed, $count kills (replay: QM_KILL_SEED=$seed [QM_KILL_ONLY=N])"

rm -rf "$out"
mkdir -p "$out"

# Processor time used so far by a process and its threads, in clock ticks; empty once it is gone.
cpu_ticks() {
    local stat
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
    stat=${stat##*) }
    set -- $stat
    echo $(( ${12} + ${13} ))
}

# Runs the scene runner on a script; with a tick limit, kills it with SIGKILL
# once it has used that much processor time. Echoes the ticks last seen.
run_scenario() {  # out-folder script stdout-file [kill-at-ticks]
    local limit=${4:-} ticks=0 now pid
    "$scenerun" --quiet --data "$data" --out "$1" "$2" >"$3" 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        now=$(cpu_ticks "$pid")
        [ -n "$now" ] && ticks=$now
        if [ -n "$limit" ] && [ "$ticks" -ge "$limit" ]; then
            kill -KILL "$pid" 2>/dev/null
            break
        fi
        sleep 0.05
    done
    wait "$pid"
    local status=$?
    echo "$ticks"
    return $status
}

# The version of a section file that the last completed save left, or "" when
# the section was never saved; fails when files exist and none is whole.
completed_version() {  # folder number
    local base=$1/$2 digest="" file
    if [ -f "$base.md5" ] && [ "$(stat -c %s "$base.md5")" -eq 16 ]; then
        digest=$(od -An -tx1 -v "$base.md5" | tr -d ' \n')
    fi
    for file in "$base.set.new" "$base.set" "$base.bak"; do
        if [ -n "$digest" ] && [ -f "$file" ] && [ "$(md5sum <"$file" | cut -c1-32)" = "$digest" ]; then
            echo "$file"
            return 0
        fi
    done
    # A first save stopped before its digest was in place leaves only N.set.new.
    if [ ! -e "$base.set" ] && [ ! -e "$base.bak" ] && [ ! -e "$base.md5" ]; then
        return 0
    fi
    echo "no version of $2.set matches its digest ($(ls "$1" | tr '\n' ' '))" >&2
    return 1
}

# What a profile dump holds, one fact a line: "player", "mode M", "view V",
# "force V", "item I", "page P", "done KEY", "deleted V".
facts() {
    awk -v player="$player" '
        /^\[/ { block = ""; next }
        /^[A-Za-z0-9_]+: [0-9]+ bytes$/ {
            block = substr($1, 1, length($1) - 1)
            if ($2 == 1) print "deleted " block
            next
        }
        /^[^ ]/ { block = "" }
        /^users = / && index($0, ";" player ";") { print "player" }
        $1 == "game_mode_" player && $3 != "\"\"" { print "mode " substr($3, 2, length($3) - 2) }
        /^cur_view = "[^"]+"$/ { print "view " substr($3, 2, length($3) - 2) }
        /^cur_view_force = "[^"]+"$/ { print "force " substr($3, 2, length($3) - 2) }
        /^eff_done_[A-Za-z0-9_]+ = "(true|won)"$/ { print "done " $1 }
        block == "panel" && /^      <[A-Za-z_]+ id="/ {
            match($0, /id="[^"]*"/); print "item " substr($0, RSTART + 4, RLENGTH - 5)
        }
        block == "diary" && /^      <PAGE name="/ {
            match($0, /name="[^"]*"/); print "page " substr($0, RSTART + 6, RLENGTH - 7)
        }
        block != "" && /^  <[A-Za-z_]+ name="/ {
            line = $0
            while (match(line, / [a-z_]*done="true"/)) {
                print "done " block "." substr(line, RSTART + 1, RLENGTH - 8)
                line = substr(line, RSTART + RLENGTH)
            }
        }' "$@" | sort -u
}

# The facts of the last completed save in a profile folder, into a file;
# the section files as they stand are printed into dump-file.
saved_facts() {  # profile-folder facts-file dump-file
    local files=$1/$folder_name version number
    : >"$3"
    version=$(completed_version "$files" 0) || return 1
    if [ -n "$version" ]; then
        "$profiledump" --file "$version" >>"$3" 2>&1 || { echo "profiledump cannot read $version" >&2; return 1; }
        number=$(sed -n "s/^${player}_path = \"\\([0-9]*\\)\"\$/\\1/p" "$3")
        if [ -n "$number" ]; then
            version=$(completed_version "$files" "$number") || return 1
            if [ -n "$version" ]; then
                "$profiledump" --file "$version" >>"$3" 2>&1 ||
                    { echo "profiledump cannot read $version" >&2; return 1; }
            fi
        fi
    fi
    facts "$3" >"$2"
}

# The lines of the first file that the second lacks.
missing() { comm -23 "$1" "$2"; }

# The resume run's script for what the save held.
resume_script() {  # facts-file
    echo "open game resume"
    echo "wait 5.5"
    echo "expect-log ^view open game \\(start on the saved profiles\\)\$"
    if ! grep -qx player "$1"; then
        echo "expect-log ^dialog live dialogs/entername/\$"
        return
    fi
    echo "expect-no-log ^dialog live dialogs/entername/\$"
    echo "click 640 335"
    echo "wait 0.6"
    if ! grep -q '^mode ' "$1"; then
        echo "expect-log ^dialog live dialogs/mode/\$"
        echo "click 500 508"
        echo "wait 0.8"
    fi
    echo "wait 0.8"
    local view
    view=$(sed -n 's/^force //p' "$1")
    [ -n "$view" ] || view=$(sed -n 's/^view //p' "$1")
    [ -n "$view" ] || view='[^"]+'
    echo "expect-log ^event quest start: [0-9]+ views defined, start in \"$view\"\$"
    sed -n 's/^item \(.*\)/expect-log ^panel add \1$/p' "$1"
    echo "wait 2"
    [ "$view" = gallery ] || return
    local line puzzle x y
    for line in "${reopens[@]}"; do
        read -r puzzle x y <<<"$line"
        grep -qx "done eff_done_$puzzle" "$1" || continue
        echo "click $x $y"
        echo "wait 2"
        echo "expect-log ^view open $puzzle\$"
        echo "shot resumed_$puzzle.png"
        echo "click 100 300"
        echo "wait 1"
    done
}

# The pixels of the close-up that differ between two pictures of the window.
closeup_difference() {  # picture picture
    local a b
    a=$(mktemp --suffix=.png) b=$(mktemp --suffix=.png)
    convert "$1" -crop 800x600+240+21 +repage "$a" && convert "$2" -crop 800x600+240+21 +repage "$b" &&
        compare -metric AE -fuzz 8% "$a" "$b" null: 2>&1
    rm -f "$a" "$b"
}

# The puzzles a resumed game opened against the same opened in the game
# resumed on the uncut run's save (done).
reopened_problems() {  # kill-folder
    local line puzzle differ
    for line in "${reopens[@]}"; do
        read -r puzzle _ <<<"$line"
        [ -f "$1/run/resumed_$puzzle.png" ] || continue
        differ=$(closeup_difference "$1/run/resumed_$puzzle.png" "$out/done/resumed_$puzzle.png")
        # Within a thousandth of the close-up: a glint may be elsewhere.
        if ! [[ $differ =~ ^[0-9]+$ ]] || [ "$differ" -gt 480 ]; then
            echo "the resumed $puzzle does not look as the done one ($differ pixels of the close-up differ): $1/run/resumed_$puzzle.png"
        fi
    done
}

# One kill: the run killed at its moment, then the checks; prints what failed.
kill_once() {  # index limit-ticks
    local dir=$out/kill_$1 problems=() ticks status
    mkdir -p "$dir"
    ticks=$(run_scenario "$dir/run" "$script" "$dir/killed.out" "$2")
    status=$?
    local picture
    picture=$(cd "$dir/run" 2>/dev/null && ls -t -- *.png 2>/dev/null | head -n 1)
    local where="killed at $(awk -v t="$ticks" -v k="$tick" 'BEGIN { printf "%.2f", t / k }') processor seconds"
    [ "$status" -eq 137 ] || where="not killed: the run ended first with status $status"
    echo "kill $1/$count (seed $seed): $where, after the picture ${picture:-(none)}" >"$dir/report"
    # A kill before the start made the folder leaves none: the next start finds it empty.
    mkdir -p "$dir/run/profile/$folder_name"
    cp -a "$dir/run/profile" "$dir/crash"
    cp -a "$dir/run/profile" "$dir/loaded"

    # 1. The last completed save, from the files.
    if ! saved_facts "$dir/crash" "$dir/crash.facts" "$dir/crash.dump" 2>"$dir/crash.err"; then
        problems+=("the files left by the kill hold no whole save: $(cat "$dir/crash.err")")
        printf '%s\n' "${problems[@]}" >>"$dir/report"
        return 1
    fi
    # 2. The game's own reading of the folder.
    local who=()
    grep -qx player "$dir/crash.facts" && who=("$player")
    if ! XDG_DATA_HOME=$dir/loaded "$profiledump" "${who[@]}" >"$dir/loaded.dump" 2>"$dir/loaded.err" ||
        [ -s "$dir/loaded.err" ]; then
        problems+=("profiledump does not load the profile: $(cat "$dir/loaded.err")")
    fi
    facts "$dir/loaded.dump" >"$dir/loaded.facts"
    local lost
    lost=$(missing "$dir/crash.facts" "$dir/loaded.facts" | tr '\n' ',')
    [ -z "$lost" ] || problems+=("the profile as the game loads it lacks: ${lost%,}")
    # 3. The game started again on it.
    resume_script "$dir/crash.facts" >"$dir/resume.run"
    run_scenario "$dir/run" "$dir/resume.run" "$dir/resume.out" >/dev/null
    status=$?
    if [ "$status" -ne 0 ]; then
        problems+=("the start on the profile fails (status $status): $(grep -i -E 'unmet|expect' "$dir/resume.out" | head -n 5 | tr '\n' ' ')")
    fi
    local looks
    looks=$(reopened_problems "$dir")
    [ -z "$looks" ] || problems+=("$looks")
    if grep -q '^profile:' "$dir/resume.out"; then
        problems+=("the start on the profile reports: $(grep '^profile:' "$dir/resume.out" | head -n 3 | tr '\n' ' ')")
    fi
    # 4. Its own save keeps everything.
    if grep -qx player "$dir/crash.facts"; then
        grep -q "event progress of $player saved" "$dir/run/resume.log" 2>/dev/null ||
            problems+=("the resumed game did not save on leaving")
        if saved_facts "$dir/run/profile" "$dir/after.facts" "$dir/after.dump" 2>"$dir/after.err"; then
            # A start view forced once is used up by that start.
            lost=$(grep -v '^force ' "$dir/crash.facts" | missing - "$dir/after.facts" | tr '\n' ',')
            [ -z "$lost" ] || problems+=("the resumed game's save lacks: ${lost%,}")
        else
            problems+=("the resumed game's save is not whole: $(cat "$dir/after.err")")
        fi
    fi
    echo "  files: $(ls "$dir/crash/$folder_name" | tr '\n' ' ')" >>"$dir/report"
    echo "  saved: $(tr '\n' ',' <"$dir/crash.facts" | sed 's/,$//')" >>"$dir/report"
    [ ${#problems[@]} -eq 0 ] && return 0
    printf '  FAILED: %s\n' "${problems[@]}" >>"$dir/report"
    return 1
}

# The reference: the whole run, uncut, and the processor time it takes.
reference_ticks=$(run_scenario "$out/reference" "$script" "$out/reference.out") || {
    echo "kill test: the uncut run fails:" >&2
    tail -n 20 "$out/reference.out" >&2
    exit 1
}
saved_facts "$out/reference/profile" "$out/reference.facts" "$out/reference.dump" || exit 1
# The facts reader must see every kind of thing the finished demo holds, or it would check nothing.
for kind in $kinds; do
    if ! grep -q "^$kind\\b" "$out/reference.facts"; then
        echo "kill test: no \"$kind\" found in the finished demo's profile:" >&2
        cat "$out/reference.dump" >&2
        exit 1
    fi
done
# The done puzzles to compare with: the game resumed on the uncut run's save opens them.
if [ ${#reopens[@]} -gt 0 ]; then
    cp -a "$out/reference" "$out/done"
    resume_script "$out/reference.facts" >"$out/done.run"
    if ! run_scenario "$out/done" "$out/done.run" "$out/done.out" >/dev/null; then
        echo "kill test: the game resumed on the uncut run's save fails:" >&2
        tail -n 20 "$out/done.out" >&2
        exit 1
    fi
fi
echo "kill test: the uncut run takes $(awk -v t="$reference_ticks" -v k="$tick" 'BEGIN { printf "%.1f", t / k }') processor seconds"

# The moments: one in each of count equal stretches of the run, at a random place in it.
RANDOM=$seed
limits=()
for ((i = 1; i <= count; i++)); do
    share=$(( RANDOM * 32768 + RANDOM ))
    limits[i]=$(awk -v r="$reference_ticks" -v i="$i" -v n="$count" -v s="$share" \
        'BEGIN { printf "%d", r * 0.98 * (i - 1 + s / 1073741824) / n }')
done

for ((i = 1; i <= count; i++)); do
    [ -n "${QM_KILL_ONLY:-}" ] && [ "$QM_KILL_ONLY" -ne "$i" ] && continue
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n
    done
    ( kill_once "$i" "${limits[i]}"; echo $? >"$out/kill_$i/status" ) &
done
wait
failed=0
for ((i = 1; i <= count; i++)); do
    [ -f "$out/kill_$i/status" ] || continue
    [ "$(cat "$out/kill_$i/status")" -eq 0 ] || failed=1
    cat "$out/kill_$i/report"
done
if [ $failed -ne 0 ]; then
    echo "kill test: FAILED (seed $seed; the runs are in $out)"
    exit 1
fi
echo "kill test: every start loaded and resumed with nothing of its save missing"
