#!/bin/sh
# Installs what is missing, builds everything and runs every test, then every
# fuzz target for a short while. ONDAVIA_FUZZ_SECONDS sets the fuzzing time per
# target (default 20, 0 skips fuzzing).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build-test" -j"$jobs"
(cd "$root/build-test" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
"$root/scripts/run-fuzzers.sh"
