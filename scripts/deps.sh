#!/bin/sh
# Installs the Debian packages the build, the programs, the tests and the .deb need, when any is missing.
# lintian and devscripts (hardening-check), which scripts/check-package.sh uses, are left to whoever checks
# the package: together they bring over a hundred more packages.
set -e
PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev libxcb1-dev dbus libsdl2-mixer-dev sound-theme-freedesktop libsndfile1-dev libgtest-dev fonts-liberation fonts-dejavu-core fonts-noto-cjk fonts-noto-color-emoji qt6-image-formats-plugins libqt6svg6 desktop-file-utils appstream dpkg-dev file clang-format cppcheck shellcheck libheif-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev clang libclang-rt-14-dev"
if [ -n "$EXTRA_PACKAGES" ]; then PACKAGES="$PACKAGES $EXTRA_PACKAGES"; fi
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    # shellcheck disable=SC2086 # one package a word
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
