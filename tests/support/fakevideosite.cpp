#include "fakevideosite.h"

#include <QUrl>
#include <QUrlQuery>

namespace TestSupport {

FakeVideoSite::FakeVideoSite()
{
    auto feed = [this](const FakeHttpServer::Request &r) { return feedReply(r); };
    m_http.route("GET", "/feeds/api/videos", feed);
    m_http.route("GET", "/feeds/api/videos/", feed);
    m_http.route("GET", "/feeds/api/videos/*", feed);
    m_http.route("GET", "/oembed", [this](const FakeHttpServer::Request &r) { return oembedReply(r); });
    m_http.route("GET", "/get_video", [this](const FakeHttpServer::Request &r) { return downloadReply(r); });
    m_http.route("GET", "/watch", FakeHttpServer::Reply::text(200, "<html><body>watch</body></html>", "text/html"));
    m_http.route("GET", "/results", FakeHttpServer::Reply::text(200, "<html><body>results</body></html>", "text/html"));
    m_http.route("GET", "/vi/*", FakeHttpServer::Reply::png(120, 90, 0x884422));
    m_http.route("GET", "/", FakeHttpServer::Reply::text(200, "<html><body>home</body></html>", "text/html"));
    // The web search service's script: a search control that keeps every
    // text it is asked to search in recordedSearches.
    m_http.route("GET", "/jsapi", FakeHttpServer::Reply::text(200, R"(
var recordedSearches = [];
var google = {
  load: function () {},
  setOnLoadCallback: function (callback) { callback(); },
  search: {
    Search: { SMALL_RESULTSET: "small" },
    SearchControl: function () {
      this.setResultSetSize = function () {};
      this.addSearcher = function () {};
      this.draw = function () {};
      this.execute = function (text) { recordedSearches.push(text); };
    },
    SearcherOptions: function () { this.setExpandMode = function () {}; this.setRoot = function () {}; },
    VideoSearch: function () {}, WebSearch: function () {}, BlogSearch: function () {}, ImageSearch: function () {}
  }
};
google.search.SearchControl.EXPAND_MODE_OPEN = 1;
)", "text/javascript"));
}

QByteArray FakeVideoSite::feedXml(const QList<Entry> &entries, const QString &base)
{
    QByteArray xml = "<?xml version='1.0' encoding='UTF-8'?>\n"
                     "<feed xmlns='http://www.w3.org/2005/Atom' xmlns:media='http://search.yahoo.com/mrss/' "
                     "xmlns:yt='http://gdata.youtube.com/schemas/2007'>\n<title>Videos</title>\n";
    for (const Entry &e : entries) {
        const QString player = e.playerUrl.isEmpty()
            ? base + QStringLiteral("/watch?v=") + e.id + QStringLiteral("&amp;feature=youtube_gdata")
            : e.playerUrl;
        const QString thumb = e.thumbnail.isEmpty() ? base + QStringLiteral("/vi/") + e.id + QStringLiteral("/0.jpg")
                                                    : e.thumbnail;
        xml += "<entry><id>tag:site:" + e.id.toUtf8() + "</id><title>" + e.title.toUtf8() + "</title>";
        xml += "<link rel='alternate' type='text/html' href='" + base.toUtf8() + "/watch?v=" + e.id.toUtf8()
            + "&amp;feature=related'/>";
        xml += "<media:group>";
        if (e.description.isEmpty())
            xml += "<media:description type='plain'/>";
        else
            xml += "<media:description type='plain'>" + e.description.toUtf8() + "</media:description>";
        xml += "<media:player url='" + player.toUtf8() + "'/>";
        xml += "<media:thumbnail url='" + thumb.toUtf8() + "' height='90' width='120'/>";
        xml += "<yt:duration seconds='" + e.seconds.toUtf8() + "'/>";
        xml += "<yt:uploaded>" + e.uploaded.toUtf8() + "</yt:uploaded>";
        xml += "<yt:videoid>" + e.id.toUtf8() + "</yt:videoid>";
        xml += "</media:group></entry>\n";
    }
    xml += "</feed>\n";
    return xml;
}

FakeHttpServer::Reply FakeVideoSite::feedReply(const FakeHttpServer::Request &request)
{
    const QUrlQuery query(QString::fromUtf8(request.query));
    m_searches << query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    if (m_status.contains(request.path))
        return FakeHttpServer::Reply::text(m_status.value(request.path), "error");
    return FakeHttpServer::Reply::text(200, feedXml(m_feed, baseUrl()), "application/atom+xml; charset=UTF-8");
}

void FakeVideoSite::setVideo(const QString &id, const QString &title, const QByteArray &bytes)
{
    m_videos.insert(id, Stored{title, bytes});
}

FakeHttpServer::Reply FakeVideoSite::oembedReply(const FakeHttpServer::Request &request)
{
    if (m_status.contains(request.path))
        return FakeHttpServer::Reply::text(m_status.value(request.path), "error");
    const QUrlQuery query(QString::fromUtf8(request.query));
    const QUrl watch(query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded));
    const QString id = QUrlQuery(watch).queryItemValue(QStringLiteral("v"));
    if (!m_videos.contains(id))
        return FakeHttpServer::Reply::text(404, "Not Found");
    const QByteArray xml = "<?xml version='1.0' encoding='utf-8'?><oembed><type>video</type><title>"
        + m_videos.value(id).title.toUtf8() + "</title><thumbnail_url>" + baseUrl().toUtf8() + "/vi/"
        + id.toUtf8() + "/hqdefault.jpg</thumbnail_url></oembed>";
    return FakeHttpServer::Reply::text(200, xml, "text/xml; charset=utf-8");
}

FakeHttpServer::Reply FakeVideoSite::downloadReply(const FakeHttpServer::Request &request)
{
    const QByteArray range = request.header("Range");
    m_ranges << range;
    if (m_status.contains(request.path))
        return FakeHttpServer::Reply::text(m_status.value(request.path), QByteArray(600, 'e'), "text/html");
    const QUrlQuery query(QString::fromUtf8(request.query));
    const QString id = query.queryItemValue(QStringLiteral("video_id"));
    if (!m_videos.contains(id))
        return FakeHttpServer::Reply::text(404, "Not Found");
    const QByteArray bytes = m_videos.value(id).bytes;
    FakeHttpServer::Reply reply = FakeHttpServer::Reply::text(200, bytes, "video/mp4");
    if (range.startsWith("bytes=")) {
        const qint64 from = range.mid(6, range.indexOf('-') - 6).toLongLong();
        reply.status = 206;
        reply.body = bytes.mid(int(from));
        reply.header("Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(bytes.size() - 1)
                                          + '/' + QByteArray::number(bytes.size()));
    }
    reply.chunkSize = m_chunkSize;
    reply.chunkDelayMs = m_chunkDelayMs;
    reply.firstByteDelayMs = m_firstByteDelayMs;
    return reply;
}

} // namespace TestSupport
