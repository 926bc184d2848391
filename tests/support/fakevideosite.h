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
// in the page's array recordedSearches).

#include "fakehttpserver.h"

#include <QHash>
#include <QStringList>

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
    // A download sent this slowly (bytes a piece, a pause between pieces).
    void setDownloadPace(int chunkSize, int delayMs, int firstByteDelayMs = 0)
    {
        m_chunkSize = chunkSize;
        m_chunkDelayMs = delayMs;
        m_firstByteDelayMs = firstByteDelayMs;
    }

    QStringList searches() const { return m_searches; }
    // The Range headers of the downloads, in order ("" for none).
    QList<QByteArray> ranges() const { return m_ranges; }

private:
    FakeHttpServer::Reply feedReply(const FakeHttpServer::Request &request);
    FakeHttpServer::Reply oembedReply(const FakeHttpServer::Request &request);
    FakeHttpServer::Reply downloadReply(const FakeHttpServer::Request &request);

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
};

} // namespace TestSupport
