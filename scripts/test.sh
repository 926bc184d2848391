#!/bin/sh
# Installs what is missing, builds everything and runs every test, the main
# window's suite under AddressSanitizer, then every fuzz target for a short
# while. ONDAVIA_FUZZ_SECONDS sets the fuzzing time per target (default 20, 0
# skips fuzzing).
#
# A test that fails is run once more (the real-time audio suites can miss a
# deadline on an overloaded machine), but never silently: the run ends with
# the list of tests that passed only on the second try, each with the output
# of its first failure, and the list of skipped test functions with their
# reasons. With CI set, a test whose program or service is missing fails
# instead of skipping.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build-test" -j"$jobs"

testdir="$root/build-test/Testing/Temporary"
first_log="$root/build-test/first-run.log"
status=0
(cd "$root/build-test" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs") || status=$?
cp "$testdir/LastTest.log" "$first_log" 2>/dev/null || : >"$first_log"
retried=""
if [ "$status" -ne 0 ] && [ -s "$testdir/LastTestsFailed.log" ]; then
    retried=$(sed -e 's/^[0-9]*://' "$testdir/LastTestsFailed.log")
    echo "test: running the failed tests once more:" $retried
    status=0
    (cd "$root/build-test" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --rerun-failed) || status=$?
fi
second_failed=""
if [ "$status" -ne 0 ] && [ -s "$testdir/LastTestsFailed.log" ]; then
    second_failed=$(sed -e 's/^[0-9]*://' "$testdir/LastTestsFailed.log")
fi

"$root/scripts/test-report.sh" "$first_log" "$retried" "$second_failed"
[ "$status" -eq 0 ] || exit "$status"

# The main window once more under AddressSanitizer: it builds and tears down
# with no leak and no memory fault.
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DONDAVIA_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" --target tst_vantrelo -j"$jobs"
(cd "$root/build-asan" && QT_QPA_PLATFORM=offscreen ctest -R '^tst_vantrelo$' --output-on-failure)
"$root/scripts/run-fuzzers.sh"
