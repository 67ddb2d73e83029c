#!/bin/sh
# Installs a build into a scratch folder and checks what a desktop and a distribution need there: both
# programs, answering --version with the versions set in CMake and --help with no display; their icons; menu
# entries and metainfo that the validators accept and that name installed files; manual pages that render
# without a warning; the copyright file and changelog.
# Usage: check-install.sh BUILD_DIR SCRATCH_DIR PACKAGE CORVANTA_VERSION QUORVEL_VERSION
set -u
BUILD="${1:?build folder}"
SCRATCH="${2:?scratch folder}"
PACKAGE="${3:?package name}"
CORVANTA_VERSION="${4:?corvanta version}"
QUORVEL_VERSION="${5:?quorvel version}"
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
    help=$(headless "$bin" --help)
    printf '%s\n' "$help" | grep -q "^Usage: $1" || fail "$1 --help gave no usage"
    # The files are named by drive letter, so the help must say where c: leads.
    printf '%s\n' "$help" | grep -q 'c: is your home folder' || fail "$1 --help does not say what c: is"
    headless "$bin" --no-such-option >/dev/null 2>&1
    status=$?
    [ "$status" -eq 2 ] || fail "$1 --no-such-option exited $status, expected 2"
}
check_program corvanta "$CORVANTA_VERSION"
check_program quorvel "$QUORVEL_VERSION"

for page in corvanta quorvel; do
    man="$ROOT/share/man/man1/$page.1.gz"
    if ! gzip -t "$man" 2>/dev/null; then
        fail "$man is not installed as a gzip file"
        continue
    fi
    gzip -dc "$man" | grep -q "^\.TH $(echo "$page" | tr a-z A-Z) 1 " || fail "$man is not a manual page"
    # man warns of what groff would lay out badly; checked where man-db is installed.
    if command -v man >/dev/null; then
        warnings=$(MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$man renders with warnings: $warnings"
    fi
done

doc="$ROOT/share/doc/$PACKAGE"
head -n 1 "$doc/copyright" 2>/dev/null |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$doc/copyright is missing or not in the machine-readable form"
grep -q '^License: MIT$' "$doc/copyright" 2>/dev/null || fail "$doc/copyright does not name the MIT licence"
gzip -dc "$doc/changelog.gz" 2>/dev/null | head -n 1 | grep -q "^$PACKAGE (" ||
    fail "$doc/changelog.gz is missing or not a changelog of $PACKAGE"

for id in io.github.corvanta.corvanta io.github.corvanta.quorvel; do
    entry="$ROOT/share/applications/$id.desktop"
    meta="$ROOT/share/metainfo/$id.metainfo.xml"
    if [ -f "$entry" ]; then
        desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"
        # Folders are the file manager's: an entry that claims them becomes what opens every folder.
        ! grep -q '^MimeType=.*inode/directory' "$entry" || fail "$entry claims folders (inode/directory)"
        if [ "$id" = io.github.corvanta.quorvel ]; then
            for type in image/jpeg image/png image/gif image/webp image/tiff image/bmp image/heic image/heif \
                image/avif; do
                grep -q "^MimeType=.*$type;" "$entry" || fail "$entry does not offer to open $type"
            done
        fi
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
        case $id in
            *.corvanta) version=$CORVANTA_VERSION ;;
            *) version=$QUORVEL_VERSION ;;
        esac
        grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\"/>" "$meta" ||
            fail "$meta does not name release $version with its date"
        grep -q "<project_license>MIT</project_license>" "$meta" || fail "$meta does not name the MIT licence"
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
