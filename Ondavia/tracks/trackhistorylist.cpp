/*
 * Keeps the history list current in place: add() turns away records that are no track, refreshes
 * the file of an entry that find() locates by unique id, and otherwise appends a time-stamped copy
 * after making room for it.
 */
#include "tracks/trackhistorylist.h"

#include "trackinfo.h"

namespace TrackHistoryList {

QSharedPointer<BASS::TrackInfo> find(const List &history, const QString &uniqueId)
{
    for (const QSharedPointer<BASS::TrackInfo> &entry : history) {
        if (entry && entry->uniqueID() == uniqueId)
            return entry;
    }
    return {};
}

Change add(List &history, const BASS::TrackInfo &record, int limit, const std::function<bool()> &isWishListed,
           QSharedPointer<BASS::TrackInfo> *entry)
{
    if (record.artist().isEmpty() || record.artist().contains(QLatin1Char('=')))
        return Change::None;
    if (const QSharedPointer<BASS::TrackInfo> found = find(history, record.uniqueID())) {
        if (found->file() == record.file())
            return Change::None;
        // Entries are shared, so the new file is seen by whoever else holds this record.
        found->setFile(record.file());
        if (entry)
            *entry = found;
        return Change::FileChanged;
    }
    for (const QSharedPointer<BASS::TrackInfo> &other : qAsConst(history)) {
        if (other && other->isSameTrack(record))
            return Change::None;
    }
    // Room is made before the append: with a limit of 3, a list of 3 loses one entry and a list of
    // 5 loses three.
    while (!history.isEmpty() && history.size() >= limit)
        history.removeFirst();
    auto copy = QSharedPointer<BASS::TrackInfo>::create(record);
    copy->setCurrentDateTime();
    if (isWishListed && isWishListed())
        copy->setWishList(true);
    history.append(copy);
    if (entry)
        *entry = copy;
    return Change::Added;
}

} // namespace TrackHistoryList
