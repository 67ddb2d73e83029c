#!/usr/bin/env bash
# The list maker's search on a real X window, measured as a user and a screen reader meet it:
#   bench/realwindow.sh DIR PATTERN [--busy N] [--a11y] [--shot FILE] [--max-read S] [--build DIR]
#   --busy N       N busy loops run beside it (a loaded machine)
#   --a11y         the accessibility bridge on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1): a probe times round trips
#                  through the accessibility bus during the search, then reads every row and selects the last
#   --shot FILE    a screenshot of the screen during the search (default: none)
#   --shot-after S seconds into the search to take it (default 2)
#   --max-read S   stop reading rows through the bus after S seconds and report the rate (default 540)
#   --build DIR    where search_bench and a11y_probe were built (default: build, then build-a11y)
# Starts Xvfb at 1920x1080x24 with openbox unless DISPLAY is set, and always a private session bus. Runs
# search_bench once on the display, then the same search offscreen, and prints the whole process's CPU time
# up to the end of each search and their ratio (the X server's own CPU is not counted). Installs what it needs
# with apt-get when missing. Exits 1 when a run, the probe, a row read or the selection fails, 3 when the read
# was cut short by --max-read.
set -u

usage() {
    echo "usage: $0 DIR PATTERN [--busy N] [--a11y] [--shot FILE] [--shot-after S] [--max-read S] [--build DIR]" >&2
    exit 2
}
[ $# -ge 2 ] || usage
DIR=$1
PATTERN=$2
shift 2
BUSY=0 A11Y=0 SHOT='' SHOT_AFTER=2 MAX_READ=540 BUILD=''
while [ $# -gt 0 ]; do
    case $1 in
    --busy) [ $# -ge 2 ] || usage; BUSY=$2; shift ;;
    --a11y) A11Y=1 ;;
    --shot) [ $# -ge 2 ] || usage; SHOT=$2; shift ;;
    --shot-after) [ $# -ge 2 ] || usage; SHOT_AFTER=$2; shift ;;
    --max-read) [ $# -ge 2 ] || usage; MAX_READ=$2; shift ;;
    --build) [ $# -ge 2 ] || usage; BUILD=$2; shift ;;
    *) usage ;;
    esac
    shift
done
case $BUSY in '' | *[!0-9]*) echo "realwindow: --busy takes a count" >&2; exit 2 ;; esac
[ -d "$DIR" ] || { echo "realwindow: no folder $DIR" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
find_bin() {
    local b
    for b in ${BUILD:+"$BUILD"} "$repo/build" "$repo/build-a11y"; do
        [ -x "$b/bench/$1" ] && { echo "$b/bench/$1"; return; }
    done
    echo "realwindow: $1 is not built (cmake --build BUILD --target $1)" >&2
    exit 1
}
SEARCH_BENCH=$(find_bin search_bench) || exit 1
PROBE=
[ "$A11Y" = 1 ] && { PROBE=$(find_bin a11y_probe) || exit 1; }

# What this needs, installed when missing (the next machine may not have it).
need=()
command -v dbus-run-session >/dev/null || need+=(dbus dbus-bin)
[ -z "${DISPLAY:-}" ] && { command -v Xvfb >/dev/null || need+=(xvfb); command -v openbox >/dev/null || need+=(openbox); }
[ -n "$SHOT" ] && ! command -v import >/dev/null && need+=(imagemagick)
[ "$A11Y" = 1 ] && [ ! -x /usr/libexec/at-spi-bus-launcher ] && need+=(at-spi2-core)
# shellcheck source=install.sh
. "$(dirname "$0")/install.sh"
install_missing realwindow "${need[@]}"

# Everything else runs inside a private session bus, which ends with it.
if [ -z "${REALWINDOW_IN_SESSION:-}" ]; then
    # The bus daemons' chatter about activations is left out.
    exec 2> >(grep -v --line-buffered 'dbus-daemon\|SpiRegistry daemon' >&2)
    a11y=()
    [ "$A11Y" = 1 ] && a11y=(--a11y)
    REALWINDOW_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$DIR" "$PATTERN" --busy "$BUSY" \
        "${a11y[@]}" ${SHOT:+--shot "$SHOT"} --shot-after "$SHOT_AFTER" \
        --max-read "$MAX_READ" ${BUILD:+--build "$BUILD"}
fi

# shellcheck source=xsession.sh
. "$(dirname "$0")/xsession.sh"
x_session realwindow

tick=$(getconf CLK_TCK)
now() { date +%s.%N; }
# utime + stime of a process, in ms.
cpu_ms() { awk -v t="$tick" '{ sub(/^.*\) /, ""); print int(($12 + $13) * 1000 / t) }' "/proc/$1/stat" 2>/dev/null; }
status_kib() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status" 2>/dev/null; }

# Waits until the phases file says "done" (or the process has gone), polling closely so that little of what
# follows the search is counted.
wait_done() {
    while ! grep -qx 'done' "$2" 2>/dev/null; do
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.01
    done
}
# Waits until search_bench has printed its last line (it then lingers).
wait_printed() {
    local last=$3
    until grep -q "$last" "$2" 2>/dev/null; do
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.05
    done
}

for _ in $(seq "$BUSY"); do
    sh -c 'while :; do :; done' &
    started+=($!)
done

# On the display.
real_env=(QT_QPA_PLATFORM=xcb)
real_args=(--show --no-tools --phases "$work/phases.real" --runs 1 --linger 86400)
last_line='^accessibility'
if [ "$A11Y" = 1 ]; then
    real_env+=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
    real_args+=(--read-back --dump "$work/rows")
    last_line='rows read back'
fi
wall0=$(now)
env "${real_env[@]}" "$SEARCH_BENCH" "$DIR" "$PATTERN" "${real_args[@]}" >"$work/real.out" 2>"$work/real.err" &
real=$!
started+=("$real")
if [ "$A11Y" = 1 ]; then
    "$PROBE" --pid "$real" --probe --phases "$work/phases.real" >"$work/probe.out" 2>&1 &
    probe=$!
    started+=("$probe")
fi
if [ -n "$SHOT" ]; then
    ( sleep "$SHOT_AFTER"; grep -qx 'done' "$work/phases.real" 2>/dev/null && echo "realwindow: the search ended before the screenshot" >&2
      import -window root "$SHOT" ) &
    started+=($!)
fi
if ! wait_done "$real" "$work/phases.real"; then
    echo "realwindow: search_bench on the display ended early" >&2
    cat "$work/real.out" "$work/real.err" >&2
    exit 1
fi
real_cpu=$(cpu_ms "$real")
real_rss=$(status_kib "$real" VmRSS)
real_wall=$(awk -v a="$wall0" -v b="$(now)" 'BEGIN { print b - a }')
wait_printed "$real" "$work/real.out" "$last_line"
real_cpu_printed=$(cpu_ms "$real")
probe_status=0
if [ "$A11Y" = 1 ]; then
    wait "$probe"
    probe_status=$?
    # Every row through the bus, after the search and search_bench's own read-back.
    cpu_before_read=$(cpu_ms "$real")
    "$PROBE" --pid "$real" --read-all --expect "$work/rows" --max-seconds "$MAX_READ" >"$work/read.out" 2>&1
    read_status=$?
    read_cpu=$(($(cpu_ms "$real") - cpu_before_read))
    read_rss=$(status_kib "$real" VmRSS)
    read_hwm=$(status_kib "$real" VmHWM)
fi
kill "$real" 2>/dev/null
wait "$real" 2>/dev/null

# The same search offscreen, under the same load.
wall0=$(now)
QT_QPA_PLATFORM=offscreen QT_LINUX_ACCESSIBILITY_ALWAYS_ON='' "$SEARCH_BENCH" "$DIR" "$PATTERN" --no-tools \
    --phases "$work/phases.off" --runs 1 --linger 86400 >"$work/off.out" 2>"$work/off.err" &
off=$!
started+=("$off")
if ! wait_done "$off" "$work/phases.off"; then
    echo "realwindow: search_bench offscreen ended early" >&2
    cat "$work/off.out" "$work/off.err" >&2
    exit 1
fi
off_cpu=$(cpu_ms "$off")
off_rss=$(status_kib "$off" VmRSS)
off_wall=$(awk -v a="$wall0" -v b="$(now)" 'BEGIN { print b - a }')
wait_printed "$off" "$work/off.out" '^accessibility'
kill "$off" 2>/dev/null
wait "$off" 2>/dev/null

echo "== search_bench on the display ($DISPLAY, $(xdotool getdisplaygeometry 2>/dev/null | tr ' ' x)), busy loops: $BUSY, accessibility bridge: $([ "$A11Y" = 1 ] && echo on || echo off)"
cat "$work/real.out"
grep -v '^$' "$work/real.err" | grep -v 'QStandardPaths\|propagateSizeHints' | sed 's/^/stderr: /'
if [ "$A11Y" = 1 ]; then
    echo "== a11y_probe during the search (exit $probe_status)"
    cat "$work/probe.out"
    echo "== a11y_probe reading every row after it (exit $read_status)"
    cat "$work/read.out"
    echo "list maker's CPU for the bus read: $read_cpu ms; its memory after: $read_rss KiB resident, peak $read_hwm KiB"
fi
echo "== search_bench offscreen"
cat "$work/off.out"
echo "== whole process, start to the end of the search (CPU from /proc/PID/stat)"
printf '%-10s %9s %9s %12s\n' "" "wall s" "cpu ms" "rss KiB"
printf '%-10s %9.2f %9d %12d\n' display "$real_wall" "$real_cpu" "$real_rss"
printf '%-10s %9.2f %9d %12d\n' offscreen "$off_wall" "$off_cpu" "$off_rss"
echo "cpu ratio display/offscreen: $(awk -v a="$real_cpu" -v b="$off_cpu" 'BEGIN { printf "%.2f", a / b }')   (display, after printing: $real_cpu_printed ms)"
status=0
[ "$probe_status" = 0 ] || status=1
[ "$A11Y" = 1 ] && [ "$read_status" != 0 ] && status=$read_status
exit "$status"
