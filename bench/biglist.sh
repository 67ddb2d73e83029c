#!/usr/bin/env bash
# The player with a very large pictures list, on a real X window:
#   bench/biglist.sh [--gib N] [--list FOLDER] [--build DIR]
#   --gib N        size of the pictures list made, in GiB (default 2)
#   --list FOLDER  where the lists are made, or kept from an earlier run (default /tmp/biglist)
#   --build DIR    where quorvel was built (default: build)
# Lines like a camera's (IMG_20240101_123456.jpg@c:\Pictures\2024\Holiday, CR LF, 50 bytes), a one-line sounds
# list.
# Two runs under /usr/bin/time -v: Esc pressed 3 s into the load, timed to the process's exit; then Esc once
# the load is done (the resident memory has held still for 2 s), with the peak resident memory against the
# list's bytes (aim: at most 1.7) and the press again timed to the exit (aim: under a second each).
# Starts Xvfb with openbox unless DISPLAY is set.
set -u

usage() {
    echo "usage: $0 [--gib N] [--list FOLDER] [--build DIR]" >&2
    exit 2
}
GIB=2 LIST=/tmp/biglist BUILD=
while [ $# -gt 0 ]; do
    case $1 in
    --gib) [ $# -ge 2 ] || usage; GIB=$2; shift ;;
    --list) [ $# -ge 2 ] || usage; LIST=$2; shift ;;
    --build) [ $# -ge 2 ] || usage; BUILD=$2; shift ;;
    *) usage ;;
    esac
    shift
done
case $GIB in '' | *[!0-9]*) echo "biglist: --gib takes a whole number" >&2; exit 2 ;; esac

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
PLAYER=${BUILD:-$repo/build}/quorvel/quorvel
[ -x "$PLAYER" ] || { echo "biglist: $PLAYER is not built (cmake --build BUILD --target quorvel)" >&2; exit 1; }

need=()
[ -z "${DISPLAY:-}" ] && { command -v Xvfb >/dev/null || need+=(xvfb); command -v openbox >/dev/null || need+=(openbox); }
command -v xdotool >/dev/null || need+=(xdotool)
[ -x /usr/bin/time ] || need+=(time)
# shellcheck source=install.sh
. "$(dirname "$0")/install.sh"
install_missing biglist "${need[@]}"

bytes=$((GIB << 30))
mkdir -p "$LIST"
size=$(stat -c %s "$LIST/pictures.txt" 2>/dev/null || echo 0)
if [ "$size" -gt "$bytes" ] || [ "$size" -lt $((bytes - 100)) ]; then
    echo "biglist: writing $GIB GiB to $LIST/pictures.txt" >&2
    awk -v bytes="$bytes" 'BEGIN {
        split("Holiday Birthday Garden Wedding Skiing Harbour", place, " ")
        for (i = 0; ; i++) {
            line = sprintf("IMG_2024%02d%02d_%06d.jpg@c:\\Pictures\\%d\\%s\r\n", i % 12 + 1, i % 28 + 1,
                i % 1000000, 2000 + i % 25, place[int(i / 997) % 6 + 1])
            if (total + length(line) > bytes) break
            printf "%s", line
            total += length(line)
        }
    }' >"$LIST/pictures.txt"
    size=$(stat -c %s "$LIST/pictures.txt")
fi
bytes=$size
printf 'ding.wav@c:\\\r\n' >"$LIST/sounds.txt"

# shellcheck source=xsession.sh
. "$(dirname "$0")/xsession.sh"
x_session biglist

now_ms() { date +%s%3N; }

# run SECONDS|loaded: starts the player, presses Esc after SECONDS or once loaded, prints the milliseconds
# from the press to the exit and the peak resident memory in KiB.
run() {
    local pid wid rss last=0 still=0 pressed gone
    DRIVE_C=$LIST SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} /usr/bin/time -f '%M' -o "$work/time" "$PLAYER" &
    pid=$!
    started+=("$pid")
    wid=$(x_window '^Quorvel - ')
    [ -n "$wid" ] || { echo "biglist: no window" >&2; return 1; }
    if [ "$1" = loaded ]; then
        while [ $still -lt 20 ]; do
            sleep 0.1
            rss=$(awk '/VmRSS/ {print $2}' /proc/"$(pgrep -P "$pid" -n)"/status 2>/dev/null || echo 0)
            if [ "${rss:-0}" -gt $((bytes >> 10)) ] && [ "$rss" = "$last" ]; then still=$((still + 1)); else still=0; fi
            last=${rss:-0}
        done
    else
        sleep "$1"
    fi
    pressed=$(now_ms)
    xdotool windowactivate --sync "$wid" 2>/dev/null
    xdotool key Escape
    wait "$pid"
    gone=$(now_ms)
    echo "$((gone - pressed)) $(cat "$work/time")"
}

read -r mid_ms mid_kib <<<"$(run 3)"
read -r end_ms end_kib <<<"$(run loaded)"
echo "list: $bytes bytes, $(grep -c '' "$LIST/pictures.txt") lines"
echo "Esc 3 s into the load: exit after $mid_ms ms, peak resident $((mid_kib >> 10)) MiB"
awk -v ms="$end_ms" -v kib="$end_kib" -v b="$bytes" 'BEGIN {
    printf "Esc once loaded: exit after %d ms, peak resident %d MiB = %.2f x the list (aim: at most 1.7)\n",
        ms, kib / 1024, kib * 1024 / b }'
