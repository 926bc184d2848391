#!/bin/sh
# Builds the libFuzzer targets with clang and runs each one briefly from its
# seed corpus; fails on the first crash. "build" or "run" as the argument does
# only that half.
set -eu
what=${1:-all}
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${ONDAVIA_FUZZ_SECONDS:-20}
[ "$seconds" -gt 0 ] || { echo "run-fuzzers: skipped"; exit 0; }
build="$root/build-fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONDAVIA_FUZZ=ON >/dev/null
if [ ! -s "$build/fuzzers.txt" ]; then
    echo "run-fuzzers: no fuzz targets"
    exit 0
fi
[ "$what" = run ] || cmake --build "$build" --target fuzzers -j"$(nproc)"
[ "$what" != build ] || exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
while IFS='|' read -r name corpus; do
    [ -n "$name" ] || continue
    exe=$(find "$build/fuzz" -type f -name "$name" -perm -u+x | head -n 1)
    mkdir -p "$work/$name"
    echo "run-fuzzers: $name for ${seconds}s"
    QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="*.debug=false" "$exe" -max_total_time="$seconds" -max_len=102400 -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$work/$name/" "$work/$name" ${corpus:+"$corpus"}
done < "$build/fuzzers.txt"
