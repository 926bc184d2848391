#!/bin/sh
# The menu entry and the software-centre metadata pass the desktop's own
# validators with no note, the entry says what the program is and which
# playlists it takes, and every type it declares is the one the desktop's
# shared-mime-info gives a sample file of that kind (as a file manager asks:
# xdg-mime on a GNOME desktop, which reads it through gio). The metadata
# names the program's version as its release, a screenshot and the same
# types; the drawn icons are there at every size.
set -eu
. "$(dirname "$0")/common.sh"
need desktop-file-validate "validates the menu entry"
need appstreamcli "validates the metadata"
need xdg-mime "finds the desktop's type of a file"
need gio "reads the shared-mime-info database for xdg-mime"
entry=$ONDAVIA_SOURCE_DIR/packaging/ondavia.desktop
metainfo=$ONDAVIA_BUILD_DIR/packaging/ondavia.metainfo.xml
icons=$ONDAVIA_BUILD_DIR/packaging/icons
[ -f "$metainfo" ] || fail "the build made no $metainfo"

out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects ondavia.desktop: $out"
[ -z "$out" ] || fail "desktop-file-validate has notes on ondavia.desktop: $out"
out=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) ||
    fail "appstreamcli rejects ondavia.metainfo.xml: $out"
if echo "$out" | grep -q '^[EWIP]: '; then
    fail "appstreamcli has notes on ondavia.metainfo.xml: $out"
fi

value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Name)" = "Ondavia" ] || fail "Name is '$(value Name)'"
[ "$(value GenericName)" = "Internet Radio Player" ] || fail "GenericName is '$(value GenericName)'"
[ "$(value Categories)" = "AudioVideo;Audio;Player;Recorder;" ] || fail "Categories is '$(value Categories)'"
[ "$(value Icon)" = "ondavia" ] || fail "Icon is '$(value Icon)'"
[ -n "$(value Comment)" ] || fail "no Comment"
# Files and addresses both: a browser hands over a stream's or a playlist's address.
[ "$(value Exec)" = "Ondavia %U" ] || fail "Exec is '$(value Exec)'"

# The playlists the program opens, each with a sample of its kind.
samples=$(mktemp -d)
trap 'rm -rf "$samples"' EXIT
printf '[playlist]\nFile1=http://127.0.0.1:8000/live\nTitle1=Live\nNumberOfEntries=1\nVersion=2\n' >"$samples/station.pls"
printf '#EXTM3U\n#EXTINF:-1,Live\nhttp://127.0.0.1:8000/live\n' >"$samples/station.m3u"
printf '<asx version="3.0">\n<entry><ref href="http://127.0.0.1:8000/live"/></entry>\n</asx>\n' >"$samples/station.asx"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<playlist version="1" xmlns="http://xspf.org/ns/0/">\n<trackList><track><location>http://127.0.0.1:8000/live</location></track></trackList>\n</playlist>\n' >"$samples/station.xspf"
found=""
for sample in "$samples"/station.*; do
    type=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$sample" 2>/dev/null) ||
        fail "xdg-mime cannot tell the type of $(basename "$sample")"
    found="$found$type;"
done
declared=$(value MimeType)
for type in $(echo "$found" | tr ';' ' '); do
    case ";$declared" in
    *";$type;"*) ;;
    *) fail "MimeType lacks $type, the desktop's type of one of the program's playlists: '$declared'" ;;
    esac
    grep -q "<mediatype>$type</mediatype>" "$metainfo" || fail "the metadata does not provide $type"
done
for type in $(echo "$declared" | tr ';' ' '); do
    case ";$found" in
    *";$type;"*) ;;
    *) fail "MimeType declares $type, which no playlist of the program has ($found)" ;;
    esac
done
[ "$(grep -c '<mediatype>' "$metainfo")" -eq "$(echo "$declared" | tr ';' '\n' | grep -c .)" ] ||
    fail "the metadata provides other types than the entry declares"

# The metadata launches this entry, names this version and shows a screenshot.
grep -q '<launchable type="desktop-id">ondavia.desktop</launchable>' "$metainfo" ||
    fail "the metadata does not launch ondavia.desktop"
grep -q "<release version=\"$ONDAVIA_VERSION\" date=\"[0-9-]*\"" "$metainfo" ||
    fail "the metadata has no release $ONDAVIA_VERSION"
grep -q '<screenshot type="default">' "$metainfo" || fail "the metadata shows no screenshot"

# The drawn icon at every size the menu asks for, and scalable.
for size in 16 22 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/ondavia.png
    [ -f "$png" ] || fail "no icon of $size pixels"
    file "$png" | grep -q "PNG image data, $size x $size," || fail "$png is not a $size-pixel PNG: $(file "$png")"
done
grep -q '<svg' "$icons/scalable/apps/ondavia.svg" || fail "no scalable icon"
echo "PASS   : desktop-entry: the menu entry and the metadata are valid and declare the desktop's types"
