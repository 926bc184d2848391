#!/bin/sh
# Shows that a CI machine without a program the tests need gives a red run
# that names it: runs the test command with the program (default ffmpeg)
# shadowed on PATH by a script that fails, and CI set. Succeeds when the run
# fails and its output names the program.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-ffmpeg}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '#!/bin/sh\necho "%s: shadowed by check-missing-tool" >&2\nexit 127\n' "$tool" >"$scratch/$tool"
chmod +x "$scratch/$tool"
log="$scratch/run.log"
if PATH="$scratch:$PATH" CI=1 ONDAVIA_FUZZ_RUNS=0 "$root/scripts/test.sh" >"$log" 2>&1; then
    echo "check-missing-tool: the run passed without $tool" >&2
    exit 1
fi
if ! grep -q "missing on this CI machine: .*$tool" "$log"; then
    echo "check-missing-tool: the run failed but never named $tool; see the end of its output:" >&2
    tail -40 "$log" >&2
    exit 1
fi
echo "check-missing-tool: without $tool the run fails and names it:"
grep "missing on this CI machine: .*$tool" "$log" | sort -u | head -20
