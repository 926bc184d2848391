# Shared by the install and package tests (sourced): what a test needs from
# the machine, and what an installation holds.
#
# Environment, from tests/packaging/CMakeLists.txt:
#   ONDAVIA_BINDIR, ONDAVIA_LIBDIR, ONDAVIA_DATADIR   the install folders, relative to the prefix
#   ONDAVIA_LIBRARIES                                 the file names of the project's shared libraries
#   ONDAVIA_BUILD_DIR, ONDAVIA_SOURCE_DIR             the build and the source folder
#   ONDAVIA_INSTALLED_TEST                            tst_installedprogram

on_ci() {
    case "$(printf '%s' "${CI:-}" | tr 'A-Z' 'a-z')" in
    "" | 0 | false | no) return 1 ;;
    esac
    return 0
}

# skip REASON: the test is skipped (exit code 77), with the reason in the
# form the test command lists at the end of its run.
skip() {
    echo "SKIP   : $1"
    exit 77
}

fail() {
    echo "FAIL!  : $1"
    exit 1
}

# need PROGRAM WHAT-FOR: the program is there and runs. Missing, the test
# fails naming it on a CI machine, and is skipped elsewhere.
need() {
    found=0
    if command -v "$1" >/dev/null 2>&1; then
        rc=0
        "$1" --help </dev/null >/dev/null 2>&1 || rc=$?
        [ "$rc" -eq 127 ] || found=1
    fi
    [ "$found" -eq 1 ] && return 0
    if on_ci; then
        fail "missing on this CI machine: $1 ($2)"
    fi
    skip "$1 is missing ($2)"
}

# The icon sizes of the desktop's menu.
icon_sizes="16 22 24 32 48 64 128 256"

# The files an installation under ROOT holds (one a line, relative to ROOT).
expected_files() {
    for p in Ondavia OndaviaBrowser MiniVideoPlayerOD; do
        echo "$ONDAVIA_BINDIR/$p"
    done
    for l in $ONDAVIA_LIBRARIES; do
        echo "$ONDAVIA_LIBDIR/$l"
    done
    echo "$ONDAVIA_DATADIR/ondavia/Languages/English.lng"
    for d in stationfavorites stationhistory Application; do
        echo "$ONDAVIA_DATADIR/ondavia/Database/$d.sqlite"
    done
    echo "$ONDAVIA_DATADIR/applications/ondavia.desktop"
    echo "$ONDAVIA_DATADIR/metainfo/ondavia.metainfo.xml"
    for s in $icon_sizes; do
        echo "$ONDAVIA_DATADIR/icons/hicolor/${s}x$s/apps/ondavia.png"
    done
}

# check_installed ROOT: every file is there, the programs and libraries find
# their libraries inside ROOT, and the icons have their sizes.
check_installed() {
    root=$1
    missing=""
    for f in $(expected_files); do
        [ -f "$root/$f" ] || missing="$missing $f"
    done
    [ -z "$missing" ] || fail "not installed under $root:$missing"
    for p in Ondavia OndaviaBrowser MiniVideoPlayerOD; do
        [ -x "$root/$ONDAVIA_BINDIR/$p" ] || fail "$ONDAVIA_BINDIR/$p is not executable"
    done
    for f in $(expected_files | grep -E "^($ONDAVIA_BINDIR|$ONDAVIA_LIBDIR)/"); do
        # No search path names a folder outside the installation.
        runpath=$(readelf -d "$root/$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
        case ":$runpath:" in
        *:/*) fail "$f searches its libraries in an absolute folder: $runpath" ;;
        esac
        libs=$(ldd "$root/$f") || fail "ldd $f failed"
        if printf '%s\n' "$libs" | grep -q "not found"; then
            fail "$f does not find its libraries: $(printf '%s\n' "$libs" | grep 'not found' | tr '\n' ' ')"
        fi
        for l in $ONDAVIA_LIBRARIES; do
            line=$(printf '%s\n' "$libs" | grep "^[[:space:]]*$l " || :)
            [ -z "$line" ] && continue
            case "$line" in
            *"=> $root/"*) ;;
            *) fail "$f takes $l from outside the installation: $line" ;;
            esac
        done
    done
    for s in $icon_sizes; do
        png="$root/$ONDAVIA_DATADIR/icons/hicolor/${s}x$s/apps/ondavia.png"
        # The PNG header: width and height, four bytes each from byte 16.
        size=$(od -An -tu1 -j16 -N8 "$png" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }')
        [ "$size" = "${s}x$s" ] || fail "icon ${s}x$s is $size"
    done
}

# run_installed PROGRAM SHARE-FOLDER: the installed program starts under
# xvfb-run with a home of its own, its window opens, a loopback station
# plays, and it names no file under the source or the build folder.
run_installed() {
    QT_QPA_PLATFORM=offscreen ONDAVIA_INSTALLED_PROGRAM=$1 ONDAVIA_INSTALLED_FILES=$2 \
        ONDAVIA_TRACE_FORBIDDEN="$ONDAVIA_SOURCE_DIR:$ONDAVIA_BUILD_DIR" \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$ONDAVIA_INSTALLED_TEST" ||
        fail "the installed program did not start and play"
}
