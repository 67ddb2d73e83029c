#!/bin/sh
# Builds the programs and starts one of them: scripts/run.sh corvanta|quorvel [arguments]
set -e
cd "$(dirname "$0")/.."
usage="usage: scripts/run.sh corvanta|quorvel [arguments]"
if [ $# -eq 0 ]; then
    echo "$usage" >&2
    exit 2
fi
PROGRAM="$1"
shift
case "$PROGRAM" in
    corvanta | quorvel) ;;
    *)
        echo "scripts/run.sh: no program named '$PROGRAM'; the programs are corvanta and quorvel" >&2
        echo "$usage" >&2
        exit 2
        ;;
esac
scripts/deps.sh
# The same build folder as scripts/test.sh, so one command does not rebuild what the other built.
cmake -S . -B build -G Ninja -DBUILD_TESTING=ON >/dev/null
cmake --build build --target "$PROGRAM"
exec "build/$PROGRAM/$PROGRAM" "$@"
