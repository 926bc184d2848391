#pragma once

#include <QString>
#include <QStringList>

// The addresses a downloaded playlist reply names, in the order the window
// tries them. A "302 Found" page gives its link; an XSPF list its tracks'
// locations; otherwise the PLS, ASX, M3U and SMIL readers in turn (an ASX
// text none of whose entries could be read falls back on the stream's own
// address, currentUrl); failing them all, every line that looks like an
// address and then the whole text. Entries relative to the playlist are read
// against its address, base (where the reply came from). Only the reply's
// first 256 KB are read, and at most 64 addresses are taken.
QStringList playlistReplyUrls(const QString &text, const QString &currentUrl, const QString &base = QString());

// True for a playlist file by its name: .pls, .m3u, .m3u8, .asx, .wax, .ram,
// .xspf.
bool isPlaylistFileName(const QString &path);

// The stream addresses a playlist file on disk names, in its order, at most
// 64; empty when the file cannot be read, is larger than a playlist can be
// (1 MiB), or names no stream. XSPF files give their tracks' locations; the
// others are read as a downloaded playlist is (PLS, ASX, M3U, SMIL).
QStringList playlistFileUrls(const QString &path);

// The station name a PLS playlist file gives its first entry ("Title1="),
// trimmed; empty for another kind of file, a file without one, or one that
// cannot be read.
QString playlistFileTitle(const QString &path);
