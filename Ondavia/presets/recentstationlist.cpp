/*
 * Fills the recent stations from the play history database and sorts them for the menu by last
 * play time. load() hands the presets that the query allocated to insertRaw() and deletes those it
 * does not use.
 */
#include "recentstationlist.h"
#include "logcategories.h"

#include "settings/appsettings.h"
#include "presets/stationhistorydatabase.h"

#include <QDebug>

#include <algorithm>

void RecentStationList::load(bool clear)
{
    Q_UNUSED(clear);
    list().clear();
    QList<Preset *> history;
    StationHistoryDatabase::instance()->selectAll(history);
    const int limit = int(AppSettings::instance().GetMaxStationHistory());
    // The presets come as bare pointers, so those beyond the limit are deleted here. With a limit
    // of 2 and three entries, indexes 0 and 1 are inserted and index 2 is freed.
    for (int i = 0; i < history.size(); ++i) {
        if (i < limit && history.at(i)) {
            qCDebug(lcStations).noquote() << "Station History: " + history.at(i)->stationName();
            insertRaw(history.at(i));
        } else {
            delete history.at(i);
        }
    }
}

void RecentStationList::clear(bool deleteFile)
{
    Presets::clear(deleteFile);
}

void RecentStationList::sortedForMenu(QList<Preset *> &out)
{
    collect(out);
    std::sort(out.begin(), out.end(),
              [](const Preset *a, const Preset *b) { return a->lastPlayed() > b->lastPlayed(); });
}

QString RecentStationList::filePath()
{
    // The user's own list: in the data folder beside the other station
    // lists, never among the caches.
    return AppSettings::instance().GetDataFilePath(QStringLiteral("recent") + profileSuffix()
                                                   + QStringLiteral(".xml"));
}
