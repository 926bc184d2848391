#pragma once

#include "albuminfo.h"
#include "ccoverarthttp.h"
#include "cdownloadinfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "qtextparse.h"

namespace BASS {

// Where and how a text about a track is scraped from a web page.
struct WebSiteInfo
{
    QString m_Url;        // address template: %artist%, %title%
    QString m_LinkBase;   // replaces site-relative artist links; empty: links are made absolute to the site
    QString m_Separator;  // joins the words of artist and title in the address
    QString m_Start;      // the wanted text begins after it
    QString m_Second;     // skipped after the start marker when set
    QString m_Third;      // skipped after the second marker when set
    QString m_End;        // the wanted text ends before it
    QString m_NotFound;   // shown when nothing was found: %artist%
};

// The cover art, artist information and lyrics of the track a stream plays.
// One per stream: it searches a picture source for album records, fetches
// the picture of the first record that has one, and scrapes artist and
// lyrics pages. Progress and results are told only through its two signals;
// the results are read through albumInfo(), artistInfoText() and
// lyricsText().
class CoverArt : public QObject
{
    Q_OBJECT
public:
    enum coverArtType {
        COVER_ART_START = 0,
        COVER_ART_END = 1,
        COVER_ART_FILE_START = 2,
        COVER_ART_FILE_END = 3,
        LYRICS_START = 4,
        LYRICS_END = 5,
        ARTIST_INFO_START = 6,
        ARTIST_INFO_END = 7,
        COVER_ART_NOT_FOUND = 8,
    };
    Q_ENUM(coverArtType)

    enum status {
        STATUS_NONE = 0,
        STATUS_SEARCHING = 1,
        STATUS_FOUND = 2,
        STATUS_NOT_FOUND = 3,
        STATUS_LYRICS_SEARCHING = 4,
        STATUS_LYRICS_FOUND = 5,
        STATUS_LYRICS_NOT_FOUND = 6,
        STATUS_ARTIST_INFO_SEARCHING = 7,
        STATUS_ARTIST_INFO_FOUND = 8,
    };
    Q_ENUM(status)

    // Source codes of a cover-art search.
    enum Source {
        SourceStoreUS = 1,
        SourceStoreUK = 2,
        SourceStoreDE = 3,
        SourceStoreFR = 4,
        SourceStoreJP = 5,
        SourceStoreCA = 6,
        SourceNone = 7,
        SourceImagesSmall = 8,
        SourceImagesAny = 9,
        SourceLastFM = 10,
        SourceCustom = 11,
    };

    static constexpr int AlbumPoolSize = 10;

    CoverArt();
    ~CoverArt() override;

    void StartCoverArt(const CDownloadInfo &song);
    void StartCoverArt(const CDownloadInfo &song, bool withArtistInfo);
    // Abandons every open look-up.
    void Stop();
    void Reset();
    void ClearDownloads();

    QSharedPointer<AlbumInfo> albumInfo() const { return m_currentAlbum; }
    QString lyricsText() const { return m_lyricsText; }
    QString artistInfoText() const { return m_artistInfoText; }
    void setCacheFolder(const QString &folder) { m_cacheFolder = folder; }
    QString cacheFolder() const { return m_cacheFolder; }
    void setCustomURL(const QString &url) { m_CustomURL = url; }
    QString errorText() const;

    // The display text of a status (values 1 to 6); empty for others.
    static QString statusText(int value);
    static QString sourceName(int source);       // "us", "uk", ... "Google"
    static QString sourceDisplayName(int source); // "USA", ... "Google"

    // Scraping descriptions; the constructor sets the presets.
    static WebSiteInfo artistInfoPreset();
    static WebSiteInfo lyricsPreset();

    // Test access to the getter and the open look-ups.
    CCoverArtHttp *http() const { return coverArtHttp; }
    int openDownloads() const { return DownloadInfo.size(); }
    int openFileDownloads() const { return m_fileDownloads.size(); }
    const QList<QSharedPointer<AlbumInfo>> &albumPool() const { return m_albumPool; }
    int selectedAlbum() const { return m_selectedAlbum; }

    virtual bool IsDownloading(int kind, const CDownloadInfo &song) const;
    virtual QString GetCoverArtURL(int source, const QString &artist, const QString &title) const;
    virtual bool GetCoverArtFile();
    virtual void ParseCoverArt(int id);
    virtual void ParseLyrics(int id);
    virtual void ParseArtistInfo(int id);
    virtual QSharedPointer<AlbumInfo> GetNextAlbumInfo();
    virtual void SendCoverArtEvent(coverArtType type);
    virtual void RemoveFileDownload(int id);
    virtual void RemoveDownload(int id);
    virtual QSharedPointer<CDownloadInfo> FindFileDownload(int id) const;
    virtual QSharedPointer<CDownloadInfo> FindDownload(int id) const;
    virtual void SetStatus(status value);
    virtual QString NormalizeName(const QString &text) const;
    virtual void DownloadAlbumInfo(const CDownloadInfo &song);
    virtual void DownloadLyrics(const CDownloadInfo &song);
    virtual void DownloadArtistInfo(const CDownloadInfo &song, const QString &url);
    virtual void GetArtistInfo(const CDownloadInfo &song);
    virtual void ParseOndavia(int id);
    virtual void ParseAmazonService(int id);
    virtual void ParseGoogleImages(int id);
    virtual void ParseLastFM(int id);
    virtual void ParseCustomImages(int id);

    // Reads a saved cover-art search reply of the song's source into the
    // album pool, as a new look-up (no picture is fetched, no event sent).
    void parseReply(const CDownloadInfo &song, const QByteArray &reply);
    // The same for the online store's own product-search reply.
    void parseStoreReply(const CDownloadInfo &song, const QByteArray &reply);

    // Percent-encodes the UTF-8 form: all but letters, digits and "-._~".
    static QString encodeComponent(const QString &text);

Q_SIGNALS:
    void sig_coverArtProcess(CoverArt::coverArtType type);
    void sig_statusChanged(CoverArt::status value);

public Q_SLOTS:
    void slot_coverArtFinished(const CCoverArtHttp::httpInfo *info);
    void slot_coverArtEnd();

private:
    bool requestPicture(const QString &address);
    void parseSaved(const CDownloadInfo &song, const QByteArray &reply, bool store);
    QString notFoundArtistText(const QString &artist) const;

    int m_poolCursor = 0;
    int m_selectedAlbum = 0;
    QString m_lyricsText;
    QString m_artistInfoText;
    QT_EXT::QtTextParse m_textParse;
    QString m_errorText;
    QMap<int, QSharedPointer<CDownloadInfo>> DownloadInfo;
    QMap<int, QSharedPointer<CDownloadInfo>> m_fileDownloads;
    QList<QSharedPointer<AlbumInfo>> m_albumPool;
    QSharedPointer<AlbumInfo> m_currentAlbum;
    CCoverArtHttp *coverArtHttp = nullptr;
    WebSiteInfo m_WebSiteArtistInfo;
    WebSiteInfo m_WebSiteLyrics;
    QString m_cacheFolder;
    QString m_CustomURL;
    QList<int> m_finishedIds;
    // Counts the look-ups: each search and direct picture fetch starts a new
    // one, and replies that belong to an older one fill nothing.
    quint64 m_generation = 0;
};

} // namespace BASS

Q_DECLARE_METATYPE(BASS::CoverArt::coverArtType)
Q_DECLARE_METATYPE(BASS::CoverArt::status)
