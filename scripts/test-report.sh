#!/bin/sh
# The end of a test run: which tests passed only when run a second time (with
# the output of their first failure), and which test functions were skipped
# and why. Arguments: the first run's ctest log, the tests that were run
# again, the tests that failed again.
set -eu
log=$1
retried=$2
failed_again=$3

# The output ctest kept of one test in its log.
test_output() {
    awk -v name="$1" '
        $0 ~ "^[0-9]+/[0-9]+ Test: " name "$" { on = 1; next }
        on && /^Output:/ { out = 1; next }
        on && out && /^<end of output>/ { exit }
        on && out { print }
    ' "$log"
}

echo
echo "==== tests that passed only on the second run ===="
passed_late=0
for t in $retried; do
    case " $failed_again " in *" $t "*) continue ;; esac
    passed_late=1
    echo "--- $t: its first run said:"
    test_output "$t" | grep -E 'FAIL!|Loc:|Actual|Expected|QFATAL|QWARN|Totals' | head -40
done
[ "$passed_late" -eq 1 ] || echo "(none)"

echo
echo "==== skipped test functions ===="
skips=$(awk '
    /^[0-9]+\/[0-9]+ Test: / { name = $3 }
    /^SKIP   : / { sub(/^SKIP   : /, ""); print name ": " $0 }
' "$log")
if [ -n "$skips" ]; then echo "$skips"; else echo "(none)"; fi
