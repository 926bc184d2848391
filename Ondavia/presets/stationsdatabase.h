#pragma once

#include "settings/sqlitedatabase.h"

#include <QList>
#include <QString>
#include <QVariantList>

class Preset;
class PresetStream;
class SqliteDatabaseConn;
class QSqlQuery;

// Stations and their streams in an SQLite file: one row per station in
// "Stations", one per stream in "Streams", joined by the station id. Loaded
// stations are new Preset objects that the caller owns and deletes.
// Every change of more than one row runs in one transaction.
class StationsDatabase : public SqliteDatabase
{
    Q_OBJECT

public:
    explicit StationsDatabase(QObject *parent = nullptr);
    ~StationsDatabase() override;

    // "select <columns or *> from Stations <tail> [limit <count>]"; the values
    // are bound to the "?" of the tail in order. Station data and user text
    // belong in the values, never in the tail.
    virtual void select(QList<Preset *> &list, int count, const QString &tail = QString(),
                        const QString &columns = QString(), const QVariantList &values = QVariantList());
    // Every station in table order.
    virtual void selectAll(QList<Preset *> &list);

    // mode 1 saves a station, 0 merges an imported one, 2 replaces only its
    // streams; any other mode inserts without looking for an existing row.
    bool saveStation(Preset &preset, int mode);
    // Updates the station row and updates or adds its stream rows.
    bool updateStation(const Preset &preset);
    // Removes the station row and every stream row of the station.
    bool removeStation(const Preset &preset);
    bool stationExists(const QString &stationId);
    bool streamExists(const QString &stationId, const PresetStream &stream);

    bool countPlay(const Preset &preset);
    virtual bool incrementPlayCount(const QString &stationId);
    bool setPlayCount(const QString &stationId, int count);
    // Points the station's logo at its picture on the makers' web server.
    bool setLogo(const QString &stationId);
    bool setComment(const QString &stationId, const QString &options);
    // Stores a new volume in the station's options; nothing when not stored.
    bool setStationVolume(const QString &stationId, int volume);
    // Moves every station filed under exactly the old folder to the new one.
    bool renameFolder(const QString &oldName, const QString &newName);

    // A file to use instead of the database's own (see the favourites).
    void setPath(const QString &path) { m_pathOverride = path; }
    QString pathOverride() const { return m_pathOverride; }

    static const QString kStations;
    static const QString kStreams;

protected:
    // Runs the statement and fills the list; failures are shown to the user.
    virtual void loadStations(QList<Preset *> &list, int count, const QString &statement,
                              const QVariantList &values = QVariantList());
    // Loads the stream rows of one station on the caller's connection.
    virtual void loadStreams(SqliteDatabaseConn &conn, Preset *preset);
    // Loads the stream rows of every station in the list, many stations a
    // statement, or the whole table at once for more stations than one
    // statement takes.
    void loadAllStreams(SqliteDatabaseConn &conn, const QList<Preset *> &list);
    // Station keys bound to one statement (SQLite takes up to 999).
    static constexpr int kStreamKeysPerStatement = 500;

    // The steps below run on the caller's connection and throw
    // SqliteException when a statement fails.
    virtual bool deleteStation(SqliteDatabaseConn &conn, const Preset &preset, const QString &table);
    virtual bool insertStation(SqliteDatabaseConn &conn, Preset &preset, const QString &table);
    virtual bool insertStreams(SqliteDatabaseConn &conn, const Preset &preset, const QString &table);
    virtual bool insertStream(SqliteDatabaseConn &conn, const QString &stationId, const PresetStream &stream,
                              const QString &table);
    virtual bool deleteStreams(SqliteDatabaseConn &conn, const Preset &preset, const QString &table);
    virtual bool deleteStreamsOfPreset(SqliteDatabaseConn &conn, const Preset &preset, const QString &table);
    virtual bool deleteStream(SqliteDatabaseConn &conn, const QString &stationId, const PresetStream &stream,
                              const QString &table);
    virtual bool updateStream(SqliteDatabaseConn &conn, const QString &stationId, const PresetStream &stream,
                              const QString &table);
    virtual bool updateStationRow(SqliteDatabaseConn &conn, const Preset &preset, const QString &table);
    virtual bool saveStream(SqliteDatabaseConn &conn, const Preset &preset, const QString &table);

    // Fills a preset from a row read by position (15 columns, a 16th folder
    // when the statement has one).
    static void readStation(const QSqlQuery &query, Preset &preset, bool hasFolder);
    // Runs one statement with values in its own connection; the number of
    // changed rows, or -1 on failure.
    int change(const QString &sql, const QVariantList &values);
    // Takes a numbered backup, then runs the statements in one transaction;
    // nothing is deleted when the backup fails.
    bool deleteAfterBackup(const QStringList &statements);

private:
    bool stationExists(SqliteDatabaseConn &conn, const QString &stationId);
    bool streamExists(SqliteDatabaseConn &conn, const QString &stationId, const PresetStream &stream);

    QString m_defaultClause;
    QString m_pathOverride;
};
