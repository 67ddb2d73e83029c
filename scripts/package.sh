#!/bin/sh
# Builds both programs for release and packs them, with their icons, menu entries, metainfo, manual pages,
# copyright file and changelog, into one .deb in build-deb/.
# Install it with: sudo apt install ./build-deb/corvanta-quorvel_*.deb
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh
# Debian's hardening, as a distribution builds: fortified functions, a strong stack protector, read-only
# relocations bound at start (relro, now) and position-independent programs.
export DEB_BUILD_MAINT_OPTIONS="${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}"
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
# Stack clash protection comes with dpkg 1.22 (Debian 13); Debian 12's leaves it out, so it is added where
# the newer dpkg adds it. (Its control-flow protection is left to it: Debian 12's C library start files carry
# no such mark, so no program there can have it.)
case "$CXXFLAGS" in
    *-fstack-clash-protection*) ;;
    *)
        case "$(dpkg-architecture -qDEB_HOST_ARCH)" in
            amd64 | arm64 | i386 | ppc64el | s390x) CXXFLAGS="$CXXFLAGS -fstack-clash-protection" ;;
        esac
        ;;
esac
# Only what the package holds is built: tests and benchmarks stay out of a release build. The installed
# programs carry no run path: every library they use is the system's.
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SKIP_INSTALL_RPATH=ON \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-deb --target corvanta quorvel package_docs
rm -f build-deb/*.deb
(cd build-deb && cpack -G DEB)
for deb in build-deb/*.deb; do
    dpkg-deb -f "$deb" Package Version Depends
    echo "Built $deb"
done
