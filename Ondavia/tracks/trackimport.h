#pragma once

// Song lists as text: the artist playlist's own file lines and the foreign
// forms a user pastes or drops (tab-separated rows of a track table, a chart
// page's HTML, a store listing, plain "artist - title" lines). Every reader
// makes new records that carry only a name.

#include "trackinfo.h"

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>

namespace TrackImport {

using TrackList = QList<QSharedPointer<BASS::TrackInfo>>;
using TrackHash = QHash<QString, QSharedPointer<BASS::TrackInfo>>;

// Playlist lines: "artist - title", with "|" and the video id (or "|V")
// for a video. Lines without " - " after their first character are skipped.
void readPlaylistText(const QString &text, TrackList &out);
// The lines of the tracks as a playlist file writes them.
QString playlistText(const QList<BASS::TrackInfo *> &tracks, bool asVideo);

// Tab-separated rows: 2, 3 or 4 columns, the last two the title and the
// artist; a heading row ("Artist") and rows of other widths are skipped.
void readTable(const QString &text, TrackList &out);
// A chart table's cells of the classes "artistCol" and "songCol"; equal
// tracks collapse into one (keyed by track id).
void readChartHtml(const QString &text, TrackHash &out);
// A store listing: every track ends in the word "Buy" (before a tab, a
// line end or the end of the text); a "Buy" inside a title stays.
void readStoreListing(const QString &text, TrackList &out);
// Plain lines, each one track named by the whole line.
void readPlainLines(const QString &text, TrackList &out);

// Whether the text holds the marker at a position after its first character.
bool containsAfterFirst(const QString &text, const QString &marker);

} // namespace TrackImport
