#!/bin/sh
# scripts/check-layers.sh: passes on this tree; on a made-up tree it names
# every file outside the main window that includes vantrelo.h, however the
# include is spelled, and none of the files that may include it or only
# mention it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-layers.sh"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! out=$(sh "$check" 2>&1); then
    fail "the source tree breaks the rule: $out"
fi

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
put() {
    mkdir -p "$(dirname "$tree/$1")"
    printf '%s\n' "$2" >"$tree/$1"
}
# Files that break the rule, one per folder the rule covers.
put Ondavia/panels/bad.cpp '#include "mainwindow/vantrelo.h"'
put Ondavia/presets/bad.h '  #  include "vantrelo.h"'
put QtExtLib/bad.cpp '#include <mainwindow/vantrelo.h>'
put bassqt/bad.cpp '#include "../Ondavia/mainwindow/vantrelo.h"'
put platform/audio/bad.cpp '#include "mainwindow/vantrelo.h"'
put MiniVideoPlayerOD/bad.cpp '#include "mainwindow/vantrelo.h"'
put OndaviaBrowser/bad.cpp '#include "mainwindow/vantrelo.h"'
# Files that may include it, and files that only mention it.
put Ondavia/mainwindow/vantrelo_fine.cpp '#include "mainwindow/vantrelo.h"'
put Ondavia/main.cpp '#include "mainwindow/vantrelo.h"'
put Ondavia/panels/fine.cpp '// unlike vantrelo.h, this needs only core/mainwindowapi.h
#include "core/mainwindowapi.h"
#include "panels/vantrelo.hpp"
#include "mainwindow/myvantrelo.h"'
put tests/Ondavia/fine.cpp '#include "mainwindow/vantrelo.h"'
put bench/fine.cpp '#include "mainwindow/vantrelo.h"'

status=0
out=$(sh "$check" "$tree" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "a tree with bad files: exit $status, expected 1"
for file in Ondavia/panels/bad.cpp Ondavia/presets/bad.h QtExtLib/bad.cpp bassqt/bad.cpp \
    platform/audio/bad.cpp MiniVideoPlayerOD/bad.cpp OndaviaBrowser/bad.cpp; do
    printf '%s\n' "$out" | grep -qF "check-layers: $file " || fail "$file not named"
done
for file in Ondavia/mainwindow/vantrelo_fine.cpp Ondavia/main.cpp Ondavia/panels/fine.cpp \
    tests/Ondavia/fine.cpp bench/fine.cpp; do
    ! printf '%s\n' "$out" | grep -qF "$file" || fail "$file named"
done

# The same tree without the bad files passes.
find "$tree" -name 'bad.*' -exec rm {} +
status=0
out=$(sh "$check" "$tree" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "a tree without bad files: exit $status: $out"

if [ "$failures" -ne 0 ]; then
    echo "tst_checklayers: $failures failed"
    exit 1
fi
echo "tst_checklayers: every check passed"
