/*
 * Keeps the wish lists of tracks and videos and the list of downloads in one SQLite database. A
 * public method such as addWishListTrack picks the table and hands over to a private helper.
 * Single statements go through runOn, by way of write or exists, while the loaders, clearWishLists
 * and mendWishListTrackIds open their own connection. A SqliteException is caught where the
 * connection was opened and passed to handleException, so callers see false, 0 or a container that
 * was not filled to the end.
 */
#include "appdatabase.h"

#include "databaseenvironment.h"
#include "sqlitedatabaseconn.h"
#include "sqliteexception.h"

#include "settings/video.h"
#include "trackinfo.h"

#include <QDebug>
#include <QPair>
#include <QSqlError>
#include <QSqlQuery>

const QString AppDatabase::kWishListTracks = QStringLiteral("WishListTracks");
const QString AppDatabase::kWishListVideos = QStringLiteral("WishListVideos");
const QString AppDatabase::kVideos = QStringLiteral("Videos");

AppDatabase *AppDatabase::instance()
{
    static AppDatabase database;
    return &database;
}

AppDatabase::AppDatabase(QObject *parent)
    : SqliteDatabase(parent)
{
}

AppDatabase::~AppDatabase() = default;

QString AppDatabase::path()
{
    return DatabaseEnvironment::databasePath("Application");
}

bool AppDatabase::isTable(const QString &table)
{
    return table == kWishListTracks || table == kWishListVideos || table == kVideos;
}

// The name check comes first, because a table name cannot be bound as a value and goes into the
// text itself. The query is judged by use while conn still exists. On an exception reads and
// writes both reach handleException, but only a write also sets the last error; either way the
// answer is false.
template<typename Use>
bool AppDatabase::runOn(const QString &sql, const QString &table, const QVariantList &values, bool isWrite, Use use)
{
    if (!isTable(table))
        return false;
    const QString text = statement(sql, table);
    try {
        SqliteDatabaseConn conn(this);
        return use(conn.runPrepared(text, values));
    } catch (const SqliteException &e) {
        handleException(e, text);
        if (isWrite)
            setLastError(e.text());
    }
    return false;
}

// A statement that ran but touched no row, such as a delete of an unknown id, also gives false,
// with the query's own error text stored.
bool AppDatabase::write(const QString &sql, const QString &table, const QVariantList &values)
{
    return runOn(sql, table, values, true, [this](QSqlQuery &query) {
        if (query.numRowsAffected() > 0)
            return true;
        setLastError(query.lastError().databaseText());
        return false;
    });
}

bool AppDatabase::exists(const QString &sql, const QString &table, const QVariantList &values)
{
    return runOn(sql, table, values, false, [](QSqlQuery &query) { return query.next(); });
}

bool AppDatabase::addWishListTrack(const BASS::TrackInfo &track)
{
    return insertTrack(track, kWishListTracks);
}

bool AppDatabase::removeWishListTrack(const BASS::TrackInfo &track)
{
    return deleteTrack(track.trackID(), kWishListTracks);
}

// Matches by name, while removeWishListTrack deletes by TrackID.
bool AppDatabase::isWishListTrack(const BASS::TrackInfo &track)
{
    return exists("select * from {1} where TrackName=?", kWishListTracks, {track.name()});
}

void AppDatabase::loadWishListTracks(TrackHash &tracks)
{
    loadTracks(tracks, kWishListTracks);
}

// Compares first, then updates. Each row's id is worked out anew from its name: a stored id that
// equals the artist's own and differs from the full name's is replaced. A second run finds nothing
// to do, since the mended ids now equal those of the full names. 0 also stands for a failure.
int AppDatabase::mendWishListTrackIds()
{
    // Bookmarks restored from the service were once keyed by their artist's
    // hash: songs of one artist shared an id, showed as one and went together.
    QString text = statement("select rowid, TrackID, TrackName from {1}", kWishListTracks);
    try {
        SqliteDatabaseConn conn(this);
        QList<QPair<qint64, QString>> mended;
        {
            // The enclosing block ends the select before the transaction updates the same table.
            QSqlQuery query = conn.exec(text);
            while (query.next()) {
                BASS::TrackInfo named;
                named.setName(query.value(2).toString());
                if (named.title().isEmpty())
                    continue;
                BASS::TrackInfo artistOnly;
                artistOnly.setName(named.artist());
                const QString id = query.value(1).toString();
                if (id == artistOnly.trackID() && id != named.trackID())
                    mended.append({query.value(0).toLongLong(), named.trackID()});
            }
        }
        if (mended.isEmpty())
            return 0;
        SqliteTransaction transaction(conn);
        // text is reused so that handleException gets the statement that was running. Rows are
        // addressed by rowid, because several can share the TrackID being replaced.
        text = statement("update {1} set TrackID=? where rowid=?", kWishListTracks);
        for (const auto &row : qAsConst(mended))
            conn.run(text, {row.second, row.first});
        transaction.commit();
        return mended.size();
    } catch (const SqliteException &e) {
        handleException(e, text);
    }
    return 0;
}

bool AppDatabase::addWishListVideo(const Video &video)
{
    return insertVideo(video, kWishListVideos);
}

bool AppDatabase::removeWishListVideo(const QString &videoId)
{
    return deleteVideo(videoId, kWishListVideos);
}

bool AppDatabase::isWishListVideo(const QString &videoId)
{
    return exists("select * from {1} where VideoID=?", kWishListVideos, {videoId});
}

bool AppDatabase::setWishListVideoTitle(const QString &videoId, const QString &title)
{
    return updateVideoTitle(videoId, kWishListVideos, title);
}

void AppDatabase::loadWishListVideos(VideoMap &videos)
{
    loadVideoMap(videos, kWishListVideos, 0);
}

// Both deletes share one transaction and are committed together. False means either a failure or
// that both tables were empty already; only a failure sets the last error.
bool AppDatabase::clearWishLists()
{
    QString text;
    try {
        SqliteDatabaseConn conn(this);
        SqliteTransaction transaction(conn);
        int changed = 0;
        for (const QString &table : {kWishListVideos, kWishListTracks}) {
            text = statement("delete from {1}", table);
            changed += conn.exec(text).numRowsAffected();
        }
        transaction.commit();
        return changed > 0;
    } catch (const SqliteException &e) {
        handleException(e, text);
        setLastError(e.text());
    }
    return false;
}

// For a known video only the status is written; its stored title, addresses and file stay as they
// were.
bool AppDatabase::saveDownload(const Video &video)
{
    if (videoExists(video.videoId(), kVideos))
        return setDownloadStatus(video.videoId(), video.status());
    return insertVideo(video, kVideos);
}

bool AppDatabase::setDownloadStatus(const QString &videoId, int status)
{
    return updateVideoStatus(videoId, kVideos, status);
}

bool AppDatabase::isDownload(const QString &videoId)
{
    return videoExists(videoId, kVideos);
}

bool AppDatabase::isDownloadFinished(const QString &videoId)
{
    return exists("select * from {1} where VideoID=? and Status=?", kVideos, {videoId, 2});
}

void AppDatabase::loadDownloads(VideoList &videos, int limit)
{
    loadVideoList(videos, kVideos, 0, limit);
}

void AppDatabase::loadDownloadsByStatus(VideoMap &videos, int status)
{
    loadVideoMap(videos, kVideos, status);
}

// The insert names no columns, so the seven values must follow the table's column order, which
// loadTracks reads back as columns 0 to 6. A track without an artist is refused.
bool AppDatabase::insertTrack(const BASS::TrackInfo &track, const QString &table)
{
    if (track.isArtistEmpty())
        return false;
    return write("insert into {1} values(?,?,?,?,?,?,?)", table,
                 {track.trackID(), track.name(), track.station(), track.url(), track.file(),
                  track.genre(), track.preview()});
}

bool AppDatabase::deleteTrack(const QString &trackId, const QString &table)
{
    if (trackId.isEmpty())
        return false;
    return write("delete from {1} where TrackID=?", table, {trackId});
}

void AppDatabase::loadTracks(TrackHash &tracks, const QString &table)
{
    if (!isTable(table))
        return;
    const QString text = statement("select * from {1}", table);
    try {
        SqliteDatabaseConn conn(this);
        QSqlQuery query = conn.exec(text);
        while (query.next()) {
            QSharedPointer<BASS::TrackInfo> track(new BASS::TrackInfo);
            track->setTrackID(query.value(0).toString());
            track->setName(query.value(1).toString());
            track->setStation(query.value(2).toString());
            track->setUrl(query.value(3).toString());
            track->setFile(query.value(4).toString());
            track->setGenre(query.value(5).toString());
            track->setPreview(query.value(6).toString());
            tracks.insert(track->trackID(), track);
        }
    } catch (const SqliteException &e) {
        handleException(e, text);
    }
}

// The six values follow the column order that loadVideos reads as 0 to 5, so the two must change
// together.
bool AppDatabase::insertVideo(const Video &video, const QString &table)
{
    if (video.videoId().isEmpty())
        return false;
    return write("insert into {1} values(?,?,?,?,?,?)", table,
                 {video.videoId(), video.title(), video.thumbnailUrl(), video.url(), video.status(),
                  video.file()});
}

bool AppDatabase::deleteVideo(const QString &videoId, const QString &table)
{
    if (videoId.isEmpty())
        return false;
    return write("delete from {1} where VideoID=?", table, {videoId});
}

// The values follow the order of the question marks: status first, then the id, the reverse of the
// parameters.
bool AppDatabase::updateVideoStatus(const QString &videoId, const QString &table, int status)
{
    if (videoId.isEmpty())
        return false;
    return write("update {1} set Status=? where VideoID=?", table, {status, videoId});
}

bool AppDatabase::updateVideoTitle(const QString &videoId, const QString &table, const QString &title)
{
    if (videoId.isEmpty())
        return false;
    return write("update {1} set Title=? where VideoID=?", table, {title, videoId});
}

bool AppDatabase::videoExists(const QString &videoId, const QString &table)
{
    return exists("select * from {1} where VideoID=?", table, {videoId});
}

// Expects a complete statement that yields the columns in table order, with one value for each
// question mark. sink gets a new Video for each row and decides where it goes; rows delivered
// before an exception stay delivered.
template<typename Sink>
void AppDatabase::loadVideos(const QString &sql, const QVariantList &values, Sink sink)
{
    try {
        SqliteDatabaseConn conn(this);
        QSqlQuery query = conn.run(sql, values);
        while (query.next()) {
            DownloadVideo record;
            record.videoId = query.value(0).toString();
            record.title = query.value(1).toString();
            record.thumbnailUrl = query.value(2).toString();
            record.url = query.value(3).toString();
            record.status = query.value(4).toInt();
            record.file = query.value(5).toString();
            QSharedPointer<Video> video(new Video);
            video->setVideo(record);
            sink(video);
        }
    } catch (const SqliteException &e) {
        handleException(e, sql);
    }
}

// Status 0 means no filter, which is how loadWishListVideos gets the whole table;
// loadDownloadsByStatus with 0 does the same.
void AppDatabase::loadVideoMap(VideoMap &videos, const QString &table, int status)
{
    if (!isTable(table))
        return;
    QString sql = statement("select * from {1}", table);
    QVariantList values;
    if (status != 0) {
        sql += " where status=?";
        values << status;
    }
    loadVideos(sql, values, [&](const QSharedPointer<Video> &video) { videos.insert(video->videoId(), video); });
}

// The pieces are added in SQL order, and each value in step with its question mark. loadDownloads
// with limit 10 gives "select * from Videos order by status desc limit ?" and the value 10; a
// limit of 0 or less adds no limit. Sorting is left out under a filter, where every row has the
// same status.
void AppDatabase::loadVideoList(VideoList &videos, const QString &table, int status, int limit)
{
    if (!isTable(table))
        return;
    QString sql = statement("select * from {1}", table);
    QVariantList values;
    if (status != 0) {
        sql += " where status=?";
        values << status;
    } else {
        sql += " order by status desc";
    }
    if (limit > 0) {
        sql += " limit ?";
        values << limit;
    }
    loadVideos(sql, values, [&](const QSharedPointer<Video> &video) { videos.append(video); });
}
