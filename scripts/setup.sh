#!/usr/bin/env bash
# Installs what the project needs, builds it, and runs the game or the tests.
#   scripts/setup.sh run    install, build the game alone (release) and run it on data/
#   scripts/setup.sh test   install, build (sanitizers on) and run every test, then
#                           replay the seed corpora through the libFuzzer programs
#   scripts/setup.sh deps   install the Debian packages only
#   scripts/setup.sh build  install and build the release tree only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc 2>/dev/null || echo 2)

install_deps() {
    mapfile -t pkgs < <(grep -v '^#' scripts/packages.txt | grep -v '^$')
    missing=()
    for p in "${pkgs[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_build() {  # dir, cmake options... [-- build targets...]
    local dir=$1; shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    for t in "$@"; do targets+=(--target "$t"); done
    cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
    cmake --build "$dir" -j "$jobs" "${targets[@]}"
}

headless() {  # runs a command with a virtual X display when none is there
    if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; fi
}

case "${1:-}" in
    deps)
        install_deps ;;
    build)
        install_deps
        configure_build build/release -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF ;;
    run)
        install_deps
        # Only the game: the tools and benchmarks of the tree wait for "build".
        configure_build build/release -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -- quillmoor
        shift
        exec build/release/quillmoor "$@" ;;
    test)
        install_deps
        # The sanitizer trees build at -O1 with line tables only: reports keep their
        # files and lines, and a cold build takes about half the time of -O2 -g.
        # They compile their sources in batches (QM_UNITY), which parses the
        # headers once per batch instead of once per source.
        checked=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
                 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DQM_BENCHMARKS=OFF -DQM_UNITY=ON)
        configure_build build/test "${checked[@]}" -DQM_SANITIZE=ON
        export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true
        cd build/test
        headless ctest --output-on-failure -j "$jobs"
        # The threaded code's tests again under ThreadSanitizer, in a tree of their own.
        if compgen -G "$root/tests/threads/*.cpp" >/dev/null; then
            cd "$root"
            cmake -S . -B build/tsan -G Ninja "${checked[@]}" -DQM_TSAN=ON >/dev/null
            cmake --build build/tsan -j "$jobs" --target test_threads
            cd build/tsan
            headless ctest --output-on-failure -j "$jobs" -L threads
        fi
        # The libFuzzer programs, built by clang in a tree of their own (those
        # programs alone: the tree above replays the same corpora through its
        # own harnesses), each run once over every file of its seed corpus
        # (named with full paths: the harnesses work in folders of their own);
        # a run in which no input reached the harness's reader fails.
        cd "$root"
        fuzzers=()
        for src in tests/fuzz/*Fuzz.cpp; do
            name=$(basename "$src" Fuzz.cpp)
            fuzzers+=("fuzz_$name")
        done
        CC=clang CXX=clang++ configure_build build/fuzz "${checked[@]}" -DQM_FUZZ=ON -- "${fuzzers[@]}"
        for fuzzer in "${fuzzers[@]}"; do
            QM_SOURCE_DIR="$root" "build/fuzz/tests/$fuzzer" "$root/tests/fuzz/corpus/${fuzzer#fuzz_}"/*
        done ;;
    *)
        echo "usage: scripts/setup.sh run|test|deps|build" >&2
        exit 2 ;;
esac
