#!/bin/sh
# The run road installs what building and running need and nothing the tests
# alone use: scripts/run.sh is started in a copy of the scripts with apt-get,
# dpkg-query, cmake and the program replaced, so it asks to install every
# package of its lists on a machine that has none of them. The test command
# asks for those and every test list; the Debian package's road for those and
# dpkg-dev.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
src="$here/../../scripts"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin"
cp -R "$src/." "$work/tree/scripts/"
# Nothing is installed; apt-get writes the packages it was asked for.
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
exit 1
FAKE
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/sh
[ "$1" = install ] || exit 0
for a in "$@"; do
    case "$a" in -*|install) ;; *) echo "$a" >>"$ASKED" ;; esac
done
FAKE
cat >"$work/bin/sudo" <<'FAKE'
#!/bin/sh
exec "$@"
FAKE
# cmake "builds" a program that only says it ran.
cat >"$work/bin/cmake" <<'FAKE'
#!/bin/sh
if [ "$1" = "-S" ]; then
    mkdir -p "$4/bin"
    printf '#!/bin/sh\necho started >>"$ASKED.ran"\n' >"$4/bin/Ondavia"
    chmod +x "$4/bin/Ondavia"
fi
FAKE
cat >"$work/bin/cpack" <<'FAKE'
#!/bin/sh
touch "$6/ondavia_1_amd64.deb"
FAKE
chmod +x "$work/bin/"*

start() { # road: runs scripts/<road>.sh, which writes what it asked for into asked-<road>
    : >"$work/asked-$1"
    ASKED="$work/asked-$1" PATH="$work/bin:$PATH" sh "$work/tree/scripts/$1.sh" >"$work/out-$1" 2>&1 ||
        fail "$1.sh failed: $(cat "$work/out-$1")"
}
start run
[ -e "$work/asked-run.ran" ] || fail "run.sh did not start the program"
start package
run=$(sort -u "$work/asked-run")
package=$(sort -u "$work/asked-package")

listed() { # the packages of the given list files
    cat "$@" | sed -e 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u
}
lists="$src/packages.d"
runlists=$(ls "$lists"/*.txt | grep -v '/package\.txt$')
# shellcheck disable=SC2086
want_run=$(listed $runlists)
want_test=$(listed "$lists"/*.txt "$lists"/test/*.txt)
test_only=$(listed "$lists"/test/*.txt | while read -r p; do
    echo "$want_run" | grep -qx "$p" || echo "$p"
done)

[ "$run" = "$want_run" ] || fail "run.sh asked for$(echo "$run" | tr '\n' ' ') instead of$(echo "$want_run" | tr '\n' ' ')"
for p in $test_only; do
    echo "$run" | grep -qx "$p" && fail "run.sh installs the test-only package $p"
    echo "$package" | grep -qx "$p" && [ "$p" != dpkg-dev ] && fail "package.sh installs the test-only package $p"
done
# What the run road once installed and no user needs to start the program: a
# streaming server, a second compiler, a linker, a virtual X server, strace, a
# keyring and a benchmark library.
for p in icecast2 clang-14 mold xvfb strace gnome-keyring libbenchmark-dev; do
    echo "$run" | grep -qx "$p" && fail "run.sh installs $p"
    echo "$want_test" | grep -qx "$p" || fail "no test list has $p"
done
# Building and running: the compiler, the libraries, Qt's SQLite driver and the encoders.
for p in g++ cmake make qtbase5-dev libqt5webkit5-dev qtwebengine5-dev libqt5sql5-sqlite lame vorbis-tools flac; do
    echo "$run" | grep -qx "$p" || fail "run.sh does not install $p"
done
echo "$package" | grep -qx dpkg-dev || fail "package.sh does not install dpkg-dev"

# The test command asks for everything; it is read, not run (it builds twice).
grep -q '^"\$root/scripts/install-deps.sh" test$' "$src/test.sh" || fail "test.sh does not install the test lists"
testsel=$(sh "$src/install-deps.sh" --list test)
[ "$testsel" = "$want_test" ] || fail "the test selection is not every list"
for p in $want_run; do
    echo "$testsel" | grep -qx "$p" || fail "test.sh does not install $p"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "package lists: all checks passed"
