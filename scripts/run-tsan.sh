#!/bin/sh
# Builds the engine, stream and window suites with ThreadSanitizer (clang,
# build-tsan) and runs them; fails when a suite fails or the sanitizer
# reports a race, printing the suite's output. "build" or "run" as the
# argument does only that half. ONDAVIA_TSAN_BUILD names another build folder;
# ONDAVIA_TSAN_JOBS the compile jobs (default: the number of cores).
#
# The suites are those whose code runs on more than one thread: the audio
# layer's network and stress suites, the engine's connects, recordings and
# title splits, the open streams and their tick, and the windows that play,
# record and stop stations. Qt is not built with the sanitizer: every suite
# carries tests/support/tsan/qtsync.cpp, which tells it of Qt's hand-overs,
# and what Qt's own code touches is left to Qt.
set -eu
what=${1:-all}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ONDAVIA_TSAN_BUILD:-$root/build-tsan}
jobs=${ONDAVIA_TSAN_JOBS:-$(nproc)}

suites="tst_audionet tst_audiostress tst_audioplayback"
# The engine: connects, playlists, recordings, title splits.
suites="$suites tst_engine tst_engineconnect tst_engineicecast tst_bassqt tst_stream tst_streamplaylist"
suites="$suites tst_cbassplaylists tst_recorder tst_recordingcontrol tst_recordingencoders tst_recordingicecast"
suites="$suites tst_cbasstitlesplits tst_streameffects"
# The open streams.
suites="$suites tst_appstreamtick tst_appstreamnames tst_appstreamencoders tst_appstreamlastfm"
suites="$suites tst_appstreamtracklist tst_streammanager"
# The window playing, recording and stopping stations.
suites="$suites tst_vantreloengine tst_vantreloplay tst_vantrelorecord tst_vantrelorecordmenus"
suites="$suites tst_vantreloplayback tst_vantrelohostile"

if [ "$what" != run ]; then
    if [ -f "$build/CMakeCache.txt" ] && ! grep -q "^ONDAVIA_TSAN:BOOL=ON" "$build/CMakeCache.txt"; then
        echo "run-tsan: $build is not a ThreadSanitizer build"
        exit 1
    fi
    CC=clang-14 CXX=clang++-14 cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" \
        -DONDAVIA_TSAN=ON >/dev/null
    # shellcheck disable=SC2086
    cmake --build "$build" -j"$jobs" --target $suites
fi
[ "$what" != build ] || exit 0

# A race fails the suite (exit code 66) at its end, with every report
# printed; the sanitizer's own reports name the two threads and their stacks.
regex="^($(echo $suites | tr ' ' '|'))\$"
cd "$build"
TSAN_OPTIONS="ignore_noninstrumented_modules=1 halt_on_error=0 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    QT_QPA_PLATFORM=offscreen ctest -R "$regex" -j"$jobs" --output-on-failure
