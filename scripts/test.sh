#!/bin/sh
# Builds everything and runs every test, headless.
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
cmake -S . -B build-tests -G Ninja -DBUILD_TESTING=ON >/dev/null
cmake --build build-tests
ctest --test-dir build-tests --output-on-failure -j2 "$@"
