#!/bin/sh
# The README is a user's page: at most a few hundred lines, its two commands
# are the ones that exist and the test command is the one CI runs (.ci/run),
# and every file it links (the screenshot, the pages under docs/) is there.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
readme=$root/README.md
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

lines=$(wc -l <"$readme")
[ "$lines" -le 300 ] || fail "README.md has $lines lines"
for command in ./scripts/run.sh ./scripts/test.sh; do
    grep -qx "    $command" "$readme" || fail "README.md does not give the command $command"
    [ -x "$root/$command" ] || [ -f "$root/$command" ] || fail "$command does not exist"
done
grep -q 'scripts/test.sh' "$root/.ci/run" || fail ".ci/run does not run ./scripts/test.sh"
# Every relative link, the screenshot among them.
for target in $(grep -o '](\([^)#:]*\))' "$readme" | sed -e 's/^](//' -e 's/)$//' | sort -u); do
    [ -e "$root/$target" ] || fail "README.md links $target, which is not there"
done
file "$root/docs/screenshot.png" | grep -q 'PNG image data' || fail "docs/screenshot.png is no PNG"
for page in docs/built.md docs/layout.md docs/benchmarks.md docs/testing.md; do
    grep -q "($page)" "$readme" || fail "README.md does not link $page"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "README: all checks passed"
