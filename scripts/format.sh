#!/bin/sh
# Applies the committed .clang-format to every source file: scripts/format.sh [--check]
# With --check nothing is changed, and the script fails when a file is not formatted.
set -e
cd "$(dirname "$0")/.."
FILES=$(find common platform corvanta quorvel tests bench -name '*.cpp' -o -name '*.h' | sort)
if [ "$1" = "--check" ]; then
    # shellcheck disable=SC2086 # one file a word; no source file's name has a space
    clang-format --dry-run --Werror $FILES
    echo "format: $(echo "$FILES" | wc -l) files as .clang-format has them"
else
    # shellcheck disable=SC2086 # as above
    clang-format -i $FILES
fi
