#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class QImage;
class QPixmap;
class QXmlStreamReader;
class QXmlStreamWriter;

namespace BASS {

class TrackInfo;
using TrackList = QList<QSharedPointer<TrackInfo>>;
using TrackHash = QHash<QString, QSharedPointer<TrackInfo>>;
using TrackMap = QMap<QString, QSharedPointer<TrackInfo>>;

// One track or video kept outside the audio engine: an entry of the track
// history, a wish list, the audio bookmarks or a playlist. It reads and
// writes itself as one "track" element of a "tracks" list file. Copies share
// the cover-art buffer.
class TrackInfo : public QObject
{
    Q_OBJECT

public:
    explicit TrackInfo(QObject *parent = nullptr);
    TrackInfo(const TrackInfo &other);
    TrackInfo &operator=(const TrackInfo &other);
    ~TrackInfo() override;

    // Drops the cover art, clears the flags and empties the texts; the ids,
    // duration and date stay.
    void clear();

    const QString &trackID() const { return m_trackID; }
    void setTrackID(const QString &id) { m_trackID = id; }
    // The unique id, or the track id when there is none.
    const QString &uniqueID() const { return m_uniqueID.isEmpty() ? m_trackID : m_uniqueID; }
    const QString &storedUniqueID() const { return m_uniqueID; }
    void setUniqueID(const QString &id) { m_uniqueID = id; }
    // A new unique id from the current time; two calls never give the same id
    // within one run.
    void createUniqueID();

    const QString &artist() const { return m_artist; }
    void setArtist(const QString &artist) { m_artist = artist; }
    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    const QString &station() const { return m_station; }
    void setStation(const QString &station) { m_station = station; }
    const QString &url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    const QString &file() const { return m_file; }
    void setFile(const QString &file) { m_file = file; }
    const QString &genre() const { return m_genre; }
    void setGenre(const QString &genre) { m_genre = genre; }
    const QString &preview() const { return m_preview; }
    void setPreview(const QString &preview) { m_preview = preview; }
    const QString &videoID() const { return m_videoID; }
    void setVideoID(const QString &id) { m_videoID = id; }
    const QDateTime &dateTime() const { return m_dateTime; }
    void setDateTime(const QDateTime &dateTime) { m_dateTime = dateTime; }
    void setCurrentDateTime() { m_dateTime = QDateTime::currentDateTime(); }
    QString timeText() const;
    const QString &duration() const { return m_duration; }
    void setDuration(const QString &duration) { m_duration = duration; }
    int durationValue() const;

    bool isWishList() const { return m_wishList; }
    void setWishList(bool on) { m_wishList = on; }
    bool isVideo() const { return m_video; }
    void setVideo(bool on) { m_video = on; }
    bool isChecked() const { return m_checked; }
    void setChecked(bool on) { m_checked = on; }
    bool isPlayed() const { return m_played; }
    void setPlayed(bool on) { m_played = on; }

    bool isArtistEmpty() const { return m_artist.isEmpty(); }
    bool isTrackIDEmpty() const { return m_trackID.isEmpty(); }
    bool isVideoIDEmpty() const { return m_videoID.isEmpty(); }

    void artistTitle(QString &artist, QString &title) const;
    // Splits "Artist - Title" (further parts are dropped) and, for a record
    // without a track id, derives the id from the name.
    void setName(const QString &text, bool isVideo = false);
    // "Artist - Title", or the artist alone; cutAtParenthesis drops a
    // bracketed tail.
    QString name(bool cutAtParenthesis = false) const;

    bool isSameTrack(const TrackInfo &other) const;
    bool operator<(const TrackInfo &other) const;

    // Cover art, kept as JPEG bytes shared by all copies of the record.
    bool isCoverArtEmpty() const;
    void clearCoverArt() { m_coverArt.reset(); }
    void setCoverArt(const QImage &picture);
    void setCoverArt(const QPixmap &picture);
    void coverArt(QImage &picture) const;
    void coverArt(QPixmap &picture) const;
    QSharedPointer<QByteArray> coverArtData() const { return m_coverArt; }

    // One "track" element; readXml starts on its start element and stops on
    // its end element (or where the input ends or breaks).
    void readXml(QXmlStreamReader &reader);
    void writeXml(QXmlStreamWriter &writer) const;

    // The bookmarks' names for the list file functions (tracklist.h).
    static bool saveList(const QString &path, const TrackList &tracks);
    static bool loadList(const QString &path, TrackHash &tracks);

private:
    void copyFrom(const TrackInfo &other);

    QSharedPointer<QByteArray> m_coverArt;
    QString m_trackID;
    QString m_uniqueID;
    QString m_artist;
    QString m_title;
    QString m_station;
    QString m_url;
    QString m_file;
    QString m_genre;
    QString m_preview;
    QString m_videoID;
    QDateTime m_dateTime;
    QString m_duration;
    bool m_wishList = false;
    bool m_video = false;
    bool m_checked = false;
    bool m_played = false;
};

} // namespace BASS
