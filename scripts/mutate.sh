#!/bin/sh
# Puts one-line faults (mutants) into a copy of the committed code, one at a time, and runs the tests named for
# each: a test that fails catches the fault, one that passes lets it survive. Run by hand, not in CI.
#   scripts/mutate.sh [--only PATTERN] [--keep-going] [--timeout SECONDS] [--table FILE] [--dir DIR]
#                     [--no-baseline]
# The rows are in tests/mutants.txt (its head says the form). --only runs the rows whose line matches the
# extended regular expression PATTERN (grep -E); --keep-going runs every row where the run otherwise stops at
# the first row neither caught nor marked equivalent; --timeout bounds each test run (default 300 s; a run
# that takes longer counts as caught, the fault hung the test). --dir is the work folder (default
# /tmp/corvanta-mutate): it holds the copy of HEAD (src/), its build (build/) and a log per row (logs/), and is
# reused, so a run rebuilds only what the mutants and new commits touch. --no-baseline skips the run of the
# named tests on the unchanged copy (which makes sure they pass before any fault is put in). A stale row, one
# whose original text is not in its file exactly once, fails the run before anything is built: the table is
# to be updated to the code first.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
TABLE=$ROOT/tests/mutants.txt
WORK=/tmp/corvanta-mutate
ONLY=
KEEP_GOING=0
TIMEOUT=300
BASELINE=1

usage() { # usage STATUS: the lines above, to standard error when the command line was wrong
    if [ "$1" = 0 ]; then sed -n '2,12s/^# \{0,1\}//p' "$0"; else sed -n '4,5s/^# //p' "$0" >&2; fi
    exit "$1"
}

while [ $# -gt 0 ]; do
    case "$1" in
        --only) [ $# -ge 2 ] || usage 2; ONLY=$2; shift 2 ;;
        --keep-going|-k) KEEP_GOING=1; shift ;;
        --timeout) [ $# -ge 2 ] || usage 2; TIMEOUT=$2; shift 2 ;;
        --table) [ $# -ge 2 ] || usage 2; TABLE=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
        --dir) [ $# -ge 2 ] || usage 2; WORK=$2; shift 2 ;;
        --no-baseline) BASELINE=0; shift ;;
        -h|--help) usage 0 ;;
        *) usage 2 ;;
    esac
done

SRC=$WORK/src
BUILD=$WORK/build
LOGS=$WORK/logs
ROWS=$WORK/rows.txt
mkdir -p "$SRC" "$LOGS"
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy

# The rows to run, comments and blank lines left out: "id | file | original | mutated | tests | kind | status".
grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' "$TABLE" | { if [ -n "$ONLY" ]; then grep -E -- "$ONLY" || true; else cat; fi; } >"$ROWS"
if [ ! -s "$ROWS" ]; then
    echo "mutate: no row of $TABLE to run" >&2
    exit 2
fi

field() { # field N LINE: the row's Nth field, trimmed
    printf '%s\n' "$2" | awk -F ' [|] ' -v n="$1" '{ s = $n; gsub(/^[ \t]+|[ \t]+$/, "", s); print s }'
}

# mutate FILE ORIGINAL MUTATED: the file with the original text replaced, on standard output; fails when the
# text is not in it exactly once. awk reads the texts from the environment, where no backslash is taken as an
# escape.
mutate() {
    [ -f "$1" ] || return 1
    ORIGINAL=$2 MUTATED=$3 awk '
        { text = text $0 "\n" }
        END {
            o = ENVIRON["ORIGINAL"]; m = ENVIRON["MUTATED"]
            n = 0; rest = text
            while ((i = index(rest, o)) > 0) { n++; at = i; rest = substr(rest, i + length(o)) }
            if (n != 1) exit 1
            i = index(text, o)
            printf "%s", substr(text, 1, i - 1) m substr(text, i + length(o))
        }' "$1"
}

# The copy of HEAD. Only files whose content changed are written, so the build there stays incremental; a file
# left mutated by a run that was stopped is put back the same way.
STAGE=$WORK/stage
rm -rf "$STAGE" && mkdir -p "$STAGE"
(cd "$ROOT" && git archive HEAD) | tar -x -C "$STAGE"
(cd "$STAGE" && find . -type f) | while IFS= read -r f; do
    if ! cmp -s "$STAGE/$f" "$SRC/$f"; then
        mkdir -p "$(dirname "$SRC/$f")"
        cp "$STAGE/$f" "$SRC/$f"
    fi
done
(cd "$SRC" && find . -type f) | while IFS= read -r f; do
    [ -e "$STAGE/$f" ] || rm -f "$SRC/$f"
done
rm -rf "$STAGE"
echo "mutate: copy of $(cd "$ROOT" && git rev-parse --short HEAD) in $SRC"

# The rows picked (every row without --only) are checked against the copy before the long part begins.
STALE=
while IFS= read -r row; do
    if ! mutate "$SRC/$(field 2 "$row")" "$(field 3 "$row")" "$(field 4 "$row")" >/dev/null; then
        STALE="$STALE $(field 1 "$row")"
    fi
done <"$ROWS"
if [ -n "$STALE" ]; then
    echo "mutate: stale rows, whose original text is not in their file exactly once:$STALE" >&2
    echo "mutate: update them to the code in $TABLE" >&2
    exit 1
fi

if [ ! -f "$BUILD/build.ninja" ]; then
    nice -n 10 cmake -S "$SRC" -B "$BUILD" -G Ninja -DBUILD_TESTING=ON -DSANITIZE=OFF -DWERROR=OFF >/dev/null
fi

# A tests field is a space-separated list of test programs, each with an optional GoogleTest filter after a
# colon (test_sound:SoundTest.WavQuirks*).
targets_of() { for t in $1; do printf '%s ' "${t%%:*}"; done; }

# run_tests TESTS LOG: 0 when every test passes, 1 when one fails or runs past the timeout.
run_tests() {
    for t in $1; do
        name=${t%%:*}
        filter='*'
        case "$t" in *:*) filter=${t#*:} ;; esac
        if ! timeout -k 10 "$TIMEOUT" "$BUILD/tests/$name" --gtest_brief=1 --gtest_fail_fast \
            --gtest_filter="$filter" </dev/null >>"$2" 2>&1; then
            echo "mutate: $t failed or timed out" >>"$2"
            return 1
        fi
    done
    return 0
}

build() { # build TARGETS LOG
    # shellcheck disable=SC2086 # one target a word
    nice -n 10 ninja -C "$BUILD" -j2 $1 </dev/null >>"$2" 2>&1
}

START=$(date +%s)

if [ "$BASELINE" = 1 ]; then
    all=$(while IFS= read -r row; do field 5 "$row"; done <"$ROWS" | tr ' ' '\n' | sort -u | tr '\n' ' ')
    echo "mutate: building and running the named tests unchanged: $all"
    : >"$LOGS/baseline.log"
    if ! build "$(targets_of "$all")" "$LOGS/baseline.log"; then
        echo "mutate: the unchanged copy does not build; see $LOGS/baseline.log" >&2
        exit 1
    fi
    if ! run_tests "$all" "$LOGS/baseline.log"; then
        echo "mutate: a test fails on the unchanged copy, so no fault can be judged; see $LOGS/baseline.log" >&2
        exit 1
    fi
fi

# Put back the file a row changed, also when the run is stopped. A fresh write (not a copy keeping the old
# time) makes the next build recompile it.
CURRENT=
restore() {
    if [ -n "$CURRENT" ]; then
        cat "$WORK/original" >"$CURRENT"
        CURRENT=
    fi
}
trap 'restore' EXIT
trap 'restore; exit 130' INT TERM

caught=0 survived=0 equivalent=0 failed=0 stale=0 total=0
SURVIVORS=
while IFS= read -r row; do
    id=$(field 1 "$row")
    file=$(field 2 "$row")
    original=$(field 3 "$row")
    mutated=$(field 4 "$row")
    tests=$(field 5 "$row")
    status=$(field 7 "$row")
    log=$LOGS/$id.log
    total=$((total + 1))
    : >"$log"
    rowStart=$(date +%s)
    # Found current above; the original text must still be in the file exactly once.
    result=
    cp "$SRC/$file" "$WORK/original"
    CURRENT=$SRC/$file
    if ! mutate "$WORK/original" "$original" "$mutated" >"$WORK/mutant"; then
        result=stale
        CURRENT=
    else
        cat "$WORK/mutant" >"$SRC/$file"
    fi
    if [ -z "$result" ]; then
        if ! build "$(targets_of "$tests")" "$log"; then
            result=build-failed
        elif run_tests "$tests" "$log"; then
            result=survived
        else
            result=caught
        fi
    fi
    restore
    case "$result" in
        caught) caught=$((caught + 1)) ;;
        survived)
            case "$status" in
                equivalent*) equivalent=$((equivalent + 1)); result="survived, equivalent" ;;
                *) survived=$((survived + 1)); SURVIVORS="$SURVIVORS $id" ;;
            esac ;;
        build-failed) failed=$((failed + 1)) ;;
        stale) stale=$((stale + 1)) ;;
    esac
    printf '%-12s %-22s %4ss  %s\n' "$id" "$result" "$(($(date +%s) - rowStart))" "$file"
    case "$result" in
        caught|"survived, equivalent") ;;
        *)
            if [ "$KEEP_GOING" = 0 ]; then
                echo "mutate: stopped at $id ($result; see $log); --keep-going runs every row"
                break
            fi ;;
    esac
done <"$ROWS"

[ -z "$SURVIVORS" ] || echo "survivors:$SURVIVORS"
echo "mutate: $total mutants: $caught caught, $survived survived, $equivalent equivalent (survived as" \
    "expected), $failed did not build, $stale stale; $(($(date +%s) - START)) s"
[ "$survived" = 0 ] && [ "$failed" = 0 ] && [ "$stale" = 0 ]
