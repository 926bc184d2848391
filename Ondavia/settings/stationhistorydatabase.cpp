/*
 * Gives access to the station history in its own database file, read newest first, and empties it
 * as a whole once a numbered backup has been made.
 */
#include "stationhistorydatabase.h"

#include "databaseenvironment.h"
#include "sqlitedatabaseconn.h"
#include "sqliteexception.h"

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
    select(list, qMax(0, DatabaseEnvironment::maxStationHistory()), "order by Stations.DateLastPlayed desc");
}

// Both deletes commit together or not at all. sql stands outside the try so that the handler can
// log the statement that failed; by then the connection object is gone and a damaged file can be
// moved.
bool StationHistoryDatabase::clear()
{
    if (backup(true).isEmpty())
        return false;
    QString sql;
    try {
        SqliteDatabaseConn conn(this);
        SqliteTransaction transaction(conn);
        sql = "delete from Stations";
        conn.exec(sql);
        sql = "delete from Streams";
        conn.exec(sql);
        transaction.commit();
        return true;
    } catch (const SqliteException &e) {
        handleException(e, sql);
    }
    return false;
}
