#!/usr/bin/env bash
# What a screen reader hears from the player, read off the accessibility bus (AT-SPI, through pyatspi) while
# keys are typed as a user types them: bench/a11ysteps.sh [--build DIR]
# Starts Xvfb with openbox, a session bus and the accessibility bus, then the player on a folder of a
# picture, a broken picture and a sound; presses Right three times and A, and prints every change of a name,
# a description or the focus that reached the bus, with its time. Needs python3-pyatspi, at-spi2-core,
# dbus-x11, xdotool and imagemagick (installed when missing).
set -u
BUILD=
[ "${1:-}" = --build ] && BUILD=$2
here=$(cd "$(dirname "$0")" && pwd)
PLAYER=${BUILD:-$(dirname "$here")/build}/quorvel/quorvel
[ -x "$PLAYER" ] || { echo "a11ysteps: $PLAYER is not built" >&2; exit 1; }
need=()
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || need+=(python3-pyatspi)
[ -x /usr/libexec/at-spi-bus-launcher ] || need+=(at-spi2-core)
command -v dbus-launch >/dev/null || need+=(dbus-x11)
command -v xdotool >/dev/null || need+=(xdotool)
# A stand-in convert that only hands over to ImageMagick may come first on the PATH.
convert -version 2>/dev/null | grep -q ImageMagick || need+=(imagemagick)
# shellcheck source=install.sh
. "$here/install.sh"
install_missing a11ysteps "${need[@]}"

# shellcheck source=xsession.sh
. "$here/xsession.sh"
x_session a11ysteps
eval "$(dbus-launch --sh-syntax)"
started+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
started+=($!)
sleep 1

folder=$work/show
mkdir -p "$folder"
convert -size 200x150 xc:red "$folder/a.png"
printf 'not a picture' >"$folder/broken.jpg"
python3 -c "
import wave; w = wave.open('$folder/s.wav', 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(22050)
w.writeframes(bytes(4410)); w.close()"

cat >"$work/listen.py" <<'PY'
import sys, threading, time
import pyatspi

def heard(event):
    try:
        role, name, text = event.source.getRoleName(), event.source.name, event.source.description
    except Exception:
        role = name = text = "?"
    print(f"{time.monotonic():.3f} {event.type} [{role}] name={name!r} description={text!r}", flush=True)

pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-description",
                                       "object:property-change:accessible-name", "object:state-changed:focused")
threading.Timer(float(sys.argv[1]), pyatspi.Registry.stop).start()
pyatspi.Registry.start()
PY
/usr/bin/python3 "$work/listen.py" 12 &
listener=$!
sleep 1
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 DRIVE_C=$work SDL_AUDIODRIVER=dummy "$PLAYER" "$folder" &
started+=($!)
wid=$(x_window "^Quorvel - ")
[ -n "$wid" ] || { echo "a11ysteps: the player did not start" >&2; exit 1; }
sleep 2
xdotool windowactivate --sync "$wid"
for key in Right Right Right a; do
    echo "$(python3 -c 'import time; print(f"{time.monotonic():.3f}")') key $key"
    xdotool key "$key"
    sleep 1
done
wait "$listener"
