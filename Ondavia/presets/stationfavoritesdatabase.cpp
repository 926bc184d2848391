/*
 * Answers the questions particular to the favourites by handing SQL endings and column lists to
 * the inherited select(). An import first asks the Stations table for its column names and picks
 * the reader from them. Since path() prefers the override, the same queries run on the standard
 * file or on another one.
 */
#include "stationfavoritesdatabase.h"

#include "settings/databaseenvironment.h"
#include "settings/sqlitedatabaseconn.h"
#include "settings/sqliteexception.h"

#include <QSet>
#include <QSqlQuery>

StationFavoritesDatabase *StationFavoritesDatabase::instance()
{
    static StationFavoritesDatabase database;
    return &database;
}

StationFavoritesDatabase::StationFavoritesDatabase(QObject *parent)
    : StationsDatabase(parent)
{
}

StationFavoritesDatabase::~StationFavoritesDatabase() = default;

QString StationFavoritesDatabase::path()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    return DatabaseEnvironment::databasePath("stationfavorites");
}

void StationFavoritesDatabase::selectMostPlayed(QList<Preset *> &list, int count)
{
    // A count of 0 or less adds no limit, and then the whole table comes back in this order.
    select(list, count, "order by Stations.PlayCount desc");
}

void StationFavoritesDatabase::selectLocal(QList<Preset *> &list, bool localOnly)
{
    if (localOnly)
        select(list, 0, "where Stations.External=0");
    else
        selectAll(list);
}

void StationFavoritesDatabase::selectExternal(QList<Preset *> &list)
{
    select(list, 0, "where Stations.External=1");
}

void StationFavoritesDatabase::selectPelvoraStations(QList<Preset *> &list)
{
    // The order matters because readStation() goes by position. Rating sits at index 11, and
    // FolderName as the sixteenth column makes loadStations() read folders.
    select(list, 0, QString(),
           "StationID, Genre, Country, CountryState, Logo, Favorite, DateAdded, PlayCount, DateLastPlayed, "
           "StationName, Comment, Rating, Website, City, Tags, FolderName");
}

bool StationFavoritesDatabase::hasPelvoraLayout()
{
    const QString sql = "PRAGMA table_info(Stations)";
    try {
        SqliteDatabaseConn conn(this);
        QSqlQuery query = conn.exec(sql);
        QSet<QString> columns;
        // Field 1 of a table_info row is the column name. Lower case makes the test independent of
        // spelling; a missing table gives no rows and so false.
        while (query.next())
            columns.insert(query.value(1).toString().toLower());
        return columns.contains("rating") && columns.contains("foldername");
    } catch (const SqliteException &e) {
        handleException(e, sql);
    }
    return false;
}

void StationFavoritesDatabase::selectImportStations(QList<Preset *> &list)
{
    if (hasPelvoraLayout())
        selectPelvoraStations(list);
    else
        selectLocal(list, false);
}

bool StationFavoritesDatabase::deleteLocalStations()
{
    // Streams go first, because their subquery needs the Stations rows that the second statement
    // removes.
    return deleteAfterBackup(
        {"delete from Streams where StationID in (select StationID from Stations where Stations.External=0)",
         "delete from Stations where Stations.External=0"});
}
