#!/bin/sh
# Builds the tests of the parts that run threads with ThreadSanitizer (build-tsan/) and runs them, headless.
# A race report fails the run. Only those tests are built: the rest of the code runs on one thread, and a
# whole build would double the time for no report.
#   scripts/tsan.sh [ctest arguments]
# The threaded parts and the tests that drive them:
#   platform/files     FolderReadAhead                                      test_readahead
#   platform/app       BoxWalkHost's read-ahead                             test_boxwalkhost
#   platform/sound     MixerThread, SdlLibrary's load ahead, SDL's own      test_sound
#   platform/pictures  PictureDecoder (a step's picture and the one ahead)  test_picturebox
#   corvanta           the search's walk with the read-ahead                test_search
#   quorvel            the lists read on a thread (TreeWalk), the steps'    test_playback test_show
#                      decodes, the sound's end                             test_playlists
set -e
cd "$(dirname "$0")/.."
TARGETS="test_readahead test_boxwalkhost test_sound test_picturebox test_search"
TARGETS="$TARGETS test_playback test_show test_playlists"
cmake -S . -B build-tsan -G Ninja -DBUILD_TESTING=ON -DTSAN=ON -DBUILD_BENCH=OFF -DWERROR=ON >/dev/null
# shellcheck disable=SC2086 # one target a word
cmake --build build-tsan --target $TARGETS
export QT_QPA_PLATFORM=offscreen
# No session bus: the player would hold the screen awake through it, and Qt runs the bus on a thread of its
# own, outside what is tested here.
unset DBUS_SESSION_BUS_ADDRESS
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# Reports go to files, one a process: a report, from any test, is what fails the run (below).
# scripts/tsan.supp lists, each with its reason, what is passed over inside Qt, SDL or the C library,
# which are not built with ThreadSanitizer. Options given from outside come last, so they win.
REPORTS=build-tsan/reports
rm -rf "$REPORTS"
mkdir -p "$REPORTS"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(pwd)/scripts/tsan.supp"
TSAN_OPTIONS="$TSAN_OPTIONS log_path=$(pwd)/$REPORTS/tsan ${TSAN_OPTIONS:-}"
export TSAN_OPTIONS
# ThreadSanitizer's memory layout needs fewer random bits in the addresses than some kernels give
# (vm.mmap_rnd_bits=32 stops it at start); without address randomisation it runs on any of them. Where a
# container refuses that, the tests run as they are.
NORANDOM=""
if setarch "$(uname -m)" -R true 2>/dev/null; then NORANDOM="setarch $(uname -m) -R"; fi
# Left out: the placeholders of the tests not built here (..._NOT_BUILT) and the install check.
# The run fails on a report, not on a test's own check: several tests bound a wait at 100 ms (the first
# sound's start, a sound library opened on the first song), which the slowdown overruns on a busy machine;
# the plain and ASan runs hold every test to its checks, this one looks for races while they run.
$NORANDOM ctest --test-dir build-tsan --output-on-failure -j2 --timeout 600 \
    -E '_NOT_BUILT$|^packaging\.' "$@" ||
    echo "tsan: the tests above failed their own checks under ThreadSanitizer (not a race report)" >&2
if [ -n "$(ls "$REPORTS")" ]; then
    cat "$REPORTS"/*
    echo "tsan: ThreadSanitizer reported the above (also in $REPORTS)" >&2
    exit 1
fi
echo "tsan: no ThreadSanitizer report in the threaded parts' tests"
