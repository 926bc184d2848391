#!/bin/sh
# The end of every test run: the wall time of each phase, then the slowest
# suites of each ctest run. Arguments: the phase file (lines "name seconds"),
# then "label=log" for each ctest log to read the suite times from.
set -eu
phases=$1
shift
echo
echo "==== phases (wall seconds) ===="
if [ -s "$phases" ]; then
    awk '{ printf "%-14s %6d\n", $1, $2; total += $2 } END { printf "%-14s %6d\n", "total", total }' "$phases"
else
    echo "(none)"
fi
for entry in "$@"; do
    label=${entry%%=*}
    log=${entry#*=}
    [ -s "$log" ] || continue
    echo
    echo "==== ten slowest suites: $label ===="
    awk '
        /^[0-9]+\/[0-9]+ Test: / { name = $3 }
        /^"?[^ ]* ?Test time = / || /Test time =/ { for (i = 1; i <= NF; i++) if ($i == "=") { t = $(i + 1) } if (name != "") print t, name; name = "" }
    ' "$log" | sort -rn | head -n 10 | awk '{ printf "%8.1f s  %s\n", $1, $2 }'
done
