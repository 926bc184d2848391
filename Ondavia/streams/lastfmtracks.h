#pragma once

// The list query client: top tracks, similar and top artists, albums and an
// album's tracks from Last.fm, static playlists from the recommendation
// service, and playable files from the audio-file search. Every owner makes
// its own client; the latest results stay in it until the next query of
// their kind. Each request keeps its own reply and kind, so an aborted or
// late reply is never read as a later request's.

#include "streams/eventstream.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace BASS { class TrackInfo; }

class LastFMTracks : public QObject
{
    Q_OBJECT
public:
    // One entry of a track, song or artist list; one playable file of the
    // audio-file search (the track events carry copies of both).
    using Track = TrackEntry;
    using TrackFile = TrackFileEntry;

    struct Album
    {
        QString name;
        QString artist;
        QString url;
        QString id;
        QString mbid;
        QString imageSmall;
        QString imageMedium;
        QString imageLarge;
    };

    // One account of the audio-file search; `weight` orders the accounts.
    struct ApiAccount
    {
        int weight = 0;
        QString memberId;
        QString appId;
        QString appSecret;
    };

    // The request kinds both signals carry.
    enum Kind {
        KindTopTracks = 1,
        KindTrackFiles = 2,
        KindPlaylist = 3,
        KindSimilarArtists = 4,
        KindTopAlbums = 5,
        KindAlbumInfo = 6,
        KindTagTopArtists = 7,
    };

    // A waiting request gives up (and is aborted) after this long.
    static constexpr int WaitLimitMs = 30000;
    // An empty file search tries the next account after this long.
    static constexpr int RetryDelayMs = 2000;

    explicit LastFMTracks(QObject *parent = nullptr);
    ~LastFMTracks() override;

    // ---- queries (an empty text sends nothing) ---------------------------
    void getTagTopArtists(const QString &tag, bool asynchronous);
    void getTagTopTracks(const QString &tag, bool asynchronous);
    void getArtistTopTracks(const QString &artist, bool asynchronous);
    void getSimilarArtists(const QString &artist, bool asynchronous);
    void getArtistTopAlbums(const QString &artist, bool asynchronous);
    void getAlbumInfoByMbid(const QString &mbid, bool asynchronous);
    void getAlbumInfo(const QString &artist, const QString &album, bool asynchronous);
    void getDescriptionPlaylist(const QString &description, bool asynchronous);
    void getArtistRadioPlaylist(const QString &artist, bool asynchronous);
    void searchTrackFiles(const QString &query, bool asynchronous);

    // ---- lists and state --------------------------------------------------
    bool tracksEmpty() const { return m_tracks.isEmpty(); }
    bool trackFilesEmpty() const { return m_trackFiles.isEmpty(); }
    bool isBusy() const { return !m_reply.isNull(); }
    int trackCount() const { return m_tracks.size(); }
    int currentIndex() const { return m_current; }
    int kind() const { return m_kind; }
    const QString &query() const { return m_query; }
    const QString &artistFilter() const { return m_artistFilter; }
    const QString &albumTitle() const { return m_albumTitle; }
    const QString &albumArtist() const { return m_albumArtist; }
    int apiIndex() const { return m_apiIndex; }
    const QList<QSharedPointer<ApiAccount>> &apiAccounts() const { return m_apiAccounts; }

    const Track *trackAt(int position);
    const Track *nextTrack();
    void setCurrentTrack(const Track *track);
    void setCurrentIndex(int index) { m_current = index; }
    // The entries in key order (keys as the readers gave them).
    QList<int> trackKeys() const { return m_tracks.keys(); }

    void clear();
    void abort();

    void appendTracks(QList<QSharedPointer<Track>> &out) const;
    void appendTrackFiles(QList<const TrackFile *> &out) const;
    const TrackFile *trackFileAt(int index) const;
    const TrackFile *findTrackFile(const QString &text) const;

    const QStringList &topArtists() const { return m_topArtists; }
    const QList<QSharedPointer<Album>> &albums() const { return m_albums; }
    const Album *albumByMbid(const QString &mbid) const;
    QString albumsHtml(int columns) const;
    QString albumCaption() const;

    void toTrackInfoMap(QMap<QString, QSharedPointer<BASS::TrackInfo>> &out) const;
    void toTrackInfoList(QList<QSharedPointer<BASS::TrackInfo>> &out) const;
    void loadTrackInfos(const QMap<QString, QSharedPointer<BASS::TrackInfo>> &tracks,
                        const BASS::TrackInfo *start);

    // The accounts of the audio-file search as the settings keep them
    // (protected); the plain form is one "memberId:appId:secret" a line.
    static QString storedAudioSearchAccounts();
    static void storeAudioSearchAccounts(const QString &plain);
    // Percent-encoding of a query text as UTF-8 (letters, digits, "-", ".",
    // "_" and "~" stay).
    static QString encode(const QString &text);

    // Why the latest request gave nothing or only part, in words the user
    // reads and naming the address to change; empty after a request that
    // answered in full. No box is shown: the owner's panel says it.
    QString failureText() const { return m_failure; }

signals:
    void signal_Started(int kind);
    void signal_Ready(int kind);
    // A request of the kind was not sent (its address is not set) or did
    // not answer; the text is failureText().
    void signal_Failed(int kind, const QString &text);

public slots:
    void slot_downloadTrackFiles();
    void slot_downloadFinished(QNetworkReply *reply);

protected:
    virtual void parseArtists(const QString &text);
    virtual void parseTracks(const QString &text, int kind);
    virtual void parseTrackFiles(const QVariant &value);
    virtual void parseAlbums(const QString &text);
    virtual void parseTopArtists(const QString &text);
    virtual void startRequest(const QString &url, int kind, bool asynchronous);

    // The account to sign the next search with: the one at apiIndex in
    // weight order (the first when none was tried); none past the last.
    const ApiAccount *chooseApiAccount();

private:
    void loadApiAccounts();
    void insertTrack(int key, const Track &track);
    bool admitsArtist(const QString &artist) const;
    // The settings key of the address a request of the kind goes to.
    static QString serviceKey(int kind);
    // Keeps the failure of a request of the kind and tells the owner: with
    // no error text the address is not set, else it did not answer.
    void fail(int kind, const QString &error);
    // A reply of the kind that could not be read in full.
    void failRead(int kind, const QString &error);
    static QString lastFmBase();
    QString lastFmUrl(const QString &templ, const QString &text) const;

    QString m_query;
    QString m_albumTitle;
    QString m_albumArtist;
    int m_kind = 0;
    int m_apiIndex = -1;
    int m_current = 0;
    QString m_artistFilter;
    QString m_failure;
    QList<QSharedPointer<ApiAccount>> m_apiAccounts;
    QMap<int, QSharedPointer<Track>> m_tracks;
    QList<QSharedPointer<TrackFile>> m_trackFiles;
    QList<QSharedPointer<Album>> m_albums;
    QStringList m_topArtists;
    QPointer<QNetworkReply> m_reply;
    QNetworkAccessManager *m_manager = nullptr;
};

Q_DECLARE_METATYPE(const LastFMTracks::Track *)
Q_DECLARE_METATYPE(const LastFMTracks::TrackFile *)
Q_DECLARE_METATYPE(const LastFMTracks::Album *)
