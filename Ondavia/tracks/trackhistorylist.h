#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>

#include <functional>

namespace BASS { class TrackInfo; }

// The window's track history: the tracks that played, oldest first, kept as
// shared records that the history page's rows share.
namespace TrackHistoryList {

using List = QList<QSharedPointer<BASS::TrackInfo>>;

enum class Change {
    None,        // nothing changed
    Added,       // a new entry at the end
    FileChanged, // the entry of the track took the record's file
};

// Adds a track that plays: records without an artist, or whose artist holds
// "=", are not tracks; a record whose unique id is in the history only
// passes its file on; the same track under another id is not added twice.
// At the limit the oldest entry goes first (a limit below 1 removes nothing
// from an empty history). The new entry is stamped with the current time
// and marked wish-listed when `isWishListed` says so; it is asked only for
// a new entry. `entry` receives the new or changed entry.
Change add(List &history, const BASS::TrackInfo &record, int limit, const std::function<bool()> &isWishListed,
           QSharedPointer<BASS::TrackInfo> *entry = nullptr);

// The first entry with the unique id.
QSharedPointer<BASS::TrackInfo> find(const List &history, const QString &uniqueId);

} // namespace TrackHistoryList
