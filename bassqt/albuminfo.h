#pragma once

#include <QList>
#include <QPixmap>
#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace BASS {

// One disc of an album found by a cover-art look-up, with up to MAX_TRACKS
// tracks.
class Disc
{
public:
    enum { MAX_TRACKS = 20 };

    struct Track {
        QString name;
        int number = -1; // -1: not set
    };

    int foundTrack() const { return m_foundTrack; }
    void setFoundTrack(int n) { m_foundTrack = n; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QVector<Track> &tracks() const { return m_tracks; }

    // Sets track n (0 to MAX_TRACKS - 1); the tracks are made on the first
    // call, other n are ignored.
    void setTrack(const QString &name, int n);
    bool isEmpty() const;
    // Forgets the found track, the name and every track number (the track
    // names stay).
    void clear();
    void clearTracks() { m_tracks.clear(); }

private:
    int m_foundTrack = -1;
    QString m_name;
    QVector<Track> m_tracks;
};

// The result of a cover-art look-up: one album (or image-search hit) with
// its picture addresses, texts, downloaded picture and discs. Copies share
// their disc records.
class AlbumInfo
{
public:
    enum { MAX_DISCS = 5 };

    AlbumInfo();
    AlbumInfo(const AlbumInfo &) = default;
    AlbumInfo &operator=(const AlbumInfo &) = default;
    virtual ~AlbumInfo();

    // Empties everything but the release date and the price.
    virtual void Clear();

    const QString &artist() const { return m_artist; }
    void setArtist(const QString &text) { m_artist = text; }
    const QString &detailPage() const { return m_detailPage; }
    void setDetailPage(const QString &text) { m_detailPage = text; }
    const QString &album() const { return m_album; }
    void setAlbum(const QString &text) { m_album = text; }
    const QString &mediumImageUrl() const { return m_mediumImageUrl; }
    void setMediumImageUrl(const QString &url) { m_mediumImageUrl = url; }
    const QString &smallImageUrl() const { return m_smallImageUrl; }
    void setSmallImageUrl(const QString &url) { m_smallImageUrl = url; }
    const QString &largeImageUrl() const { return m_largeImageUrl; }
    void setLargeImageUrl(const QString &url) { m_largeImageUrl = url; }
    const QString &previewUrl() const { return m_previewUrl; }
    void setPreviewUrl(const QString &url) { m_previewUrl = url; }
    const QString &releaseDate() const { return m_releaseDate; }
    void setReleaseDate(const QString &text) { m_releaseDate = text; }
    const QString &price() const { return m_price; }
    void setPrice(const QString &text) { m_price = text; }
    const QString &genre() const { return m_genre; }
    void setGenre(const QString &text) { m_genre = text; }
    const QPixmap &picture() const { return m_picture; }
    void setPicture(const QPixmap &picture) { m_picture = picture; }
    int foundTrack() const { return m_foundTrack; }
    void setFoundTrack(int n) { m_foundTrack = n; }

    // The large picture address, else the medium, else the small one.
    QString bestImageUrl() const;
    bool hasImage() const { return !m_picture.isNull(); }

    const QList<QSharedPointer<Disc>> &discs() const { return m_discs; }
    // Disc n (0 to MAX_DISCS - 1), making the discs on first use; null for
    // any other n.
    Disc *disc(int n);

private:
    QString m_artist;
    QString m_detailPage;
    QString m_album;
    QString m_mediumImageUrl;
    QString m_smallImageUrl;
    QString m_largeImageUrl;
    QString m_previewUrl;
    QString m_releaseDate;
    QString m_price;
    QString m_genre;
    QPixmap m_picture;
    int m_foundTrack = -1;
    QList<QSharedPointer<Disc>> m_discs;
};

} // namespace BASS
