#!/bin/sh
# Installs what is missing, builds everything and runs every test, the main
# window's suite under AddressSanitizer, then every fuzz target for a short
# while. ONDAVIA_FUZZ_SECONDS sets the fuzzing time per target (default 20, 0
# skips fuzzing). A test that fails is run once more: the real-time audio
# suites can miss a deadline on an overloaded machine.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build-test" -j"$jobs"
(cd "$root/build-test" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --repeat until-pass:2)
# The main window once more under AddressSanitizer: it builds and tears down
# with no leak and no memory fault.
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DONDAVIA_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" --target tst_vantrelo -j"$jobs"
(cd "$root/build-asan" && QT_QPA_PLATFORM=offscreen ctest -R '^tst_vantrelo$' --output-on-failure)
"$root/scripts/run-fuzzers.sh"
