#!/bin/sh
# Installs what is missing, builds Ondavia (Release) and starts it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DONDAVIA_BUILD_TESTS=OFF
cmake --build "$root/build-release" -j"$(nproc)"
exec "$root/build-release/bin/Ondavia" "$@"
