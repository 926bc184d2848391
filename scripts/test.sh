#!/bin/sh
# Installs what is missing, builds everything and runs every test, the main
# window's suite and the widgets under AddressSanitizer, then every fuzz
# target from its corpus for a fixed number of inputs (ONDAVIA_FUZZ_RUNS,
# default 20000; 0 skips fuzzing).
#
# Two builds: the suites with the Debian compiler at -O1 with line tables
# (what the tests check does not depend on -O2 or full debug information,
# which would double the compile), and one clang build with AddressSanitizer,
# UndefinedBehaviorSanitizer and the fuzzer's coverage hooks that serves both
# the sanitized suites and the fuzz targets.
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

# Every phase's wall time is kept and printed at the end of the run, also
# when a phase fails.
phases=$(mktemp)
phase_name=""
phase_start=0
phase() {
    now=$(date +%s)
    [ -z "$phase_name" ] || echo "$phase_name $((now - phase_start))" >>"$phases"
    phase_name=${1:-}
    phase_start=$now
}
report() {
    phase
    "$root/scripts/phase-report.sh" "$phases" "tests=$root/build-test/first-run.log" \
        "asan-tests=$root/build-asan/Testing/Temporary/LastTest.log" || :
    rm -f "$phases"
}
trap report EXIT

# Most suites wait on sockets, timers and played audio rather than on the
# processor, so the suites run three to a core.
test_jobs=$((jobs * 3))

# A build folder made earlier with another generator or compiler is made
# again from nothing (cmake refuses to switch either in place).
fresh_build_dir() {
    cache="$1/CMakeCache.txt"
    [ -f "$cache" ] || return 0
    if ! grep -q "^CMAKE_GENERATOR:INTERNAL=Ninja\$" "$cache" ||
        ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*$2\$" "$cache"; then
        echo "test: making $1 again from nothing"
        rm -rf "$1"
    fi
}

phase install
"$root/scripts/install-deps.sh" test
# Only the main window includes its own class; a file that breaks the rule
# fails the run before anything is built.
phase layers
"$root/scripts/check-layers.sh"
phase configure
fresh_build_dir "$root/build-test" "c++"
cmake -G Ninja -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
phase build
cmake --build "$root/build-test" -j"$jobs"

testdir="$root/build-test/Testing/Temporary"
first_log="$root/build-test/first-run.log"
status=0
phase tests
(cd "$root/build-test" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$test_jobs") || status=$?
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

# The main window and the widgets once more under AddressSanitizer: they
# build and tear down with no leak and no memory fault (the spectrum's
# narrow and tall areas among them).
asan_suites="tst_vantrelo tst_spectrumdisplay tst_peakmeter tst_statusbartabs tst_labelex tst_scrollinglabel
tst_labelclick tst_popupinfo tst_treewidgetbase tst_iconmenu tst_lineeditfilter tst_applineedits tst_appviews
tst_wheelwidgets"
# The browser trees and the station trees (models replaced on every filter
# pass, the hovered row and the menu's station outliving them).
asan_suites="$asan_suites tst_treebase tst_treeframes tst_treestations tst_treestationsmenu tst_stationtreeswindow"
# The favourites frames and page (the list rebuilt under its model, loads
# that overlap, the pages going with their panel, favourites synced while the
# grid is filtered).
asan_suites="$asan_suites tst_favoritesframes tst_favoritespanel"
# The category list: pages taken off and put back, wrappers outliving their lists.
asan_suites="$asan_suites tst_treetabsframe tst_treewrapper"
# The playing list (a stream deleted before the next refresh is painted,
# chosen or right-clicked).
asan_suites="$asan_suites tst_treelibrary"
# The station model, its items and its row painting.
asan_suites="$asan_suites tst_stationsmodel tst_stationitems tst_treestationsdelegate"
# The quick presets: menu entries used after the preset manager reordered
# and emptied the slots they stand for; a favourite removed from the menu of
# the list whose row holds it.
asan_suites="$asan_suites tst_vantrelopresets tst_vantrelofavorites"
# The Browse panel: result lists that keep their stations across searches,
# the icon lists refilled.
asan_suites="$asan_suites tst_quicksearchframe tst_iconlists tst_browselists"
# The now-playing strip and the panel frames.
asan_suites="$asan_suites tst_maininfopanel tst_panelheaders"
# The HTML station list's station set and its filters (filter actions chosen
# after the values were collected again, stations removed while filtered).
asan_suites="$asan_suites tst_treestationview tst_treestationviewfilter"
# The filter dialogs (the name search walking a station list that its owner
# empties, or a dialog closed, while the search runs) and the paged HTML list
# base with its menus.
asan_suites="$asan_suites tst_filterdialogs tst_webbrowserpage"
# The program's web views (navigation decisions, the hidden new-window view),
# the button-bar frames and a paged list in the real window.
asan_suites="$asan_suites tst_appwebbrowser tst_treerefreshbrowserframe tst_vantrelohtmlpage"
# The HTML station list's pages and live updates, and the window's station
# list page (10,000 stations drawn, sorted, paged and filtered by clicks).
asan_suites="$asan_suites tst_treestationviewrender tst_treestationviewupdate tst_vantrelostationlist"
# The HTML station list's TuneIn batches (stations dropped while a look-up
# is in flight).
asan_suites="$asan_suites tst_treestationviewtunein"
# A station with a new title after every byte, played in the window (the
# song the engine writes on its thread while the window reads its own).
asan_suites="$asan_suites tst_vantreloengine"
# Playlists of 100,000 entries, and a stop while the engine walks a list.
asan_suites="$asan_suites tst_cbassplaylists"
# Hostile stations in the window (huge logos, a playlist of 100,000 entries,
# silent outside services) and the bounds on pictures from outside.
asan_suites="$asan_suites tst_vantrelohostile tst_outsidepictures"
# The cover flow's renderer at sizes where its divisions meet zero, and the
# cover search of the track properties dialog (a pick outliving its search).
asan_suites="$asan_suites tst_pictureflow tst_trackpropertiesdlg"
# The bookmark lists, their pages (a picture arriving for a removed bookmark,
# models replaced under their views) and the bookmarks in the window.
asan_suites="$asan_suites tst_wishlistviews tst_wishlistpages tst_vantrelowishlist"
# The Music page's row menu chosen after an album's tracks refilled its list
# while it was open.
asan_suites="$asan_suites tst_vantrelomusic"
# The cookie file and the settings file read back: a variant whose reader
# would make room for a count it reads from the file never reaches it.
asan_suites="$asan_suites tst_cookiejar tst_settingsvariants tst_appsettings"
asan_suites="$asan_suites tst_qttoolbarmanager"
phase asan-build
fresh_build_dir "$root/build-asan" "clang++-14"
CC=clang-14 CXX=clang++-14 cmake -G Ninja -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only \
    -DONDAVIA_SANITIZE=ON -DONDAVIA_FUZZ=ON >/dev/null
asan_regex="^($(echo $asan_suites | tr ' ' '|'))\$"
fuzz_runs=${ONDAVIA_FUZZ_RUNS:-20000}
fuzz_targets=""
[ "$fuzz_runs" -eq 0 ] || fuzz_targets=fuzzers
# shellcheck disable=SC2086
cmake --build "$root/build-asan" -j"$jobs" --target $asan_suites $fuzz_targets
phase asan-tests
# As in the first run: a suite that fails runs once more, alone, and only a
# second failure fails the run.
asan_status=0
(cd "$root/build-asan" && QT_QPA_PLATFORM=offscreen ctest -R "$asan_regex" -j"$test_jobs" --output-on-failure) ||
    asan_status=$?
if [ "$asan_status" -ne 0 ] && [ -s "$root/build-asan/Testing/Temporary/LastTestsFailed.log" ]; then
    echo "test: running the failed sanitized tests once more:" \
        $(sed -e 's/^[0-9]*://' "$root/build-asan/Testing/Temporary/LastTestsFailed.log")
    asan_status=0
    (cd "$root/build-asan" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --rerun-failed) || asan_status=$?
fi
[ "$asan_status" -eq 0 ] || exit "$asan_status"
phase fuzz-runs
ONDAVIA_FUZZ_BUILD="$root/build-asan" "$root/scripts/run-fuzzers.sh" run
