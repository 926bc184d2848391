/*
 * Keeps the play history in its own database file and serves it through the inherited station
 * queries and deletion.
 */
#include "stationhistorydatabase.h"

#include "settings/databaseenvironment.h"

StationHistoryDatabase *StationHistoryDatabase::instance()
{
    static StationHistoryDatabase database;
    return &database;
}

StationHistoryDatabase::StationHistoryDatabase(QObject *parent)
    : StationsDatabase(parent)
{
}

StationHistoryDatabase::~StationHistoryDatabase() = default;

QString StationHistoryDatabase::path()
{
    return DatabaseEnvironment::databasePath("stationhistory");
}

void StationHistoryDatabase::selectAll(QList<Preset *> &list)
{
    // The sort comes before the limit, so the cut drops the stations whose last play is oldest.
    select(list, qMax(0, DatabaseEnvironment::maxStationHistory()), "order by Stations.DateLastPlayed desc");
}

bool StationHistoryDatabase::clear()
{
    return deleteAfterBackup({"delete from Stations", "delete from Streams"});
}
