#!/bin/sh
# Builds both programs for release and packs them, with their icons, menu entries and metainfo, into one .deb
# in build-deb/. Install it with: sudo apt install ./build-deb/corvanta-quorvel_*.deb
set -e
cd "$(dirname "$0")/.."
scripts/deps.sh
# Only what the package holds is built: tests and benchmarks stay out of a release build.
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-deb --target corvanta quorvel
rm -f build-deb/*.deb
(cd build-deb && cpack -G DEB)
for deb in build-deb/*.deb; do
    dpkg-deb -f "$deb" Package Version Depends
    echo "Built $deb"
done
