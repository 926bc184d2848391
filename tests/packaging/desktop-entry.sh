#!/bin/sh
# The menu entry and the software-centre metadata pass the desktop's own
# validators, and the entry says what the program is and which playlists it
# takes.
set -eu
. "$(dirname "$0")/common.sh"
need desktop-file-validate "validates the menu entry"
need appstreamcli "validates the metadata"
entry=$ONDAVIA_SOURCE_DIR/packaging/ondavia.desktop
metainfo=$ONDAVIA_SOURCE_DIR/packaging/ondavia.metainfo.xml

desktop-file-validate "$entry" || fail "desktop-file-validate rejects ondavia.desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects ondavia.metainfo.xml"

value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Name)" = "Ondavia" ] || fail "Name is '$(value Name)'"
[ "$(value GenericName)" = "Internet Radio Player" ] || fail "GenericName is '$(value GenericName)'"
[ "$(value Categories)" = "AudioVideo;Audio;Player;Recorder;" ] || fail "Categories is '$(value Categories)'"
[ "$(value Icon)" = "ondavia" ] || fail "Icon is '$(value Icon)'"
[ -n "$(value Comment)" ] || fail "no Comment"
[ "$(value Exec | cut -d' ' -f1)" = "Ondavia" ] || fail "Exec is '$(value Exec)'"
for type in audio/x-scpls audio/x-mpegurl video/x-ms-asf application/xspf+xml; do
    case ";$(value MimeType)" in
    *";$type;"*) ;;
    *) fail "MimeType lacks $type: '$(value MimeType)'" ;;
    esac
done
# The metadata launches this entry.
grep -q '<launchable type="desktop-id">ondavia.desktop</launchable>' "$metainfo" ||
    fail "the metadata does not launch ondavia.desktop"
echo "PASS   : desktop-entry: the menu entry and the metadata are valid"
