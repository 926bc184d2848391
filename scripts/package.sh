#!/bin/sh
# Installs what is missing, builds Ondavia (Release) and makes its Debian
# package, build-release/ondavia_<version>_<arch>.deb; install it with
#   sudo apt install ./build-release/ondavia_*.deb
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" package
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DONDAVIA_BUILD_TESTS=OFF
cmake --build "$root/build-release" -j"$(nproc)"
cpack -G DEB --config "$root/build-release/CPackConfig.cmake" -B "$root/build-release"
ls "$root"/build-release/ondavia_*.deb
