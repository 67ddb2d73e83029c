#!/usr/bin/env bash
# The player's start to its first answered step on a real X window, side by side with feh showing the same
# picture:
#   bench/playerstart.sh [--runs N] [--busy N] [--build DIR]
#   --runs N     starts of each program per list size, alternating quorvel and feh (default 7)
#   --busy N     N busy loops run beside them (a loaded machine; default 0)
#   --build DIR  where quorvel was built (default: build)
# Starts Xvfb at 1920x1080x24 with openbox unless DISPLAY is set, and a private session bus unless one is.
# Each quorvel start reads a c:\pictures.txt naming one 300x200 pure blue picture and a c:\sounds.txt naming
# one sound, first one line each, then 100,000 lines each; its clock runs from just before the process starts
# until the picture's blue is on the screen. Right is pressed (by the probe, through the X server's test
# extension, as a keyboard types) once the player's green stage is on the screen, which fills the window only
# when the lists are loaded (a press before that answers with a step that has no picture), and again whenever
# a step answers without the picture (the stage takes another colour) or nothing answers within half a second,
# as a user presses again. feh starts with the same picture (then with a 100,000-line file list of it) and its
# clock stops when the same blue is on the screen. A small X probe, compiled here, starts each program and
# reads one pixel of the screen every 5 ms (the figures' resolution; a read's own time, which waits while the
# server is busy drawing, is printed), 150,100 into quorvel's window (inside both places the player draws the
# picture) and the middle of feh's (which centres it). Prints every run, the medians and quorvel's over feh's
# for each list size; for quorvel also when its window was first viewable, when its green stage was first on
# the screen and how many presses it took. With the one-line lists, in the same turns, the floor Qt itself
# sets: a Qt Widgets window that only paints itself green (bench/qtfloor), when it is first viewable and when
# its green is on the screen, and quorvel's picture over that green; and the same window answering Right with
# the picture (bench/qtfloor PICTURE: Qt's image reader, then a paint), pressed as quorvel's is, the least any
# Qt program spends to a first answered step. Sound goes to SDL's dummy driver unless
# SDL_AUDIODRIVER is set. Installs what it needs with apt-get when missing. Exits 1 when a start fails (no
# window, or no picture, within 10 s) or a program does not end within 10 s of being closed.
set -u

usage() {
    echo "usage: $0 [--runs N] [--busy N] [--build DIR]" >&2
    exit 2
}
args=("$@")
RUNS=7 BUSY=0 BUILD=
while [ $# -gt 0 ]; do
    case $1 in
    --runs) [ $# -ge 2 ] || usage; RUNS=$2; shift ;;
    --busy) [ $# -ge 2 ] || usage; BUSY=$2; shift ;;
    --build) [ $# -ge 2 ] || usage; BUILD=$2; shift ;;
    *) usage ;;
    esac
    shift
done
case $RUNS in '' | *[!0-9]* | 0) echo "playerstart: --runs takes a count of at least 1" >&2; exit 2 ;; esac
case $BUSY in '' | *[!0-9]*) echo "playerstart: --busy takes a count" >&2; exit 2 ;; esac

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
PLAYER=${BUILD:-$repo/build}/quorvel/quorvel
FLOOR=${BUILD:-$repo/build}/bench/qtfloor
for built in "$PLAYER" "$FLOOR"; do
    [ -x "$built" ] || { echo "playerstart: $built is not built (cmake --build BUILD)" >&2; exit 1; }
done

need=()
command -v dbus-run-session >/dev/null || need+=(dbus dbus-bin)
[ -z "${DISPLAY:-}" ] && { command -v Xvfb >/dev/null || need+=(xvfb); command -v openbox >/dev/null || need+=(openbox); }
command -v feh >/dev/null || need+=(feh)
# A stand-in convert that only hands over to ImageMagick may come first on the PATH.
convert -version 2>/dev/null | grep -q ImageMagick || need+=(imagemagick)
command -v sox >/dev/null || need+=(sox)
command -v cc >/dev/null || need+=(gcc)
[ -e /usr/include/X11/Xlib.h ] || need+=(libx11-dev)
[ -e /usr/include/X11/extensions/XTest.h ] || need+=(libxtst-dev)
# shellcheck source=install.sh
. "$(dirname "$0")/install.sh"
install_missing playerstart "${need[@]}"

# A desktop has a session bus. Without one the first start would launch one for the display and the others
# share it; a private one, which ends with this script, makes every start alike.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec 2> >(grep -v --line-buffered 'dbus-daemon' >&2)  # its chatter about limits it may not raise
    exec dbus-run-session -- bash "$0" "${args[@]}"
fi

# shellcheck source=xsession.sh
. "$(dirname "$0")/xsession.sh"
x_session playerstart

# shellcheck source=xprobe.sh
. "$(dirname "$0")/xprobe.sh"
xprobe_build playerstart

# Drives with one-line and 100,000-line lists of the same picture and sound, and feh's file lists of it.
mkdir -p "$work/one" "$work/many"
if ! { convert -size 300x200 xc:blue "$work/one/blue.bmp" &&
    sox -n -r 22050 -c 1 -b 16 "$work/one/ding.wav" synth 0.3 sine 440; }; then
    echo "playerstart: cannot make the drive's files" >&2
    exit 1
fi
cp "$work/one/blue.bmp" "$work/one/ding.wav" "$work/many/"
lines() { awk -v n="$1" -v line="$2" 'BEGIN { for (i = 0; i < n; i++) printf "%s\r\n", line }'; }
lines 1 "blue.bmp@c:\\" >"$work/one/pictures.txt"
lines 1 "ding.wav@c:\\" >"$work/one/sounds.txt"
lines 100000 "blue.bmp@c:\\" >"$work/many/pictures.txt"
lines 100000 "ding.wav@c:\\" >"$work/many/sounds.txt"
awk -v n=100000 -v p="$work/many/blue.bmp" 'BEGIN { for (i = 0; i < n; i++) print p }' >"$work/many/feh.txt"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

for _ in $(seq "$BUSY"); do
    sh -c 'while :; do :; done' &
    started+=($!)
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "one pixel read every 5 ms; $BUSY busy loop(s) beside; $RUNS runs each, alternating; ms from the start"
for size in one many; do
    drive=$work/$size
    if [ "$size" = one ]; then
        label="one-line lists"
        feh_args=(--geometry 1920x1080+0+0 "$drive/blue.bmp")
    else
        label="100,000-line lists"
        feh_args=(--geometry 1920x1080+0+0 -f "$drive/feh.txt")
    fi
    echo "$label"
    : >"$work/q" && : >"$work/f" && : >"$work/b" && : >"$work/s"
    for run in $(seq "$RUNS"); do
        q=$(DRIVE_C=$drive probe "quorvel, $label, run $run" 150,100 0000FF --stage 00FF00 --key Right --close Escape \
            -- "$PLAYER") || exit 1
        f=$(probe "feh, $label, run $run" centre 0000FF -- feh "${feh_args[@]}") || exit 1
        echo "$q" >>"$work/q" && echo "$f" >>"$work/f"
        floor=
        if [ "$size" = one ]; then
            # The floor in the same turn, so that a machine that drifts moves both alike.
            b=$(probe "qtfloor, run $run" 150,100 00FF00 -- "$FLOOR") || exit 1
            s=$(probe "qtfloor with a step, run $run" 150,100 0000FF --stage 00FF00 --key Right --close Escape \
                -- "$FLOOR" "$drive/blue.bmp") || exit 1
            echo "$b" >>"$work/b" && echo "$s" >>"$work/s"
            floor="; bare Qt window: window $(field visible <<<"$b"), green $(field picture <<<"$b"),"
            floor+=" with a step: picture $(field picture <<<"$s")"
        fi
        echo "  run $run  quorvel: window $(field visible <<<"$q"), stage $(field stage <<<"$q")," \
            "pressed $(field pressed <<<"$q") ($(field presses <<<"$q")x), picture $(field picture <<<"$q");" \
            "feh: picture $(field picture <<<"$f")$floor"
    done
    qv=$(field visible <"$work/q" | median) qs=$(field stage <"$work/q" | median)
    qp=$(field picture <"$work/q" | median) fp=$(field picture <"$work/f" | median)
    # "reads N read_ms MEAN LONGEST" from every run of both.
    reads=$(cat "$work/q" "$work/f" | awk '{ for (i = 1; i < NF; i++) if ($i == "reads") {
            n += $(i + 1); s += $(i + 1) * $(i + 3); if ($(i + 4) > m) m = $(i + 4) } }
        END { printf "%.2f ms mean, %.2f ms longest", s / n, m }')
    echo "  medians: quorvel window $qv, stage $qs, picture $qp; feh picture $fp;" \
        "quorvel/feh $(ratio "$qp" "$fp")x (a pixel read: $reads)"
    if [ "$size" = one ]; then
        # Qt's own floor: a Qt Widgets window that does nothing but paint itself green, timed the same way.
        bg=$(field picture <"$work/b" | median) sp=$(field picture <"$work/s" | median)
        echo "  bare Qt window (bench/qtfloor, painted green): window $(field visible <"$work/b" | median)," \
            "green $bg; quorvel's picture over its green $(ratio "$qp" "$bg")x"
        echo "  the same answering Right with the picture (bench/qtfloor PICTURE): stage" \
            "$(field stage <"$work/s" | median), picture $sp, $(ratio "$sp" "$bg")x the green;" \
            "quorvel's picture over it $(ratio "$qp" "$sp")x"
    fi
done
