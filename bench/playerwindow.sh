#!/usr/bin/env bash
# The player on a real X window, started and closed as a user does:
#   bench/playerwindow.sh [--runs N] [--farewell SECONDS] [--build DIR]
#   --runs N          starts per measurement (default 5)
#   --farewell S      length of the c:\goodbye.wav made for the second set of closes (default 1.5)
#   --build DIR       where quorvel was built (default: build)
# Starts Xvfb at 1920x1080x24 with openbox unless DISPLAY is set. Each start reads the window's frame and
# client area back (xwininfo, xprop) and the top of the button row from a screenshot (the first row below the stage's
# middle that is not the stage's green), then closes the window through the window manager (wmctrl -c) and
# times the close request to the process's exit: first with no farewell sound, then with one of the given
# length. Sound goes to SDL's dummy driver unless SDL_AUDIODRIVER is set. Installs what it needs with apt-get
# when missing. Exits 1 when a start or a close fails, 3 when the starts did not all see the same layout.
set -u

usage() {
    echo "usage: $0 [--runs N] [--farewell SECONDS] [--build DIR]" >&2
    exit 2
}
RUNS=5 FAREWELL=1.5 BUILD=
while [ $# -gt 0 ]; do
    case $1 in
    --runs) [ $# -ge 2 ] || usage; RUNS=$2; shift ;;
    --farewell) [ $# -ge 2 ] || usage; FAREWELL=$2; shift ;;
    --build) [ $# -ge 2 ] || usage; BUILD=$2; shift ;;
    *) usage ;;
    esac
    shift
done
case $RUNS in '' | *[!0-9]*) echo "playerwindow: --runs takes a count" >&2; exit 2 ;; esac

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
PLAYER=${BUILD:-$repo/build}/quorvel/quorvel
[ -x "$PLAYER" ] || { echo "playerwindow: $PLAYER is not built (cmake --build BUILD --target quorvel)" >&2; exit 1; }

need=()
[ -z "${DISPLAY:-}" ] && { command -v Xvfb >/dev/null || need+=(xvfb); command -v openbox >/dev/null || need+=(openbox); }
command -v xdotool >/dev/null || need+=(xdotool)
command -v wmctrl >/dev/null || need+=(wmctrl)
command -v xwininfo >/dev/null && command -v xprop >/dev/null || need+=(x11-utils)
command -v import >/dev/null && convert -version 2>/dev/null | grep -q ImageMagick || need+=(imagemagick)
command -v sox >/dev/null || need+=(sox)
# shellcheck source=install.sh
. "$(dirname "$0")/install.sh"
install_missing playerwindow "${need[@]}"

# shellcheck source=xsession.sh
. "$(dirname "$0")/xsession.sh"
x_session playerwindow

# A drive c: with two pictures and a sound in its lists.
drive=$work/c
mkdir -p "$drive"
if ! { convert -size 200x150 xc:red "$drive/red.bmp" && convert -size 100x100 xc:blue "$drive/blue.bmp" &&
    sox -n -r 22050 -c 1 -b 16 "$drive/ding.wav" synth 0.3 sine 440; }; then
    echo "playerwindow: cannot make the drive's files" >&2
    exit 1
fi
printf 'red.bmp@c:\\\r\nblue.bmp@c:\\\r\n' >"$drive/pictures.txt"
printf 'ding.wav@c:\\\r\n' >"$drive/sounds.txt"
export DRIVE_C=$drive SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

ms() { date +%s%3N; }

# One start: prints "frame WxH+X+Y client WxH+X+Y buttons TOP close MS".
run_once() {
    "$PLAYER" >"$work/player.log" 2>&1 &
    local pid=$! wid=''
    started+=("$pid")
    for _ in $(seq 200); do
        wid=$(xdotool search --onlyvisible --pid "$pid" --name '^Quorvel - ' 2>/dev/null | head -1)
        [ -n "$wid" ] && break
        sleep 0.05
    done
    [ -n "$wid" ] || { echo "playerwindow: no window" >&2; cat "$work/player.log" >&2; return 1; }
    sleep 1.5  # placed, painted and the lists loaded
    local info cx cy cw ch
    info=$(xwininfo -id "$wid")
    cx=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
    cy=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    cw=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
    ch=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
    # The frame from the extents the window manager set: left, right, top, bottom.
    local frame
    frame=$(xprop -id "$wid" _NET_FRAME_EXTENTS | tr -d ',' |
        awk -v x="$cx" -v y="$cy" -v w="$cw" -v h="$ch" '{ l = $3; r = $4; t = $5; b = $6 }
            END { printf "%dx%d+%d+%d", w + l + r, h + t + b, x - l, y - t }')
    # The button row: the first pixel under the stage's middle, at a fifth and a half of its width, that is
    # not the stage's green.
    import -window root "$work/shot.png"
    local x=$((cx + cw * 3 / 10)) top
    top=$(convert "$work/shot.png" -crop "1x$((ch / 2))+$x+$((cy + ch / 2))" +repage txt:- |
        awk -F'[ ,:]+' -v y0=$((ch / 2)) 'NR > 1 && $0 !~ /#00FF00/ { print $2 + y0; exit }')
    local t0 t1
    t0=$(ms)
    wmctrl -i -c "$wid"
    wait "$pid"
    t1=$(ms)
    echo "frame $frame client ${cw}x${ch}+${cx}+${cy} buttons ${top:-none} close $((t1 - t0))"
}

failed=0
measure() {
    local label=$1 line
    echo "$label"
    : >"$work/layouts"
    for _ in $(seq "$RUNS"); do
        line=$(run_once) || { failed=1; continue; }
        echo "  $line"
        awk '{ print $2, $4, $6 }' <<<"$line" >>"$work/layouts"
        awk '{ print $8 }' <<<"$line" >>"$work/closes"
    done
    sort -n "$work/closes" | awk -v l="$label" '{ v[NR] = $1 } END {
        if (NR) printf "  close to exit: median %d ms, longest %d ms over %d closes\n", v[int((NR + 1) / 2)], v[NR], NR }'
    rm -f "$work/closes"
    [ "$(sort -u "$work/layouts" | wc -l)" -le 1 ] || { echo "  the starts did not all lay out alike"; failed=3; }
}

rm -f "$drive/goodbye.wav"
measure "no c:\\goodbye.wav"
sox -n -r 44100 -c 2 -b 16 "$drive/goodbye.wav" synth "$FAREWELL" sine 330 ||
    { echo "playerwindow: cannot make the farewell" >&2; exit 1; }
measure "a ${FAREWELL} s c:\\goodbye.wav (the process ends after it: subtract its length)"
[ "$failed" = 0 ] || exit "$failed"
