#!/usr/bin/env bash
# The player on a real X window fed what holds a window: a huge picture file and a sound output that never
# answers. Times, from outside, what a user waits for:
#   bench/hostilewindow.sh [--build DIR]
# Case "huge pictures": lists of a 20 GB sparse file that starts like a JPEG and one that starts like a GIF
# (nothing but zeros after); six Right presses 0.3 s apart, then Esc. Case "silent output": a real picture,
# with SDL's disk driver writing into a FIFO nobody reads (its open never returns); Right, then Esc.
# Reports for each: the time from the first Right to the caption naming the step's sound (the step
# answered; the huge pictures are refused, so the picture before stays), from Esc to the process's end, and the
# process's CPU time as /usr/bin/time sees it. Starts Xvfb at 1920x1080 with openbox unless DISPLAY is set.
set -u
BUILD=
[ "${1:-}" = --build ] && BUILD=$2
here=$(cd "$(dirname "$0")" && pwd)
PLAYER=${BUILD:-$(dirname "$here")/build}/quorvel/quorvel
[ -x "$PLAYER" ] || { echo "hostilewindow: $PLAYER is not built" >&2; exit 1; }
for tool in xdotool xprop convert; do
    command -v $tool >/dev/null || { echo "hostilewindow: needs $tool (xdotool, x11-utils, imagemagick)" >&2; exit 1; }
done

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
    started+=($pid)
    for _ in $(seq 200); do
        wid=$(xdotool search --name "^Quorvel - " 2>/dev/null | head -1)
        [ -n "$wid" ] && break
        sleep 0.05
    done
    [ -n "$wid" ] || { echo "hostilewindow: the player did not start" >&2; exit 1; }
    sleep 1.5
    # Keys as a user types them, into the active window.
    xdotool windowactivate --sync "$wid" 2>/dev/null
    start=$(now)
    for _ in $(seq "$presses"); do
        xdotool key Right
        [ "$presses" -gt 1 ] && sleep 0.3
    done
    for _ in $(seq 1000); do
        if xprop -id "$wid" WM_NAME 2>/dev/null | grep -q "Sound is"; then
            answered=$(elapsed "$start" "$(now)")
            break
        fi
        sleep 0.01
    done
    esc=$(now)
    xdotool key Escape
    while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
    gone=$(elapsed "$esc" "$(now)")
    cpu=$(awk '{print $1 + $2}' "$work/time")
    printf '%-15s  step answered %6s s after the first Right   Esc to exit %6s s   CPU %5s s\n' \
        "$name:" "${answered:-never}" "$gone" "$cpu"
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
