#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace BASS {

// Recognises playlist addresses and turns playlist texts (PLS, M3U and its
// variants, ASX, SMIL) into ordered lists of stream URLs. Pure functions over
// text: the engine's stream class runs them on downloaded playlist files.
//
// A playlist is outside input: only network stream URLs (http, https, mms,
// mmsh, rtsp, icy, icyx) are ever taken from it, never local files.
class PlaylistParser
{
public:
    static bool IsPlaylistURL(const QString &url);

    static void ParsePLS(const QString &text, QStringList &urls);
    static void ParseM3U(const QString &text, QStringList &urls);
    static void ParseASX(const QString &text, QStringList &urls);
    // Leaves the list as it was when the text has no media element.
    static void ParseSMIL(const QString &text, QStringList &urls);

    // The parsers in turn (PLS, ASX, M3U, SMIL): the URLs of the first one
    // that yields any.
    static QStringList ParseAny(const QString &text);

    // A playlist file's text: UTF-8 when the bytes are valid UTF-8, else the
    // Windows Western code page most playlist writers use.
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
