#!/usr/bin/env bash
# The list maker's start to its first painted window on a real X window, side by side with the floor Qt itself
# sets (bench/qtfloor, a Qt Widgets window that only paints itself green):
#   bench/makerstart.sh [--runs N] [--busy N] [--build DIR] [--maker PROGRAM]
#   --runs N         starts of each, alternating (default 15)
#   --busy N         N busy loops run beside them (a loaded machine; default 0)
#   --build DIR      where corvanta and qtfloor were built (default: build)
#   --maker PROGRAM  the list maker to start (default: DIR/corvanta/corvanta), to set two builds side by side
# Starts Xvfb at 1920x1080x24 with openbox unless DISPLAY is set, and a private session bus unless one is. The
# list maker starts in a folder holding a few subfolders and text files, as its folder and file boxes show
# them. The probe (bench/xprobe.c, compiled here) starts each program and reads one pixel of its window every
# 5 ms: for the list maker, the window's own grey below its last controls, which only its first paint puts
# there; for the floor, its green. Prints every run, the medians (when each window was first viewable and
# when its paint was on the screen) and the list maker's over the floor's. Installs what it needs with
# apt-get when missing. Exits 1 when a start fails (no window, or no paint, within 10 s).
set -u

usage() {
    echo "usage: $0 [--runs N] [--busy N] [--build DIR] [--maker PROGRAM]" >&2
    exit 2
}
args=("$@")
RUNS=15 BUSY=0 BUILD='' MAKER=''
while [ $# -gt 0 ]; do
    case $1 in
    --runs) [ $# -ge 2 ] || usage; RUNS=$2; shift ;;
    --busy) [ $# -ge 2 ] || usage; BUSY=$2; shift ;;
    --build) [ $# -ge 2 ] || usage; BUILD=$2; shift ;;
    --maker) [ $# -ge 2 ] || usage; MAKER=$2; shift ;;
    *) usage ;;
    esac
    shift
done
case $RUNS in '' | *[!0-9]* | 0) echo "makerstart: --runs takes a count of at least 1" >&2; exit 2 ;; esac
case $BUSY in '' | *[!0-9]*) echo "makerstart: --busy takes a count" >&2; exit 2 ;; esac

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
MAKER=${MAKER:-${BUILD:-$repo/build}/corvanta/corvanta}
FLOOR=${BUILD:-$repo/build}/bench/qtfloor
for built in "$MAKER" "$FLOOR"; do
    [ -x "$built" ] || { echo "makerstart: $built is not built (cmake --build BUILD)" >&2; exit 1; }
done

need=()
command -v dbus-run-session >/dev/null || need+=(dbus dbus-bin)
[ -z "${DISPLAY:-}" ] && { command -v Xvfb >/dev/null || need+=(xvfb); command -v openbox >/dev/null || need+=(openbox); }
command -v cc >/dev/null || need+=(gcc)
[ -e /usr/include/X11/Xlib.h ] || need+=(libx11-dev)
[ -e /usr/include/X11/extensions/XTest.h ] || need+=(libxtst-dev)
# shellcheck source=install.sh
. "$(dirname "$0")/install.sh"
install_missing makerstart "${need[@]}"

# A desktop has a session bus; a private one, which ends with this script, makes every start alike.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec 2> >(grep -v --line-buffered 'dbus-daemon' >&2)  # its chatter about limits it may not raise
    exec dbus-run-session -- bash "$0" "${args[@]}"
fi

# shellcheck source=xsession.sh
. "$(dirname "$0")/xsession.sh"
x_session makerstart

# shellcheck source=xprobe.sh
. "$(dirname "$0")/xprobe.sh"
xprobe_build makerstart

# The folder the list maker starts in, as drive c:.
drive=$work/drive
if ! { mkdir -p "$drive/music" "$drive/photos" "$drive/lists" && touch "$drive/pictures.txt" "$drive/sounds.txt"; }; then
    echo "makerstart: cannot make the drive's folder" >&2
    exit 1
fi

for _ in $(seq "$BUSY"); do
    sh -c 'while :; do :; done' &
    started+=($!)
done

echo "one pixel read every 5 ms; $BUSY busy loop(s) beside; $RUNS runs each, alternating; ms from the start"
: >"$work/m" && : >"$work/b"
for run in $(seq "$RUNS"); do
    # Fusion's window grey (239,239,239), 100,950 into the maximized window: below the last controls.
    m=$(cd "$drive" && DRIVE_C=$drive probe "list maker, run $run" 100,950 EFEFEF -- "$MAKER") || exit 1
    b=$(probe "qtfloor, run $run" 150,100 00FF00 -- "$FLOOR") || exit 1
    echo "$m" >>"$work/m" && echo "$b" >>"$work/b"
    echo "  run $run  list maker: window $(field visible <<<"$m"), painted $(field picture <<<"$m");" \
        "bare Qt window: window $(field visible <<<"$b"), green $(field picture <<<"$b")"
done
mp=$(field picture <"$work/m" | median) bp=$(field picture <"$work/b" | median)
echo "  medians: list maker window $(field visible <"$work/m" | median), painted $mp;" \
    "bare Qt window $(field visible <"$work/b" | median), green $bp;" \
    "list maker over the bare window $(awk -v a="$mp" -v b="$bp" 'BEGIN { printf "%.2f", a / b }')x"
