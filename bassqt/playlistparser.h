#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace BASS {

// Recognises playlist addresses and turns playlist texts (PLS, M3U and its
// variants with HLS, ASX, SMIL, XSPF) into ordered lists of stream URLs. Pure
// functions over text: the engine's stream class runs them on downloaded
// playlist files.
//
// A playlist is outside input: only network stream URLs (http, https, mms,
// mmsh, rtsp, icy, icyx) are ever taken from it, never local files. Given the
// playlist's own address (`base`), an entry that names its stream relative to
// the playlist ("live.mp3", "/radio/live", "//host/live", an XSPF location
// under xml:base) is read against that address; without one only entries
// with a scheme count.
class PlaylistParser
{
public:
    static bool IsPlaylistURL(const QString &url);

    static void ParsePLS(const QString &text, QStringList &urls, const QString &base = QString());
    static void ParseM3U(const QString &text, QStringList &urls, const QString &base = QString());
    static void ParseASX(const QString &text, QStringList &urls, const QString &base = QString());
    // Leaves the list as it was when the text has no media element.
    static void ParseSMIL(const QString &text, QStringList &urls, const QString &base = QString());
    // The <location> of each <track>, under the xml:base of its elements.
    static void ParseXSPF(const QString &text, QStringList &urls, const QString &base = QString());
    // Whether the text is an XSPF playlist (its root element "playlist"
    // holding a "trackList").
    static bool IsXSPF(const QString &text);

    // The parsers in turn (XSPF, PLS, ASX, M3U, SMIL): the URLs of the first
    // one that yields any.
    static QStringList ParseAny(const QString &text, const QString &base = QString());

    // An entry read against the playlist's address: an entry with a scheme
    // stays as it is; a relative one needs an http or https base. Empty when
    // the result is no stream URL.
    static QString ResolveEntry(const QString &entry, const QString &base);

    // A playlist file's text: UTF-16 when it starts with a UTF-16 byte-order
    // mark or its bytes alternate with zeros as UTF-16 text does; UTF-8 when
    // the bytes are valid UTF-8 (a UTF-8 mark dropped); else the Windows
    // Western code page most playlist writers use.
    static QString DecodeText(const QByteArray &data);

    static QString ParseStationID(const QString &url);

    // True for a URL a playlist may name: one of the stream schemes above.
    static bool IsStreamURL(const QString &url);

    // Most entries taken from a PLS file, and URLs from an ASX or M3U file
    // (the rest of a longer list is not read).
    static constexpr int MaxPlsEntries = 10;
    static constexpr int MaxAsxUrls = 64;
    static constexpr int MaxM3uEntries = 64;
};

} // namespace BASS
