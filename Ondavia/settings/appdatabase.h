#pragma once

#include "sqlitedatabase.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QVariantList>

namespace BASS {
class TrackInfo;
}
class SqliteDatabaseConn;
class Video;

// The application database "Application": the wish lists of tracks and videos
// and the list of video downloads. Write operations leave the text of a
// failed statement as the last error.
class AppDatabase : public SqliteDatabase
{
    Q_OBJECT

public:
    using TrackHash = QHash<QString, QSharedPointer<BASS::TrackInfo>>;
    using VideoMap = QMap<QString, QSharedPointer<Video>>;
    using VideoList = QList<QSharedPointer<Video>>;

    static AppDatabase *instance();

    explicit AppDatabase(QObject *parent = nullptr);
    ~AppDatabase() override;

    QString path() override;
    // Asked on every new track (is it on the wish list?): the GUI thread
    // keeps the file open.
    bool keepsFileOpen() override { return true; }

    // Wish list of tracks ("WishListTracks").
    bool addWishListTrack(const BASS::TrackInfo &track);
    bool removeWishListTrack(const BASS::TrackInfo &track);
    bool isWishListTrack(const BASS::TrackInfo &track);
    void loadWishListTracks(TrackHash &tracks);
    // Gives the rows keyed by the hash of their artist alone, though their
    // name has a title, the track id of their whole name; every row stays.
    // The number of rows mended.
    int mendWishListTrackIds();

    // Wish list of videos ("WishListVideos").
    bool addWishListVideo(const Video &video);
    bool removeWishListVideo(const QString &videoId);
    bool isWishListVideo(const QString &videoId);
    bool setWishListVideoTitle(const QString &videoId, const QString &title);
    void loadWishListVideos(VideoMap &videos);
    // Empties both wish lists together.
    bool clearWishLists();

    // Downloads ("Videos").
    bool saveDownload(const Video &video);
    bool setDownloadStatus(const QString &videoId, int status);
    bool isDownload(const QString &videoId);
    bool isDownloadFinished(const QString &videoId);
    // Highest status first; at most limit rows (0: all).
    void loadDownloads(VideoList &videos, int limit);
    void loadDownloadsByStatus(VideoMap &videos, int status);

    // Operations on one of the three tables, named by the table argument.
    // A name that is not one of this database's tables does nothing.
    bool insertTrack(const BASS::TrackInfo &track, const QString &table);
    bool deleteTrack(const QString &trackId, const QString &table);
    void loadTracks(TrackHash &tracks, const QString &table);
    bool insertVideo(const Video &video, const QString &table);
    bool deleteVideo(const QString &videoId, const QString &table);
    bool updateVideoStatus(const QString &videoId, const QString &table, int status);
    bool updateVideoTitle(const QString &videoId, const QString &table, const QString &title);
    bool videoExists(const QString &videoId, const QString &table);
    void loadVideoMap(VideoMap &videos, const QString &table, int status);
    void loadVideoList(VideoList &videos, const QString &table, int status, int limit);

    static const QString kWishListTracks;
    static const QString kWishListVideos;
    static const QString kVideos;

private:
    static bool isTable(const QString &table);
    // Runs a statement with bound values on one of the tables and hands the
    // query to use; false for an unknown table or a failed statement.
    template<typename Use>
    bool runOn(const QString &sql, const QString &table, const QVariantList &values, bool isWrite, Use use);
    // Runs one write with bound values; true when a row changed. A failure,
    // or no changed row, leaves the statement's error text as the last error.
    bool write(const QString &sql, const QString &table, const QVariantList &values);
    // True when the select with bound values returns a row.
    bool exists(const QString &sql, const QString &table, const QVariantList &values);
    // Runs a select and hands each row's video to the sink.
    template<typename Sink>
    void loadVideos(const QString &sql, const QVariantList &values, Sink sink);
};
