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
