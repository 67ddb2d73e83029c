#!/usr/bin/env bash
# How well the player's automatic steps keep time, on a real X window:
#   bench/autoshow.sh [--seconds N] [--busy N] [--build DIR]
#   --seconds N  how long the show runs (default 40)
#   --busy N     N busy loops run beside it (a loaded machine; default 0)
#   --build DIR  where quorvel was built (default: build)
# Makes sounds of known lengths, 1.0 s WAV, 1.8 s Ogg Vorbis and 2.6 s FLAC, and two that cannot be played (a
# WAV that is not one, a MIDI tune), lists them with one small picture in c:\sounds.txt and c:\pictures.txt, and
# runs `quorvel --auto=1` under Xvfb and openbox (unless DISPLAY is set) with SDL's disk audio driver, which
# plays in real time into a file. A probe, compiled here, reads the window's title (which names the step's
# sound) and a pixel of its stage (a new colour at each step) every 10 ms. Prints each step: when it came, its sound, and its offset from when it was due (the end
# of the step before's sound, or the 1 s wait when that sound does not play), the first step's time from the
# window, the worst offset, and the player's CPU time over the waits (from 250 ms after each step to the next).
# Exits 1 when the player shows no window or takes fewer than three steps.
set -u

usage() {
    echo "usage: $0 [--seconds N] [--busy N] [--build DIR]" >&2
    exit 2
}
SECONDS_RUN=40 BUSY=0 BUILD=
while [ $# -gt 0 ]; do
    case $1 in
    --seconds) [ $# -ge 2 ] || usage; SECONDS_RUN=$2; shift ;;
    --busy) [ $# -ge 2 ] || usage; BUSY=$2; shift ;;
    --build) [ $# -ge 2 ] || usage; BUILD=$2; shift ;;
    *) usage ;;
    esac
    shift
done
case $SECONDS_RUN in '' | *[!0-9]* | 0) echo "autoshow: --seconds takes a count of at least 1" >&2; exit 2 ;; esac
case $BUSY in '' | *[!0-9]*) echo "autoshow: --busy takes a count" >&2; exit 2 ;; esac

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
PLAYER=${BUILD:-$repo/build}/quorvel/quorvel
[ -x "$PLAYER" ] || { echo "autoshow: $PLAYER is not built (cmake --build BUILD --target quorvel)" >&2; exit 1; }

need=()
[ -z "${DISPLAY:-}" ] && { command -v Xvfb >/dev/null || need+=(xvfb); command -v openbox >/dev/null || need+=(openbox); }
command -v sox >/dev/null || need+=(sox libsox-fmt-base)
command -v cc >/dev/null || need+=(gcc)
[ -e /usr/include/X11/Xlib.h ] || need+=(libx11-dev)
# shellcheck source=install.sh
. "$(dirname "$0")/install.sh"
install_missing autoshow "${need[@]}"

# shellcheck source=xsession.sh
. "$(dirname "$0")/xsession.sh"
x_session autoshow

cc -O2 -o "$work/titleprobe" "$here/titleprobe.c" -lX11 2>"$work/cc.log" ||
    { echo "autoshow: cannot build the probe" >&2; cat "$work/cc.log" >&2; exit 1; }

# The drive: the sounds, a picture (a plain PPM, read by Qt itself), and both lists.
drive=$work/drive
mkdir -p "$drive"
if ! { sox -n -r 44100 -c 2 -b 16 "$drive/one.wav" synth 1.0 sine 440 &&
    sox -n -r 44100 -c 2 "$drive/two.ogg" synth 1.8 sine 550 &&
    sox -n -r 44100 -c 2 -b 16 "$drive/three.flac" synth 2.6 sine 660; }; then
    echo "autoshow: cannot make the sounds" >&2
    exit 1
fi
printf 'not a sound' >"$drive/broken.wav"
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\4\0\377\57\0' >"$drive/tune.mid"
{ printf 'P6\n320 240\n255\n' && head -c $((320 * 240 * 3)) /dev/zero | tr '\0' '\200'; } >"$drive/grey.ppm"
printf 'grey.ppm@c:\\\r\n' >"$drive/pictures.txt"
for sound in one.wav two.ogg three.flac broken.wav tune.mid; do printf '%s@c:\\\r\n' "$sound"; done >"$drive/sounds.txt"

for _ in $(seq "$BUSY"); do
    sh -c 'while :; do :; done' &
    started+=($!)
done

if ! DRIVE_C=$drive SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio.raw \
    "$work/titleprobe" "$SECONDS_RUN" -- "$PLAYER" --auto=1 >"$work/probe.out" 2>"$work/probe.err"; then
    cat "$work/probe.err" >&2
    exit 1
fi

echo "quorvel --auto=1, SDL disk driver, sounds one.wav 1.0 s, two.ogg 1.8 s, three.flac 2.6 s, broken.wav and"
echo "tune.mid (cannot play); title read every 10 ms; $BUSY busy loop(s) beside; $SECONDS_RUN s"
awk -v hz="$(getconf CLK_TCK)" '
    function length_of(title) {
        if (title ~ /one\.wav$/) return 1000
        if (title ~ /two\.ogg$/) return 1800
        if (title ~ /three\.flac$/) return 2600
        return -1
    }
    function name_of(title) { n = split(title, part, "\\"); return part[n] }
    $1 == "step" {
        t = $2; title = $0
        if (steps == 0) {
            printf "  step  1 at %8.1f ms (%s): the first, %.1f ms after the window\n", t, name_of(title), t
        } else {
            len = length_of(last)
            due = last_t + (len > 0 ? len : 1000)
            if (due < last_t + 1000) due = last_t + 1000
            off = t - due
            printf "  step %2d at %8.1f ms (%s): %+7.1f ms from %s\n", steps + 1, t, name_of(title), off,
                (len > 0 ? "the end of " : "the wait after ") name_of(last)
            if (off < 0) off = -off
            if (off > worst) worst = off
            if (mark_ticks >= 0) { wait_ms += t - mark_t; wait_ticks += $3 - mark_ticks }
        }
        steps++; last = title; last_t = t; mark_ticks = -1
        next
    }
    $1 == "mark" && steps > 0 { mark_t = $2; mark_ticks = $3 }
    END {
        if (steps < 3) { print "autoshow: fewer than three steps" > "/dev/stderr"; exit 1 }
        printf "  worst offset %.1f ms over %d steps; CPU while waiting %.1f ms in %.1f s (%.2f%%)\n", worst,
            steps - 1, wait_ticks * 1000 / hz, wait_ms / 1000, (wait_ms > 0 ? 100 * wait_ticks * 1000 / hz / wait_ms : 0)
    }' "$work/probe.out"
