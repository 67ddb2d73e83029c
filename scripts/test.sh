#!/bin/sh
# Checks the format, runs the static analysers (shellcheck on the scripts, cppcheck on the code), then builds
# everything and runs every test, headless, twice: first as built for use (build/), then with AddressSanitizer
# and UndefinedBehaviorSanitizer (build-sanitize/); last the tests of the threaded parts under
# ThreadSanitizer (scripts/tsan.sh, build-tsan/). The builds treat compiler warnings as errors.
#   scripts/test.sh [--plain | --sanitize] [ctest arguments]
# --plain or --sanitize builds and runs only that one of the two (--sanitize with ThreadSanitizer's run).
set -e
cd "$(dirname "$0")/.."
BUILDS="plain sanitize"
case "$1" in
    --plain) BUILDS=plain && shift ;;
    --sanitize) BUILDS=sanitize && shift ;;
esac
scripts/deps.sh
scripts/format.sh --check
# -x -P SCRIPTDIR: a script's sourced file is read from beside it, so what it defines there counts.
shellcheck -x -P SCRIPTDIR scripts/*.sh .ci/run bench/*.sh
echo "shellcheck: no finding in scripts/*.sh, .ci/run, bench/*.sh"
# cppcheck with the checks and suppressions listed, each with its reason, in scripts/cppcheck.conf.
if command -v cppcheck >/dev/null; then
    # shellcheck disable=SC2046 # one option a word, as the file lists them
    cppcheck $(sed -e 's/#.*//' scripts/cppcheck.conf) common platform corvanta quorvel
    echo "cppcheck: no finding in common, platform, corvanta, quorvel"
else
    echo "cppcheck is not installed (scripts/deps.sh installs it): static analysis skipped" >&2
fi
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
for kind in $BUILDS; do
    if [ "$kind" = plain ]; then
        BUILD=build SANITIZE=OFF BENCH=ON
    else
        BUILD=build-sanitize SANITIZE=ON BENCH=OFF
    fi
    cmake -S . -B "$BUILD" -G Ninja -DBUILD_TESTING=ON -DSANITIZE="$SANITIZE" -DBUILD_BENCH="$BENCH" \
        -DWERROR=ON >/dev/null
    cmake --build "$BUILD"
    ctest --test-dir "$BUILD" --output-on-failure -j2 "$@"
    # With the sanitizers, the libFuzzer targets too (tests/fuzz/, clang, build-fuzz/): 30 s each, unless only
    # some tests were asked for.
    if [ "$kind" = sanitize ] && [ $# -eq 0 ]; then scripts/fuzz.sh; fi
done
[ "$BUILDS" = plain ] || scripts/tsan.sh "$@"
# The package as a distribution checks it, where lintian is installed. deps.sh leaves lintian out: it brings
# over a hundred Perl packages, and the package is a release build of its own, which a clean CI machine would
# compile from scratch.
if [ "$BUILDS" != sanitize ] && command -v lintian >/dev/null; then
    scripts/check-package.sh
fi
