#!/usr/bin/env bash
# A program's window under a headless Wayland compositor, opened, put in full screen and back (F11 twice):
#   bench/wayland.sh [--build DIR] [--compositor sway|weston] [--second WxH] [--out DIR] [quorvel|corvanta]
#   --build DIR        where the programs were built (default: build)
#   --compositor C     sway draws the title bar (server-side), weston leaves it to Qt (client-side); default sway
#   --second WxH       sway only: a second output of that size right of the first (1920x1080), focused when
#                      the program opens, as a user working on it would have it
#   --out DIR          where the screenshots go (default: a new folder under /tmp, named at the end)
# Prints, at each step (opened, full screen, back), the window's geometry, app id and full-screen state from
# sway's tree, and the size of each screenshot (grim under sway, weston-screenshooter under weston; weston has
# no tree to read, so its steps show only in the screenshots). The program reads lists made in a scratch
# DRIVE_C. wlroots refuses to run as root: run as root, the script runs the compositor and the program as the
# user "wltrial", made if missing. Installs what it needs with apt-get when missing.
set -u

usage() {
    echo "usage: $0 [--build DIR] [--compositor sway|weston] [--second WxH] [--out DIR] [quorvel|corvanta]" >&2
    exit 2
}
BUILD='' COMPOSITOR=sway SECOND='' OUT='' PROGRAM=quorvel
while [ $# -gt 0 ]; do
    case $1 in
    --build) [ $# -ge 2 ] || usage; BUILD=$2; shift ;;
    --compositor) [ $# -ge 2 ] || usage; COMPOSITOR=$2; shift ;;
    --second) [ $# -ge 2 ] || usage; SECOND=$2; shift ;;
    --out) [ $# -ge 2 ] || usage; OUT=$2; shift ;;
    quorvel | corvanta) PROGRAM=$1 ;;
    *) usage ;;
    esac
    shift
done
case $COMPOSITOR in sway | weston) ;; *) usage ;; esac
case $SECOND in '' | [0-9]*x[0-9]*) ;; *) usage ;; esac

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
BIN=$(cd "${BUILD:-$repo/build}" 2>/dev/null && pwd)/$PROGRAM/$PROGRAM
[ -x "$BIN" ] || { echo "wayland: $BIN is not built (cmake --build BUILD --target $PROGRAM)" >&2; exit 1; }

# shellcheck source=bench/install.sh
. "$here/install.sh"
need=()
command -v "$COMPOSITOR" >/dev/null || need+=("$COMPOSITOR")
command -v wtype >/dev/null || need+=(wtype)
command -v jq >/dev/null || need+=(jq)
[ "$COMPOSITOR" = sway ] && ! command -v grim >/dev/null && need+=(grim)
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 || need+=(qt6-wayland)
install_missing wayland "${need[@]}"

as=()
owner=$(id -un)
if [ "$(id -u)" = 0 ]; then
    owner=wltrial
    id "$owner" >/dev/null 2>&1 || useradd --system --no-create-home "$owner" || exit 1
    as=(runuser -u "$owner" --)
fi
work=$(mktemp -d /tmp/wayland.XXXXXX)
chmod 755 "$work"
run=$work/run
install -d -m 700 -o "$owner" "$run"
OUT=${OUT:-$work/shots}
mkdir -p "$OUT" && chown "$owner" "$OUT"
pids=()
finish() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
    rm -rf "$run"
}
trap finish EXIT
trap 'exit 130' INT TERM

# A picture and a sound for the lists: a 2x2 PNG and a tenth of a second of silence.
drive=$work/c
mkdir -p "$drive"
printf '%s' 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGNgYGBgYGBgYGBgYGBgYAAAAAUAAcRRwkcAAAAASUVORK5CYII=' |
    base64 -d >"$drive/a.png"
{
    printf 'RIFF\x24\x11\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x22\x56\x00\x00\x44\xac\x00\x00\x02\x00\x10\x00'
    printf 'data\x00\x11\x00\x00'
    head -c 4352 /dev/zero
} >"$drive/a.wav"
printf 'a.png@c:\\\r\n' >"$drive/pictures.txt"
printf 'a.wav@c:\\\r\n' >"$drive/sounds.txt"
chown -R "$owner" "$drive"

e=(env XDG_RUNTIME_DIR="$run" WAYLAND_DISPLAY=wayland-trial)
if [ "$COMPOSITOR" = sway ]; then
    printf 'output HEADLESS-1 resolution 1920x1080 position 0 0\n' >"$work/sway.conf"
    "${as[@]}" "${e[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$work/sway.conf" >"$work/compositor.log" 2>&1 &
else
    "${as[@]}" "${e[@]}" weston --backend=headless-backend.so --use-pixman --width=1920 --height=1080 \
        --socket=wayland-trial --debug >"$work/compositor.log" 2>&1 &
fi
pids+=($!)
# sway names its socket itself (wayland-1 and on); weston takes the name given.
socket=
for _ in $(seq 100); do
    for f in "$run"/wayland-*; do [ -S "$f" ] && socket=${f##*/}; done
    [ -n "$socket" ] && { [ "$COMPOSITOR" = weston ] || ls "$run"/sway-ipc.*.sock >/dev/null 2>&1; } && break
    sleep 0.1
done
[ -S "$run/$socket" ] || { echo "wayland: $COMPOSITOR did not start" >&2; cat "$work/compositor.log" >&2; exit 1; }
e=(env XDG_RUNTIME_DIR="$run" WAYLAND_DISPLAY="$socket")
if [ "$COMPOSITOR" = sway ]; then
    for f in "$run"/sway-ipc.*.sock; do e+=(SWAYSOCK="$f"); done
fi

if [ "$COMPOSITOR" = sway ] && [ -n "$SECOND" ]; then
    "${as[@]}" "${e[@]}" swaymsg -q create_output
    "${as[@]}" "${e[@]}" swaymsg -q output HEADLESS-2 resolution "$SECOND" position 1920 0
    "${as[@]}" "${e[@]}" swaymsg -q focus output HEADLESS-2
fi

"${as[@]}" "${e[@]}" QT_QPA_PLATFORM=wayland DRIVE_C="$drive" SDL_AUDIODRIVER=dummy "$BIN" \
    >"$work/program.log" 2>&1 &
pids+=($!)

# The program's window from sway's tree, with the output it is on.
window() {
    "${as[@]}" "${e[@]}" swaymsg -t get_tree |
        jq -c '[.nodes[] | .name as $output | recurse(.nodes[]?, .floating_nodes[]?) | select(.app_id != null)
            | {$output, app_id, rect, deco_rect, fullscreen_mode}]'
}
shot=0
step() {
    local name=$1 file
    sleep 1.5
    shot=$((shot + 1))
    file=$OUT/$shot-$name.png
    if [ "$COMPOSITOR" = sway ]; then
        "${as[@]}" "${e[@]}" grim "$file"
        echo "$name: $(window)"
    else
        (cd "$OUT" && "${as[@]}" "${e[@]}" weston-screenshooter >/dev/null 2>&1)
        for f in "$OUT"/wayland-screenshot-*.png; do [ -f "$f" ] && mv "$f" "$file"; done
        echo "$name"
    fi
    [ -f "$file" ] && echo "  screenshot $file: $(file -b "$file" | cut -d, -f2 | tr -d ' ')"
}
# Each wtype is a new virtual keyboard, whose first key comes before the program has taken its key map and is
# lost: a Shift goes first.
press() { "${as[@]}" "${e[@]}" wtype -k Shift_L -s 300 -k "$1"; }
step opened
press F11
step fullscreen
press F11
step back
kill -0 "${pids[-1]}" 2>/dev/null || { echo "wayland: $PROGRAM ended:" >&2; cat "$work/program.log" >&2; exit 1; }
echo "screenshots in $OUT"
