#!/bin/sh
# Builds everything and runs every test, headless: scripts/test.sh [--sanitize] [ctest arguments]
# --sanitize builds with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of its own.
set -e
cd "$(dirname "$0")/.."
BUILD=build
SANITIZE=OFF
if [ "$1" = "--sanitize" ]; then
    BUILD=build-sanitize
    SANITIZE=ON
    shift
fi
scripts/deps.sh
scripts/format.sh --check
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
cmake -S . -B "$BUILD" -G Ninja -DBUILD_TESTING=ON -DSANITIZE="$SANITIZE" >/dev/null
cmake --build "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j2 "$@"
# The package as a distribution checks it, where lintian is installed. deps.sh leaves lintian out: it brings
# over a hundred Perl packages, and the package is a release build of its own, which a clean CI machine would
# compile from scratch.
if [ "$SANITIZE" = OFF ] && command -v lintian >/dev/null; then
    scripts/check-package.sh
fi
