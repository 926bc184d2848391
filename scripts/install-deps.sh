#!/bin/sh
# Installs the Debian packages Ondavia needs that are missing.
#
#   install-deps.sh            what building and running need (scripts/run.sh)
#   install-deps.sh package    that and what making the Debian package needs
#   install-deps.sh test       everything: that and what the tests need (scripts/test.sh)
#   install-deps.sh --list [package|test]   prints the packages instead
#
# The lists live in scripts/packages.d (one package a line, '#' comments):
# *.txt there is building and running, package.txt the Debian package, and
# test/*.txt what only the tests and benchmarks use.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
lists="$here/packages.d"
list_only=0
if [ "${1:-}" = "--list" ]; then
    list_only=1
    shift
fi
case "${1:-run}" in
run) files=$(ls "$lists"/*.txt | grep -v '/package\.txt$') ;;
package) files=$(ls "$lists"/*.txt) ;;
test) files=$(ls "$lists"/*.txt "$lists"/test/*.txt) ;;
*)
    echo "install-deps: unknown selection '$1' (run, package or test)" >&2
    exit 2
    ;;
esac
# shellcheck disable=SC2086
pkgs=$(cat $files | sed -e 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
if [ "$list_only" -eq 1 ]; then
    echo "$pkgs"
    exit 0
fi
missing=""
for p in $pkgs; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
if [ -z "$missing" ]; then
    echo "install-deps: everything is installed"
    exit 0
fi
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing$missing"
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
