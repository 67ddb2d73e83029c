#!/usr/bin/env bash
# The player on a real X window fed what holds a window: a huge picture file and a sound output that never
# answers. Times, from outside, what a user waits for:
#   bench/hostilewindow.sh [--build DIR]
# Case "huge pictures": lists of a 20 GB sparse file that starts like a JPEG and one that starts like a GIF
# (nothing but zeros after); six Right presses 0.3 s apart, then Esc. Case "silent output": a real picture,
# with SDL's disk driver writing into a FIFO nobody reads (its open never returns); Right, then Esc. Case
# "40 photos": 4032x3024 JPEGs, 40 Right presses 0.4 s apart with a busy loop on each core, then Esc: the
# keys must not queue whole steps behind the photos.
# Reports for each: the time from the last Right to the caption naming a step's sound (a step answered; the
# huge pictures are refused, so the picture before stays), from the last Right until the process is quiet (its
# CPU time still for 0.3 s: no steps left queued), from Esc to the process's end, and the process's CPU time as
# /usr/bin/time sees it. Starts Xvfb at 1920x1080 with openbox unless DISPLAY is set.
set -u
BUILD=
[ "${1:-}" = --build ] && BUILD=$2
here=$(cd "$(dirname "$0")" && pwd)
PLAYER=${BUILD:-$(dirname "$here")/build}/quorvel/quorvel
[ -x "$PLAYER" ] || { echo "hostilewindow: $PLAYER is not built" >&2; exit 1; }
for tool in xdotool xprop convert; do
    command -v $tool >/dev/null || { echo "hostilewindow: needs $tool (xdotool, x11-utils, imagemagick)" >&2; exit 1; }
done
# A stand-in convert that only hands over to ImageMagick may come first on the PATH.
convert -version 2>/dev/null | grep -q ImageMagick || { echo "hostilewindow: needs ImageMagick's convert" >&2; exit 1; }

# shellcheck source=xsession.sh
. "$here/xsession.sh"
x_session hostilewindow

now() { date +%s.%N; }
elapsed() { echo "$2 - $1" | bc; }

# run NAME DRIVE: starts the player on the drive, presses Right (several times for NAME "huge pictures"),
# waits for the caption, then Esc.
run() {
    local name=$1 drive=$2 presses=$3 wid="" start answered="" esc gone cpu
    DRIVE_C=$drive /usr/bin/time -f "%U %S" -o "$work/time" "$PLAYER" >/dev/null 2>&1 &
    local pid=$!
    started+=("$pid")
    wid=$(x_window "^Quorvel - ")
    [ -n "$wid" ] || { echo "hostilewindow: the player did not start" >&2; exit 1; }
    sleep 1.5
    # Keys as a user types them, into the active window.
    xdotool windowactivate --sync "$wid" 2>/dev/null
    for i in $(seq "$presses"); do
        [ "$i" -gt 1 ] && sleep "${PRESS_GAP:-0.3}"
        xdotool key Right
    done
    start=$(now)
    for _ in $(seq 1000); do
        if xprop -id "$wid" WM_NAME 2>/dev/null | grep -q "Sound is"; then
            answered=$(elapsed "$start" "$(now)")
            break
        fi
        sleep 0.01
    done
    # Quiet: the player's CPU time unchanged for 0.3 s.
    local ticks last="" still=0 quiet=""
    for _ in $(seq 2000); do
        ticks=$(awk '{print $14 + $15}' "/proc/$(pgrep -P "$pid" | head -1)/stat" 2>/dev/null)
        if [ "$ticks" = "$last" ]; then still=$((still + 1)); else still=0; last=$ticks; fi
        if [ $still -ge 6 ]; then
            quiet=$(echo "$(elapsed "$start" "$(now)") - 0.3" | bc)
            break
        fi
        sleep 0.05
    done
    esc=$(now)
    xdotool key Escape
    while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
    gone=$(elapsed "$esc" "$(now)")
    cpu=$(awk '{print $1 + $2}' "$work/time")
    printf '%-15s  after the last Right: a step %6s s, quiet %6s s   Esc to exit %6s s   CPU %5s s\n' \
        "$name:" "${answered:-never}" "${quiet:-never}" "$gone" "$cpu"
}

huge=$work/huge
mkdir -p "$huge"
printf '\377\330\377\340' >"$huge/zeros.jpg" && truncate -s 20G "$huge/zeros.jpg"
printf 'GIF89a\100\000\100\000' >"$huge/zeros.gif" && truncate -s 20G "$huge/zeros.gif"
printf 'zeros.jpg@c:\\\r\nzeros.gif@c:\\\r\n' >"$huge/pictures.txt"
printf 'ding.wav@c:\\\r\n' >"$huge/sounds.txt"
convert -size 100x100 xc:red "$huge/red.bmp"
# A tenth of a second of silence as the step's sound.
python3 -c "
import wave; w = wave.open('$huge/ding.wav', 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(22050)
w.writeframes(bytes(4410)); w.close()"
SDL_AUDIODRIVER=dummy run "huge pictures" "$huge" 6

silent=$work/silent
mkdir -p "$silent"
cp "$huge/red.bmp" "$huge/ding.wav" "$silent/"
printf 'red.bmp@c:\\\r\n' >"$silent/pictures.txt"
printf 'ding.wav@c:\\\r\n' >"$silent/sounds.txt"
mkfifo "$work/output.fifo"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/output.fifo run "silent output" "$silent" 1

photos=$work/photos
mkdir -p "$photos"
convert -size 4032x3024 plasma:fractal -quality 90 "$photos/p0.jpg" 2>/dev/null ||
    convert -size 4032x3024 gradient:red-blue -quality 90 "$photos/p0.jpg"
: >"$photos/pictures.txt"
for i in $(seq 0 9); do
    [ "$i" = 0 ] || cp "$photos/p0.jpg" "$photos/p$i.jpg"
    printf 'p%s.jpg@c:\\\r\n' "$i" >>"$photos/pictures.txt"
done
cp "$huge/ding.wav" "$photos/"
printf 'ding.wav@c:\\\r\n' >"$photos/sounds.txt"
busy=()
for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    busy+=($!)
done
started+=("${busy[@]}")
PRESS_GAP=0.4 SDL_AUDIODRIVER=dummy run "40 photos" "$photos" 40
kill "${busy[@]}" 2>/dev/null
