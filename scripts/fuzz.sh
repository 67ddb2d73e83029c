#!/bin/sh
# Builds the libFuzzer targets of tests/fuzz/ with clang in build-fuzz/, then runs each for a bounded time,
# from its committed seeds: scripts/fuzz.sh [SECONDS] (30 a target unless given). A crash, a leak, a
# sanitizer report, an input that takes too long or too much memory fails it; the input that did is left in
# build-fuzz/crashes/. Longer runs by hand, after one run of this script:
#   build-fuzz/fuzz_<unit> -max_total_time=600 build-fuzz/corpus/fuzz_<unit> tests/fuzz/seeds/fuzz_<unit>
set -e
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-30}"
CC=clang CXX=clang++ cmake -S tests/fuzz -B build-fuzz -G Ninja >/dev/null
cmake --build build-fuzz
# Qt's readers on no display; FFmpeg's and libheif's own code is not instrumented, only the wrappers are.
export QT_QPA_PLATFORM=offscreen
mkdir -p build-fuzz/crashes
for target in $(tr ';' ' ' <build-fuzz/targets.txt); do
    corpus="build-fuzz/corpus/$target"
    mkdir -p "$corpus"
    echo "fuzzing $target for $SECONDS_EACH s"
    # New inputs go to the corpus in build-fuzz/, so a second run goes on from where the first stopped; the
    # seeds stay as committed. -timeout is per input, well above the 2 s FFmpeg is given to open a song.
    if ! "build-fuzz/$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=3072 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/crashes/$target-" "$corpus" "tests/fuzz/seeds/$target" \
        >"build-fuzz/$target.log" 2>&1; then
        tail -n 60 "build-fuzz/$target.log" >&2
        echo "fuzz: $target failed; the input is in build-fuzz/crashes/ (log: build-fuzz/$target.log)" >&2
        exit 1
    fi
    grep -E '^#[0-9]+.*(DONE|cov:)' "build-fuzz/$target.log" | tail -n 1
done
echo "fuzz: no failure in $(tr ";" " " <build-fuzz/targets.txt | wc -w) targets, $SECONDS_EACH s each"
