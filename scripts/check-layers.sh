#!/bin/sh
# Fails when code outside the main window includes the window's class: the
# libraries and programs reach the window only through MainWindowApi
# (Ondavia/core/mainwindowapi.h). Only Ondavia/mainwindow/ and
# Ondavia/main.cpp may include vantrelo.h.
#
# Usage: check-layers.sh [ROOT]   (ROOT: the source tree, default this one)
# Names every file that breaks the rule and exits 1; exits 0 when none does.
set -eu
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
if [ ! -d "$root" ]; then
    echo "check-layers: no folder $root" >&2
    exit 2
fi
cd "$root"

found=$(mktemp)
trap 'rm -f "$found"' EXIT
for dir in Ondavia QtExtLib bassqt platform MiniVideoPlayerOD OndaviaBrowser; do
    [ -d "$dir" ] || continue
    find "$dir" -type f -exec grep -lE \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*/)?vantrelo\.h[">]' {} + >>"$found" || :
done

status=0
while IFS= read -r file; do
    case $file in
    Ondavia/mainwindow/* | Ondavia/main.cpp) ;;
    *)
        echo "check-layers: $file includes vantrelo.h; outside Ondavia/mainwindow/ use MainWindowApi" >&2
        status=1
        ;;
    esac
done <"$found"
[ "$status" -ne 0 ] || echo "check-layers: no file outside the main window includes vantrelo.h"
exit "$status"
