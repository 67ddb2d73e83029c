#!/bin/sh
# Builds the programs and starts one of them: scripts/run.sh corvanta
set -e
cd "$(dirname "$0")/.."
PROGRAM="${1:-corvanta}"
scripts/deps.sh
cmake -S . -B build -G Ninja -DBUILD_TESTING=OFF >/dev/null
cmake --build build --target "$PROGRAM"
shift 2>/dev/null || true
exec "build/$PROGRAM/$PROGRAM" "$@"
