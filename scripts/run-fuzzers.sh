#!/bin/sh
# Builds the libFuzzer targets with clang and runs each one from its seed
# corpus for a fixed number of inputs, as many targets at once as there are
# cores; fails when any target crashes, printing that target's output.
# "build" or "run" as the argument does only that half.
#
# ONDAVIA_FUZZ_RUNS: inputs per target after its corpus (default 20000, 0
# skips fuzzing); a target given RUNS_PERCENT in its CMakeLists.txt (one whose
# every input costs a loopback connection or a file) runs that share of them. ONDAVIA_FUZZ_SECONDS: an upper bound of each target's time
# (default 300), so a target that slows down cannot hold the run up.
# ONDAVIA_FUZZ_BUILD: a sanitized build folder configured with
# -DONDAVIA_FUZZ=ON to take the targets from (the test command's own);
# without it the script configures build-fuzz with clang.
set -eu
what=${1:-all}
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${ONDAVIA_FUZZ_RUNS:-20000}
seconds=${ONDAVIA_FUZZ_SECONDS:-300}
[ "$runs" -gt 0 ] || { echo "run-fuzzers: skipped"; exit 0; }
build=${ONDAVIA_FUZZ_BUILD:-}
if [ -z "$build" ]; then
    build="$root/build-fuzz"
    CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only \
        -DONDAVIA_FUZZ=ON -DONDAVIA_BUILD_TESTS=OFF >/dev/null
fi
if [ ! -s "$build/fuzzers.txt" ]; then
    echo "run-fuzzers: no fuzz targets"
    exit 0
fi
[ "$what" = run ] || cmake --build "$build" --target fuzzers -j"$(nproc)"
[ "$what" != build ] || exit 0

work=$(mktemp -d)
# Targets that read their input from files (settings, cookie and language
# files) keep them in memory where it can: the file locks and syncs of a disk
# would take most of their time. What they leave behind goes with the run.
fuzz_tmp="$work/tmp"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    fuzz_tmp=$(mktemp -d /dev/shm/ondavia-fuzz.XXXXXX)
fi
mkdir -p "$fuzz_tmp"
trap 'rm -rf "$work" "$fuzz_tmp"' EXIT
# One line per target: name, program, corpus, inputs.
while IFS='|' read -r name corpus percent; do
    [ -n "$name" ] || continue
    exe=$(find "$build/fuzz" -type f -name "$name" -perm -u+x | head -n 1)
    [ -n "$exe" ] || { echo "run-fuzzers: $name was not built"; exit 1; }
    mkdir -p "$work/$name"
    inputs=$((runs * ${percent:-100} / 100))
    [ "$inputs" -gt 0 ] || inputs=1
    printf '%s|%s|%s|%s\n' "$name" "$exe" "$corpus" "$inputs"
done <"$build/fuzzers.txt" >"$work/targets"

echo "run-fuzzers: $(wc -l <"$work/targets") targets, $runs inputs each (or their share), $(nproc) at a time"
# shellcheck disable=SC2016
tr '\n' '\0' <"$work/targets" | xargs -0 -n 1 -P "$(nproc)" sh -c '
    seconds=$1 work=$2 fuzz_tmp=$3
    IFS="|" read -r name exe corpus runs <<END
$4
END
    start=$(date +%s)
    if TMPDIR="$fuzz_tmp" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="*.debug=false" "$exe" -runs="$runs" -max_total_time="$seconds" \
        -max_len=102400 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/$name/" \
        "$work/$name" ${corpus:+"$corpus"} >"$work/$name.log" 2>&1; then
        echo "run-fuzzers: $name passed in $(( $(date +%s) - start )) s ($(grep -o "Done [0-9]* runs" "$work/$name.log" | tail -n 1))"
    else
        echo "run-fuzzers: $name FAILED:"
        cat "$work/$name.log"
        exit 255
    fi
' fuzz_one "$seconds" "$work" "$fuzz_tmp" || { echo "run-fuzzers: a target failed"; exit 1; }
