#!/bin/sh
# The Debian package builds (cpack -G DEB), holds every file of an
# installation under /usr, takes its dependencies from the libraries the
# programs link and recommends the encoder programs.
#
# With "dpkg" as argument it is also installed into this machine (dpkg -i),
# the installed program starts and plays as the user's would, and removing it
# (dpkg -r) takes the program away. That runs only as root on a CI machine or
# with ONDAVIA_TEST_DPKG=1, since it changes the machine's own /usr.
set -eu
. "$(dirname "$0")/common.sh"
mode=${1:-contents}
if [ "$mode" = dpkg ]; then
    [ "$(id -u)" -eq 0 ] || skip "dpkg -i needs root"
    if ! on_ci && [ "${ONDAVIA_TEST_DPKG:-0}" != 1 ]; then
        skip "installs into this machine's /usr: only on a CI machine or with ONDAVIA_TEST_DPKG=1"
    fi
    if dpkg-query -W -f='${Status}' ondavia 2>/dev/null | grep -q "install ok installed"; then
        skip "an ondavia package is installed on this machine already, which the test would remove"
    fi
fi
need cpack "builds the package"
need dpkg-deb "reads the package"
need dpkg-shlibdeps "gives the package its dependencies"

scratch=$(mktemp -d)
installed=0
# However the test ends, the package leaves the machine (and dpkg's records).
cleanup() {
    if [ "$installed" -eq 1 ]; then
        dpkg --purge ondavia >"$scratch/remove.log" 2>&1 || cat "$scratch/remove.log"
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

cpack -G DEB --config "$ONDAVIA_BUILD_DIR/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; }
set -- "$scratch"/package/*.deb
[ "$#" -eq 1 ] && [ -f "$1" ] || fail "cpack made no single package: $*"
deb=$1

# The files, as an installation under /usr holds them.
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed -e 's|^\./||' >"$scratch/contents"
missing=""
for f in $(expected_files); do
    grep -qx "usr/$f" "$scratch/contents" || missing="$missing usr/$f"
done
[ -z "$missing" ] || fail "the package lacks:$missing"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ondavia ] || fail "the package is named '$(field Package)'"
for dep in libqt5core5a libqt5widgets5 libqt5webkit5 libavformat libpulse0 libqt5sql5-sqlite; do
    field Depends | grep -q "$dep" || fail "Depends lacks $dep: $(field Depends)"
done
for rec in lame vorbis-tools flac; do
    field Recommends | tr ',' '\n' | sed -e 's/^ *//' -e 's/ .*//' | grep -qx "$rec" ||
        fail "Recommends lacks $rec: $(field Recommends)"
done

if [ "$mode" != dpkg ]; then
    echo "PASS   : install-package: $(basename "$deb") holds $(wc -l <"$scratch/contents") entries"
    exit 0
fi

need xvfb-run "gives the installed program an X server"
need xdotool "finds the installed program's window"
need strace "lists the files the installed program opens"
installed=1
dpkg -i "$deb" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; fail "dpkg -i failed"; }
check_installed /usr
run_installed "/usr/$ONDAVIA_BINDIR/Ondavia" "/usr/$ONDAVIA_DATADIR/ondavia"
dpkg -r ondavia >"$scratch/remove.log" 2>&1 || { cat "$scratch/remove.log"; fail "dpkg -r failed"; }
left=""
for f in $(expected_files); do
    [ ! -e "/usr/$f" ] || left="$left /usr/$f"
done
[ -z "$left" ] || fail "dpkg -r left:$left"
[ ! -d "/usr/$ONDAVIA_DATADIR/ondavia" ] || fail "dpkg -r left /usr/$ONDAVIA_DATADIR/ondavia"
echo "PASS   : install-package dpkg: installed, started and played, and removed"
