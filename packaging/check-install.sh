#!/bin/sh
# Installs a build into a scratch folder and checks what a desktop needs there: both programs, answering
# --version with no display; their icons; menu entries and metainfo that the validators accept and that name
# installed files.  Usage: check-install.sh BUILD_DIR SCRATCH_DIR
set -u
BUILD="${1:?build folder}"
SCRATCH="${2:?scratch folder}"
PREFIX=/usr
ROOT="$SCRATCH$PREFIX"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/deps.sh" >&2; exit 1; }
done

rm -rf "$SCRATCH"
if ! DESTDIR="$SCRATCH" "${CMAKE:-cmake}" --install "$BUILD" --prefix "$PREFIX" >"$SCRATCH.log" 2>&1; then
    cat "$SCRATCH.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi

# No display to open, and a time limit in case a window opens anyway.
headless() { timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

check_program() {  # name version
    bin="$ROOT/bin/$1"
    [ -x "$bin" ] || { fail "$bin is not installed"; return; }
    # The answers must come before any window or sound device is opened.
    out=$(headless "$bin" --version) ||
        fail "$1 --version failed"
    [ "$out" = "$1 $2" ] || fail "$1 --version said '$out', expected '$1 $2'"
    headless "$bin" --help | grep -q "^Usage: $1" ||
        fail "$1 --help gave no usage"
    headless "$bin" --no-such-option >/dev/null 2>&1
    status=$?
    [ "$status" -eq 2 ] || fail "$1 --no-such-option exited $status, expected 2"
}
check_program corvanta 1.0.5
check_program quorvel 1.0.6

for id in io.github.corvanta.corvanta io.github.corvanta.quorvel; do
    entry="$ROOT/share/applications/$id.desktop"
    meta="$ROOT/share/metainfo/$id.metainfo.xml"
    if [ -f "$entry" ]; then
        desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"
        exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
        [ -x "$ROOT/bin/$exec" ] || fail "$entry starts '$exec', which is not installed"
        icon=$(sed -n 's/^Icon=//p' "$entry")
        svg="$ROOT/share/icons/hicolor/scalable/apps/$icon.svg"
        [ -s "$svg" ] || fail "$entry names icon '$icon', but $svg is missing"
        grep -q "<svg" "$svg" 2>/dev/null || fail "$svg is not an SVG picture"
    else
        fail "$entry is not installed"
    fi
    if [ -f "$meta" ]; then
        appstreamcli validate --no-net "$meta" || fail "$meta is not valid AppStream metainfo"
        grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" ||
            fail "$meta does not launch $id.desktop"
    else
        fail "$meta is not installed"
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; installed tree kept in $SCRATCH" >&2
    exit 1
fi
rm -rf "$SCRATCH" "$SCRATCH.log"
echo "installed tree checked"
