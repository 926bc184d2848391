#!/bin/sh
# An install into a scratch prefix (cmake --install <build> --prefix <folder>)
# holds every file of an installation, and the program started from there
# finds its libraries and files and plays, with nothing read from the source
# or the build folder.
set -eu
. "$(dirname "$0")/common.sh"
need cmake "runs the install"
need readelf "reads the programs' library search paths"
need xvfb-run "gives the installed program an X server"
need xdotool "finds the installed program's window"
need strace "lists the files the installed program opens"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$ONDAVIA_BUILD_DIR" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "cmake --install failed"; }
check_installed "$prefix"
# An installation is never a portable copy: a marker among its files leaves
# the user's data in the home's data folder, where the test looks for it.
: >"$prefix/$ONDAVIA_DATADIR/ondavia/portable"
run_installed "$prefix/$ONDAVIA_BINDIR/Ondavia" "$prefix/$ONDAVIA_DATADIR/ondavia"
echo "PASS   : install-prefix: installed under a scratch prefix, started from there and played"
