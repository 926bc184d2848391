#pragma once
// The video site on a FakeHttpServer, for the video feed client, the on-demand
// feed search, the video information look-up and the video download.
//
//     TestSupport::FakeVideoSite site; QVERIFY(site.listen());
//     site.applyTo(AppSettings::instance());          // VideoSiteUrl, VideoFeedUrl, VideoThumbnailUrl
//     site.setFeed({{"abc", "First", "Loud &amp; clear", "2011-03-04T10:20:30.000Z", "125"}});
//     site.setVideo("abc", "Alpha &quot;Live&quot;", QByteArray(4096, 'v'));
//     site.setStatus("/get_video", 404);              // a page that fails
//     site.searches()                                 // the "q" texts asked for, decoded
//
// Routes: the GData feed (search "/feeds/api/videos", the on-demand form
// "/feeds/api/videos/" and related "/feeds/api/videos/<id>/related"), the
// oEmbed page "/oembed?url=<watch page>&format=xml" (a "<title>" and a
// "<thumbnail_url>" per video; unknown ids 404), the download
// "/get_video?video_id=<id>" with byte ranges ("Range: bytes=N-" answered
// 206 with the rest), the watch pages "/watch?v=<id>" and thumbnails
// "/vi/<id>/default.jpg", the home page "/", and the web search service's
// script "/jsapi" (its search control keeps the texts it is asked to search
// in the page's array recordedSearches, and shows each as a result: a link
// to the text itself, id "result<n>" from 1, in the web results' element).
//
// The video player's site (PlayerSiteUrl = baseUrl()) on the same server:
//     site.setPlayerVideo("abc", "First", clip);      // the player page plays it
//     site.blockVideo("bad");                         // error 101 (unknown ids: 100)
//     site.setWatchPage("abc", FakeVideoSite::watchPageJson("itag=18&url=a"));
//     site.setDownloadAnswer(FakeVideoSite::downloadAnswer({url}));
// Routes: the player page "/ytplayer_simple.html" (its nine functions over
// an HTML5 <video>, reporting states 5, 1, 2, 3, 0, the address
// ".../watch?v=<id>" and the video object through "AppBrowserEvents"; every
// call kept in the page's array calls, e.g. "loadPlayer:abc"), the list page
// "/ondavia/yt_videos.html" (its eight functions log into calls; clicking an
// entry, or clickVideo(id), calls slot_videoClicked), the clips
// "/clip/<id>.ogv", the download address service "/youtubedownloadurl.aspx"
// (the posted "page" texts in downloadPages(); setStatus makes it fail) and
// "/video2mp3.php".

#include "fakehttpserver.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace TestSupport {

class FakeVideoSite
{
public:
    struct Entry
    {
        QString id;
        QString title;       // as it stands in the feed (entities kept)
        QString description; // empty: a self-closing element
        QString uploaded;    // "yyyy-MM-ddThh:mm:ss.000Z"
        QString seconds;
        QString playerUrl;   // empty: the site's watch page with "&feature=youtube_gdata"
        QString thumbnail;   // empty: the site's thumbnail of the id
    };

    FakeVideoSite();
    bool listen() { return m_http.listen(); }
    FakeHttpServer &http() { return m_http; }
    QString baseUrl() const { return m_http.baseUrl(); }

    // Points the program's video settings at this site (an AppSettings).
    template <typename Settings>
    void applyTo(Settings &settings) const
    {
        settings.SetVideoSiteUrl(baseUrl());
        settings.SetVideoFeedUrl(baseUrl());
        settings.SetVideoThumbnailUrl(baseUrl());
    }

    void setFeed(const QList<Entry> &entries) { m_feed = entries; }
    static QByteArray feedXml(const QList<Entry> &entries, const QString &base);
    void setVideo(const QString &id, const QString &title, const QByteArray &bytes);
    // A page answered with an error status (and a short body).
    void setStatus(const QByteArray &path, int status) { m_status.insert(path, status); }
    void clearStatus(const QByteArray &path) { m_status.remove(path); }
    // A download sent this slowly (bytes a piece, a pause between pieces).
    void setDownloadPace(int chunkSize, int delayMs, int firstByteDelayMs = 0)
    {
        m_chunkSize = chunkSize;
        m_chunkDelayMs = delayMs;
        m_firstByteDelayMs = firstByteDelayMs;
    }

    // ---- the video player's site ----
    void setPlayerVideo(const QString &id, const QString &title, const QByteArray &clip,
                        const QString &duration = QStringLiteral("2"));
    void blockVideo(const QString &id) { m_blocked.append(id); }
    void setWatchPage(const QString &id, const QByteArray &page) { m_watchPages.insert(id, page); }
    // A watch page holding the stream map in its JSON form, or in the
    // marker form the reader scans for ("...": "map");).
    static QByteArray watchPageJson(const QByteArray &map);
    static QByteArray watchPageMarker(const QByteArray &map);
    void setDownloadAnswer(const QByteArray &answer) { m_downloadAnswers = {answer}; }
    // Answers in turn (the last one stays).
    void setDownloadAnswers(const QList<QByteArray> &answers) { m_downloadAnswers = answers; }
    // The service's answer with one "URL" element per address (percent-encoded).
    static QByteArray downloadAnswer(const QStringList &urls);
    QStringList downloadPages() const { return m_downloadPages; }
    QString clipUrl(const QString &id) const { return baseUrl() + QStringLiteral("/clip/") + id + QStringLiteral(".ogv"); }
    // A 2 s Ogg Theora/Vorbis clip made by ffmpeg; empty when it failed.
    static QByteArray makeClip(int seconds = 2);

    QStringList searches() const { return m_searches; }
    // The Range headers of the downloads, in order ("" for none).
    QList<QByteArray> ranges() const { return m_ranges; }

private:
    FakeHttpServer::Reply feedReply(const FakeHttpServer::Request &request);
    FakeHttpServer::Reply oembedReply(const FakeHttpServer::Request &request);
    FakeHttpServer::Reply downloadReply(const FakeHttpServer::Request &request);
    // The bytes of a video, from the asked range on ("bytes=N-": 206), at the set pace.
    FakeHttpServer::Reply videoBytes(const QByteArray &bytes, const QByteArray &type, const QByteArray &range) const;
    FakeHttpServer::Reply playerPageReply();
    FakeHttpServer::Reply clipReply(const FakeHttpServer::Request &request);
    FakeHttpServer::Reply serviceReply(const FakeHttpServer::Request &request);
    FakeHttpServer::Reply watchReply(const FakeHttpServer::Request &request);

    FakeHttpServer m_http;
    QList<Entry> m_feed;
    struct Stored
    {
        QString title;
        QByteArray bytes;
    };
    QHash<QString, Stored> m_videos;
    QHash<QByteArray, int> m_status;
    QStringList m_searches;
    QList<QByteArray> m_ranges;
    int m_chunkSize = 0;
    int m_chunkDelayMs = 0;
    int m_firstByteDelayMs = 0;
    struct PlayerVideo
    {
        QString title;
        QString duration;
        QByteArray clip;
    };
    QHash<QString, PlayerVideo> m_playerVideos;
    QStringList m_blocked;
    QHash<QString, QByteArray> m_watchPages;
    QList<QByteArray> m_downloadAnswers;
    QStringList m_downloadPages;
};

// A new settings home (a SettingsFixture) pointed at a new fake site that
// listens; false when the site cannot listen.
template <typename Fixture>
bool startVideoSite(std::unique_ptr<Fixture> &home, std::unique_ptr<FakeVideoSite> &site)
{
    home = std::make_unique<Fixture>();
    site = std::make_unique<FakeVideoSite>();
    if (!site->listen())
        return false;
    site->applyTo(home->settings());
    return true;
}

} // namespace TestSupport
