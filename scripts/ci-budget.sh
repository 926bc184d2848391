#!/bin/sh
# Times the test command as CI runs it on a two-core machine: clones the
# current commit into a scratch folder and runs `taskset -c 0,1 bash .ci/run`
# there with CI set, once with an empty compiler cache and once more from a
# second clone with the cache the first run filled. Each run prints its
# phases at its end; this script prints both totals. Arguments: "cold" or
# "warm" runs only that one (warm reuses the cache of an earlier cold run in
# the same scratch folder). ONDAVIA_BUDGET_DIR names the scratch folder
# (default /tmp/ondavia-ci-budget); ONDAVIA_BUDGET_CPUS the cores (0,1).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-both}
scratch=${ONDAVIA_BUDGET_DIR:-/tmp/ondavia-ci-budget}
cpus=${ONDAVIA_BUDGET_CPUS:-0,1}
commit=$(git -C "$root" rev-parse HEAD)
mkdir -p "$scratch"
export CCACHE_DIR="$scratch/ccache"
export CI=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-30G}

one_run() {
    name=$1
    dir="$scratch/$name"
    rm -rf "$dir"
    git clone -q --no-hardlinks "$root" "$dir"
    git -C "$dir" checkout -q "$commit"
    echo "ci-budget: $name run of $commit in $dir on cores $cpus"
    start=$(date +%s)
    rc=0
    (cd "$dir" && taskset -c "$cpus" bash .ci/run) >"$scratch/$name.log" 2>&1 || rc=$?
    end=$(date +%s)
    sed -n '/^==== phases/,$p' "$scratch/$name.log"
    echo "ci-budget: $name run took $((end - start)) s (exit $rc), log in $scratch/$name.log"
    echo "$name $((end - start)) $rc" >>"$scratch/totals"
    return 0
}

: >"$scratch/totals"
case $what in
    cold|both) rm -rf "$CCACHE_DIR"; one_run cold ;;
esac
case $what in
    warm|both) one_run warm ;;
esac
echo
echo "==== ci-budget totals (seconds, exit status) ===="
cat "$scratch/totals"
