#!/bin/sh
# Builds the .deb (scripts/package.sh) and checks it as a distribution would: lintian must report no error
# and no warning, and both programs must carry Debian's hardening (hardening-check, from devscripts, when
# installed). Control-flow protection is not asked for: Debian 12's C library start files carry no such mark,
# so no program built there has it.
set -e
cd "$(dirname "$0")/.."
command -v lintian >/dev/null || { echo "lintian is missing: apt install lintian" >&2; exit 1; }
scripts/package.sh
deb=$(ls build-deb/corvanta-quorvel_*.deb)
# Information tags are shown too; the README says why any that remain are left.
lintian --info --fail-on error,warning "$deb"
echo "lintian: no error or warning in $deb"
if command -v hardening-check >/dev/null; then
    unpacked=$(mktemp -d)
    trap 'rm -rf "$unpacked"' EXIT
    dpkg-deb -x "$deb" "$unpacked"
    hardening-check --nocfprotection "$unpacked/usr/bin/corvanta" "$unpacked/usr/bin/quorvel"
fi
