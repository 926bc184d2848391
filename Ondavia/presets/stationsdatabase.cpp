/*
 * Reads stations and their streams from two SQLite tables into Preset objects and writes them
 * back. A listing runs from select() through loadStations() and readStation() to loadAllStreams(),
 * which attaches the streams in bulk and chooses the current one. Saving and removing open a
 * connection and a transaction, and the row helpers that take the connection work inside it and
 * let a SqliteException rise to the method that opened it. The station id ties both tables
 * together, so changes to a station's rows and its streams belong in one transaction.
 */
#include "stationsdatabase.h"
#include "logcategories.h"

#include "settings/databaseenvironment.h"
#include "settings/sqlitedatabaseconn.h"
#include "settings/sqliteexception.h"

#include "presets/preset.h"
#include "presets/presetstream.h"

#include <QDebug>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>
#include <QSqlRecord>

const QString StationsDatabase::kStations = QStringLiteral("Stations");
const QString StationsDatabase::kStreams = QStringLiteral("Streams");

namespace {
constexpr int kMp3 = 1;

// A null variant is bound as SQL NULL, which addStreamRow() turns back into an empty bitrate text.
QVariant bitrateValue(const PresetStream &stream)
{
    // An unknown bitrate stays unknown instead of becoming 0.
    return stream.bitrate().isEmpty() ? QVariant(QVariant::Int) : QVariant(stream.bitrateValue());
}
}

StationsDatabase::StationsDatabase(QObject *parent)
    : SqliteDatabase(parent)
{
}

StationsDatabase::~StationsDatabase() = default;

// Listing

void StationsDatabase::select(QList<Preset *> &list, int count, const QString &tail, const QString &columns,
                              const QVariantList &values)
{
    // A count of 5 and the tail "order by Stations.PlayCount desc" give "select * from Stations
    // order by Stations.PlayCount desc limit 5". Tail and columns are pasted in as SQL, so data
    // belongs in values, bound to question marks in the tail.
    QString sql = "select {SELECT_BY} from Stations {ORDER_BY} {COUNT}";
    sql.replace("{COUNT}", count > 0 ? QString("limit %1").arg(count) : QString());
    sql.replace("{ORDER_BY}", tail);
    sql.replace("{SELECT_BY}", columns.isEmpty() ? QStringLiteral("*") : columns);
    loadStations(list, count, sql.trimmed(), values);
}

void StationsDatabase::selectAll(QList<Preset *> &list)
{
    select(list, 0, m_defaultClause, m_defaultClause);
}

void StationsDatabase::loadStations(QList<Preset *> &list, int count, const QString &sql,
                                    const QVariantList &values)
{
    // The limit is already part of the SQL text by now.
    Q_UNUSED(count);
    try {
        SqliteDatabaseConn conn(this);
        // This drops the pointers without deleting the presets, so a caller that owns earlier
        // entries has to free them beforehand.
        list.clear();
        QSqlQuery query = conn.run(sql, values);
        // insertStation() writes fifteen columns. A sixteenth, as selectPelvoraStations() asks
        // for, holds the folder name.
        const bool hasFolder = query.record().count() > 15;
        while (query.next()) {
            // The presets are allocated for the caller, who receives bare pointers and has to see
            // to their deletion.
            auto *preset = new Preset(Preset::Blank());
            readStation(query, *preset, hasFolder);
            list.append(preset);
        }
        // Releases the finished select before the stream queries run on the same connection.
        query.finish();
        loadAllStreams(conn, list);
    } catch (const SqliteException &e) {
        handleException(e, sql, true);
    }
}

void StationsDatabase::readStation(const QSqlQuery &query, Preset &preset, bool hasFolder)
{
    // Values are taken by position, so "select *" and a custom column list alike must deliver this
    // order, which is also the order insertStation() writes. A NULL number reads as 0 and a NULL
    // flag as false.
    preset.setStationId(query.value(0).toString());
    preset.setGenre(query.value(1).toString());
    preset.setCountry(query.value(2).toString());
    preset.setCountryState(query.value(3).toString());
    preset.setLogo(query.value(4).toString());
    preset.setFavorite(query.value(5).toInt() != 0);
    preset.setDateAddedText(query.value(6).toString());
    preset.setPlayed(query.value(7).toInt());
    preset.setLastPlayedText(query.value(8).toString());
    preset.setStationName(query.value(9).toString());
    preset.optionsFromText(query.value(10).toString());
    preset.setExternal(query.value(11).toInt() != 0);
    preset.setWebsite(query.value(12).toString());
    preset.setCity(query.value(13).toString());
    preset.setTags(query.value(14).toString());
    // The options text can carry a folder too, as renameFolder() shows. The separate column is
    // therefore applied after it and takes precedence, unless it is NULL.
    if (hasFolder && !query.value(15).isNull())
        preset.setFolder(query.value(15).toString());
}

namespace {

// One row of the Streams table added to the station; the first row marked
// current is remembered.
void addStreamRow(const QSqlQuery &query, Preset &preset, QString *currentId, bool *haveCurrent)
{
    // Read by position as well. Index 5 is passed over: in the order insertStream() uses it is the
    // StationID, which the loader has already matched to this preset.
    PresetStream stream;
    stream.setUrl(query.value(0).toString());
    stream.setListenUrl(query.value(1).toString());
    // toInt() would turn NULL into 0, so an unknown bitrate is kept apart as an empty text.
    if (query.value(2).isNull())
        stream.setBitrateText(QString());
    else
        stream.setBitrate(query.value(2).toInt());
    stream.setMetadata(query.value(3).toInt() != 0);
    stream.setStreamType(query.value(4).toInt());
    stream.setStreamId(query.value(6).toString());
    const bool current = query.value(7).toInt() != 0;
    stream.setUseLastUrl(query.value(8).toInt() != 0);
    stream.setCustomTag(query.value(9).toString());
    // The current id is taken from the stream object that addStream() returned, not from the local
    // one, and a null result is passed over.
    const PresetStreamPtr added = preset.addStream(stream, false);
    if (added && current && !*haveCurrent) {
        *currentId = added->streamId();
        *haveCurrent = true;
    }
}

// Without a row marked current, the first MP3 stream is, else the first.
void chooseCurrentStream(Preset &preset, QString currentId, bool haveCurrent)
{
    if (preset.streams().isEmpty())
        return;
    // With stream types 2, 1, 1 and no marked row, the second stream is chosen; with 2, 3 it is
    // the first. The id parameter is a copy, so the choice for one preset does not reach the next.
    if (!haveCurrent) {
        currentId = preset.streams().first()->streamId();
        for (const PresetStreamPtr &stream : preset.streams()) {
            if (stream->streamType() == kMp3) {
                currentId = stream->streamId();
                break;
            }
        }
    }
    preset.setCurrentStream(currentId);
}

} // namespace

// Loads the streams of a single station over a connection the caller has open, with the same row
// reading and choice of current stream as the bulk loader.
void StationsDatabase::loadStreams(SqliteDatabaseConn &conn, Preset *preset)
{
    if (!preset)
        return;
    const QString sql = "select * from Streams where StationID=?";
    try {
        QSqlQuery &query = conn.runPrepared(sql, {preset->stationId()});
        QString currentId;
        bool haveCurrent = false;
        while (query.next())
            addStreamRow(query, *preset, &currentId, &haveCurrent);
        chooseCurrentStream(*preset, currentId, haveCurrent);
    } catch (const SqliteException &e) {
        // The error ends here instead of reaching the caller. The preset stays usable but has no
        // streams, rather than part of them.
        e.message(sql);
        preset->streams().clear();
    }
}

void StationsDatabase::loadAllStreams(SqliteDatabaseConn &conn, const QList<Preset *> &list)
{
    // What is gathered for one station id: the presets waiting for its rows, and the id of the
    // first stream marked current.
    struct Found
    {
        QVector<Preset *> presets; // a station listed twice gets its rows twice, as one by one
        QString currentId;
        bool haveCurrent = false;
    };
    QHash<QString, Found> byStation;
    QStringList ids;
    byStation.reserve(list.size());
    for (Preset *preset : list) {
        if (!preset)
            continue;
        Found &found = byStation[preset->stationId()];
        // No presets yet means the id is new, so each id is asked for once. A list of A, B, A
        // gives the ids A, B, with two presets under A.
        if (found.presets.isEmpty())
            ids.append(preset->stationId());
        found.presets.append(preset);
    }
    // The stations' rows in a few statements of many keys each instead of
    // one statement per station; more stations than one statement takes
    // read the whole table once (a statement of thousands of keys costs
    // more to prepare than the rows of stations not asked for). Within a
    // station the rows come in their stored order either way, as they
    // would one station at a time.
    QString sql;
    // The statement text is declared outside the block so that the handler can report the one that
    // was running.
    try {
        const bool wholeTable = ids.size() > kStreamKeysPerStatement;
        // The step is never smaller than the number of ids: it equals that number for the whole
        // table and is the limit otherwise. The loop body therefore runs once, and not at all when
        // no ids were collected.
        const int perStatement = wholeTable ? ids.size() : kStreamKeysPerStatement;
        for (int from = 0; from < ids.size(); from += perStatement) {
            const int n = qMin(perStatement, ids.size() - from);
            QVariantList keys;
            if (wholeTable) {
                sql = QStringLiteral("select * from Streams");
            } else {
                // Three ids give "?,?,?", five characters within the six reserved. The ids
                // themselves are bound as values and never become part of the SQL.
                QString marks = QStringLiteral("?");
                marks.reserve(2 * n);
                for (int i = 1; i < n; ++i)
                    marks += QStringLiteral(",?");
                sql = QStringLiteral("select * from Streams where StationID in (%1)").arg(marks);
                keys.reserve(n);
                for (int i = from; i < from + n; ++i)
                    keys.append(ids.at(i));
            }
            QSqlQuery query = conn.run(sql, keys);
            // Without this check an index of -1 would yield invalid values that match no station's
            // id, and the streams would be missing with no error. Throwing sends the case to the
            // handler below.
            const int stationColumn = query.record().indexOf(QStringLiteral("StationID"));
            if (stationColumn < 0)
                throw SqliteException(QSqlError(QStringLiteral("the Streams table has no StationID column"),
                                                QString(), QSqlError::StatementError));
            while (query.next()) {
                const auto it = byStation.find(query.value(stationColumn).toString());
                // Reading the whole table also brings streams of stations that are not in the
                // list.
                if (it == byStation.end())
                    continue;
                Found &found = it.value();
                // The copies of a station take the same rows: what the first
                // marks current holds for all.
                for (Preset *preset : qAsConst(found.presets))
                    addStreamRow(query, *preset, &found.currentId, &found.haveCurrent);
            }
        }
        // The choice waits until all rows are in, because the fallback to the first MP3 stream has
        // to see the complete stream list.
        for (const Found &found : qAsConst(byStation)) {
            for (Preset *preset : found.presets)
                chooseCurrentStream(*preset, found.currentId, found.haveCurrent);
        }
    } catch (const SqliteException &e) {
        e.message(sql);
        // Streams attached before the failure are removed as well, so no station is left with a
        // partial set. The stations themselves remain listed.
        for (Preset *preset : list) {
            if (preset)
                preset->streams().clear();
        }
    }
}

// Saving and removing

bool StationsDatabase::saveStation(Preset &preset, int mode)
{
    // An empty station id is refused before the database is opened, since both tables are matched
    // by it.
    if (preset.isEmpty(true) || preset.stationId().isEmpty())
        return false;
    try {
        SqliteDatabaseConn conn(this);
        SqliteTransaction transaction(conn);
        bool result = false;
        // Modes 0 to 2 update a station that is already stored, and mode 2 replaces its streams
        // while leaving the Stations row alone. Other modes, and stations not stored yet, take the
        // insert path.
        if (mode >= 0 && mode <= 2 && stationExists(conn, preset.stationId())) {
            // All stored streams go first, so that those no longer in the preset disappear too.
            deleteStreams(conn, preset, kStreams);
            result = insertStreams(conn, preset, kStreams);
            // In modes 0 and 1 the row update decides the result; the outcome of the stream
            // inserts is returned for mode 2 only.
            if (mode != 2)
                result = updateStationRow(conn, preset, kStations);
        } else {
            result = insertStation(conn, preset, kStations);
            // Streams follow only after the station row is in, so a refused insert leaves no
            // streams without a station.
            if (result)
                insertStreams(conn, preset, kStreams);
        }
        transaction.commit();
        return result;
    } catch (const SqliteException &e) {
        handleException(e, "saveStation " + preset.stationId());
    }
    return false;
}

bool StationsDatabase::updateStation(const Preset &preset)
{
    if (preset.isEmpty(true))
        return false;
    try {
        SqliteDatabaseConn conn(this);
        SqliteTransaction transaction(conn);
        // A station without a row is not stored here: its streams are not
        // written either, and the caller hears that nothing was updated.
        if (!updateStationRow(conn, preset, kStations))
            return false;
        // Unlike saveStation(), this deletes nothing: streams in the preset are updated or added,
        // and stored ones missing from it stay.
        const bool result = saveStream(conn, preset, kStreams);
        transaction.commit();
        return result;
    } catch (const SqliteException &e) {
        handleException(e, "updateStation " + preset.stationId());
    }
    return false;
}

bool StationsDatabase::removeStation(const Preset &preset)
{
    if (preset.stationId().isEmpty())
        return false;
    try {
        SqliteDatabaseConn conn(this);
        SqliteTransaction transaction(conn);
        // Without a station row the method leaves before commit() and does not touch the streams.
        if (!deleteStation(conn, preset, kStations))
            return false;
        deleteStreams(conn, preset, kStreams);
        transaction.commit();
        return true;
    } catch (const SqliteException &e) {
        handleException(e, "removeStation " + preset.stationId());
    }
    return false;
}

bool StationsDatabase::stationExists(SqliteDatabaseConn &conn, const QString &stationId)
{
    // One fetched row is enough to prove that the station exists. Errors rise to the caller, so a
    // surrounding transaction is abandoned as a whole.
    return conn.run(statement("select StationID from {1} where StationID=?", kStations), {stationId}).next();
}

bool StationsDatabase::stationExists(const QString &stationId)
{
    // For callers without an open connection. A failed query also gives false, so false alone does
    // not prove that the station is absent.
    try {
        SqliteDatabaseConn conn(this);
        return stationExists(conn, stationId);
    } catch (const SqliteException &e) {
        handleException(e, "stationExists " + stationId);
    }
    return false;
}

bool StationsDatabase::streamExists(SqliteDatabaseConn &conn, const QString &stationId, const PresetStream &stream)
{
    return conn.run(statement("select StreamID from {1} where StreamID=? and StationID=?", kStreams),
                    {stream.streamId(), stationId})
        .next();
}

bool StationsDatabase::streamExists(const QString &stationId, const PresetStream &stream)
{
    try {
        SqliteDatabaseConn conn(this);
        return streamExists(conn, stationId, stream);
    } catch (const SqliteException &e) {
        handleException(e, "streamExists " + stream.streamId());
    }
    return false;
}

bool StationsDatabase::insertStation(SqliteDatabaseConn &conn, Preset &preset, const QString &table)
{
    // A station without an id is given one here, which changes the caller's preset. The second
    // test covers the case that it still has none.
    if (preset.stationId().isEmpty())
        preset.ensureIds();
    if (preset.stationId().isEmpty())
        return false;
    // The statement names no columns, so these fifteen values must follow the table's own order.
    // They match the indexes in readStation(): the play count is at 7, the options text at 10 and
    // the external flag at 11.
    const QVariantList values{preset.stationId(),          preset.genre(),
                              preset.country(),            preset.countryState(),
                              preset.logoPath(false),      preset.isFavorite(),
                              preset.dateAddedText(true),  preset.played(),
                              preset.lastPlayedText(true), preset.stationName(),
                              preset.optionsToText(),      preset.isExternal(),
                              preset.website(),            preset.city(),
                              preset.tags()};
    return conn.run(statement("insert into {1} values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", table), values)
               .numRowsAffected()
        > 0;
}

bool StationsDatabase::updateStationRow(SqliteDatabaseConn &conn, const Preset &preset, const QString &table)
{
    // PlayCount is left out on purpose of the thirteen columns set, so saving a preset keeps the
    // stored count. The station id comes last because it fills the question mark of the where
    // clause.
    const QVariantList values{preset.genre(),         preset.country(),          preset.countryState(),
                              preset.logoPath(false), preset.isFavorite(),       preset.dateAddedText(true),
                              preset.lastPlayedText(true), preset.stationName(), preset.optionsToText(),
                              preset.isExternal(),    preset.website(),          preset.city(),
                              preset.tags(),          preset.stationId()};
    const QString sql = "update {1} set Genre=?,Country=?,CountryState=?,Logo=?,Favorite=?,DateAdded=?,"
                        "DateLastPlayed=?,StationName=?,Comment=?,External=?,Website=?,City=?,Tags=? "
                        "where StationID=?";
    // SQLite counts matched rows even if their values stay the same, so false means that no row
    // has this station id.
    return conn.run(statement(sql, table), values).numRowsAffected() > 0;
}

bool StationsDatabase::deleteStation(SqliteDatabaseConn &conn, const Preset &preset, const QString &table)
{
    return conn.run(statement("delete from {1} where StationID=?", table), {preset.stationId()})
               .numRowsAffected()
        > 0;
}

bool StationsDatabase::deleteStreams(SqliteDatabaseConn &conn, const Preset &preset, const QString &table)
{
    // deleteStation() matches on StationID alone, a column both tables have. Given the streams
    // table, it removes every stream of the station.
    return deleteStation(conn, preset, table);
}

bool StationsDatabase::deleteStreamsOfPreset(SqliteDatabaseConn &conn, const Preset &preset, const QString &table)
{
    bool all = true;
    // The call stands before "&& all" so that it still runs after an earlier failure. The other
    // way round, the first false would skip the remaining streams.
    for (const PresetStreamPtr &stream : preset.streams())
        all = deleteStream(conn, preset.stationId(), *stream, table) && all;
    return all;
}

bool StationsDatabase::deleteStream(SqliteDatabaseConn &conn, const QString &stationId,
                                    const PresetStream &stream, const QString &table)
{
    // A stream id derived from a URL is the same for every station with that
    // URL, so the station is part of the match.
    return conn.run(statement("delete from {1} where StreamID=? and StationID=?", table),
                    {stream.streamId(), stationId})
               .numRowsAffected()
        > 0;
}

bool StationsDatabase::insertStream(SqliteDatabaseConn &conn, const QString &stationId,
                                    const PresetStream &stream, const QString &table)
{
    const QString sql = "insert into {1} (URL,ListenURL,Bitrate,MetaData,StreamType,StationID,StreamID,"
                        "Current,LastURL,CustomTag) values(?,?,?,?,?,?,?,?,?,?)";
    const QVariantList values{stream.url(),       stream.listenUrl(), bitrateValue(stream),
                              stream.hasMetadata(), stream.streamType(), stationId,
                              stream.streamId(),  stream.isCurrent(), stream.useLastUrl(),
                              stream.customTag()};
    return conn.run(statement(sql, table), values).numRowsAffected() > 0;
}

bool StationsDatabase::insertStreams(SqliteDatabaseConn &conn, const Preset &preset, const QString &table)
{
    bool all = true;
    for (const PresetStreamPtr &stream : preset.streams()) {
        // Removing a row with the same stream and station id first prevents duplicates. If two
        // streams of the preset share an id, the later one remains.
        deleteStream(conn, preset.stationId(), *stream, table);
        all = insertStream(conn, preset.stationId(), *stream, table) && all;
    }
    return all;
}

bool StationsDatabase::updateStream(SqliteDatabaseConn &conn, const QString &stationId,
                                    const PresetStream &stream, const QString &table)
{
    const QString sql = "update {1} set URL=?,ListenURL=?,Bitrate=?,MetaData=?,StreamType=?,Current=?,"
                        "LastURL=?,CustomTag=? where StreamID=? and StationID=?";
    const QVariantList values{stream.url(),        stream.listenUrl(),  bitrateValue(stream),
                              stream.hasMetadata(), stream.streamType(), stream.isCurrent(),
                              stream.useLastUrl(),  stream.customTag(),  stream.streamId(),
                              stationId};
    // True means that an existing row was updated. When there was none the stream is inserted, and
    // the result is still false.
    if (conn.run(statement(sql, table), values).numRowsAffected() > 0)
        return true;
    insertStream(conn, stationId, stream, table);
    return false;
}

bool StationsDatabase::saveStream(SqliteDatabaseConn &conn, const Preset &preset, const QString &table)
{
    bool all = true;
    for (const PresetStreamPtr &stream : preset.streams()) {
        // A newly inserted stream does not affect the result, which reports on the updates alone.
        if (streamExists(conn, preset.stationId(), *stream))
            all = updateStream(conn, preset.stationId(), *stream, table) && all;
        else
            insertStream(conn, preset.stationId(), *stream, table);
    }
    return all;
}

// Single values

int StationsDatabase::change(const QString &sql, const QVariantList &values)
{
    // Returns the number of affected rows, or -1 after an error. Callers test for more than 0, so
    // a failure and an unknown station look the same to them.
    try {
        SqliteDatabaseConn conn(this);
        return conn.run(sql, values).numRowsAffected();
    } catch (const SqliteException &e) {
        handleException(e, sql);
    }
    return -1;
}

bool StationsDatabase::deleteAfterBackup(const QStringList &statements)
{
    if (backup(true).isEmpty())
        return false;
    QString sql;
    try {
        SqliteDatabaseConn conn(this);
        // The statements share one transaction, so an error in the second keeps the first from
        // being committed.
        SqliteTransaction transaction(conn);
        for (const QString &each : statements) {
            // Remembered outside the block so that the handler reports the statement that failed.
            sql = each;
            conn.exec(sql);
        }
        transaction.commit();
        return true;
    } catch (const SqliteException &e) {
        handleException(e, sql);
    }
    return false;
}

bool StationsDatabase::countPlay(const Preset &preset)
{
    return incrementPlayCount(preset.stationId());
}

bool StationsDatabase::incrementPlayCount(const QString &stationId)
{
    // In SQL, NULL plus 1 is NULL, so without ifnull a station with no count would never get one.
    // With it, NULL becomes 1 and 4 becomes 5.
    const int rows = change(statement("update {1} set PlayCount=ifnull(PlayCount,0)+1 where StationID=?", kStations),
                            {stationId});
    qCDebug(lcSql).noquote() << "StationsDatabase::updatePlayCount rows affected: " + QString::number(rows);
    return rows > 0;
}

bool StationsDatabase::setPlayCount(const QString &stationId, int count)
{
    const int rows = change(statement("update {1} set PlayCount=? where StationID=?", kStations), {count, stationId});
    qCDebug(lcSql).noquote() << "StationsDatabase::updatePlayCount rows affected: " + QString::number(rows);
    return rows > 0;
}

bool StationsDatabase::setLogo(const QString &stationId)
{
    // The stored logo is derived from the station id, so the caller supplies no address.
    return change(statement("update {1} set Logo=? where StationID=?", kStations),
                  {DatabaseEnvironment::stationLogoUrl(stationId), stationId})
        > 0;
}

bool StationsDatabase::setComment(const QString &stationId, const QString &options)
{
    // This replaces the whole options text. To change one option, read the text first and alter
    // it, as setStationVolume() does.
    return change(statement("update {1} set Comment=? where StationID=?", kStations), {options, stationId}) > 0;
}

bool StationsDatabase::setStationVolume(const QString &stationId, int volume)
{
    const QString sql = statement("select Comment from {1} where StationID=?", kStations);
    try {
        SqliteDatabaseConn conn(this);
        QSqlQuery query = conn.run(sql, {stationId});
        if (!query.next())
            return false;
        // A scratch preset parses the stored options so that the volume can change while the other
        // options it understands are written back.
        Preset options;
        options.optionsFromText(query.value(0).toString());
        // The text has been taken over by now. The select is closed before setComment() writes,
        // since that goes through change() and its own SqliteDatabaseConn.
        query.finish();
        options.setVolume(volume);
        return setComment(stationId, options.optionsToText());
    } catch (const SqliteException &e) {
        handleException(e, sql);
    }
    return false;
}

bool StationsDatabase::renameFolder(const QString &oldName, const QString &newName)
{
    // An empty old name would match every station without a folder. An empty new name is accepted.
    if (oldName.isEmpty() || oldName == newName)
        return false;
    const QString sql = statement("select StationID, Comment from {1}", kStations);
    try {
        SqliteDatabaseConn conn(this);
        SqliteTransaction transaction(conn);
        // Changes are collected first and written after the inner block has destroyed the query,
        // so no row is updated while the select over the same table is still open.
        QList<QPair<QString, QString>> moved;
        {
            QSqlQuery query = conn.exec(sql);
            while (query.next()) {
                Preset options;
                options.optionsFromText(query.value(1).toString());
                // The folder is stored inside the options text, so SQL cannot compare it directly
                // and each row is parsed. The match is exact, including case: renaming "Jazz"
                // leaves "jazz" alone.
                if (options.folder() != oldName)
                    continue;
                options.setFolder(newName);
                moved.append({query.value(0).toString(), options.optionsToText()});
            }
        }
        for (const auto &station : moved)
            conn.run(statement("update {1} set Comment=? where StationID=?", kStations), {station.second, station.first});
        transaction.commit();
        // False also covers the case that no station was in the old folder, not just an error.
        return !moved.isEmpty();
    } catch (const SqliteException &e) {
        handleException(e, sql);
        setLastError(e.text());
    }
    return false;
}
