/*
 * Answers the HTTP requests of a fake video site: feed, look-up, download, player and link-service
 * pages. The constructor binds each address either to a reply built once or to a member function
 * that runs per request. The setters fill tables keyed by video id or by path, and the per-request
 * functions read those tables when a request arrives, so a test can change an answer between two
 * requests. Feed, download and link-service requests are also logged for the test to check. Pages
 * with scripts report back through a browser object named AppBrowserEvents.
 */
#include "fakevideosite.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

namespace TestSupport {

namespace {

// playerPageReply() puts JSON in place of %VIDEOS% and %BLOCKED%. ev() looks the browser object up
// at each call, so it may be attached after the script has run. loadPlayer tests blocked before
// videos, so a blocked id gives 101 even when it has no video. A good load reports state 5, the
// address, then the video object, and only then plays, which brings state 1. A media element also
// fires pause on reaching its end; the v.ended test keeps that from being reported as state 2
// before 0. Muting fires volumechange too, with the volume unchanged.
const char PlayerPage[] = R"(<html><head><style>body{margin:0;background:#000}</style></head><body>
<video id="v" width="320" height="240"></video>
<script>
var calls = [];
var videos = %VIDEOS%;
var blocked = %BLOCKED%;
var v = document.getElementById('v');
function ev() { return window.AppBrowserEvents; }
function state(s) { if (ev()) ev().slot_PlayerStateChange(s); }
v.addEventListener('playing', function () { state(1); });
v.addEventListener('pause', function () { if (!v.ended) state(2); });
v.addEventListener('waiting', function () { state(3); });
v.addEventListener('ended', function () { state(0); });
v.addEventListener('volumechange', function () { if (ev()) ev().slot_PlayerVolumeChanged(Math.round(v.volume * 100)); });
function site() { return location.protocol + '//' + location.host; }
function loadPlayer(id) {
  calls.push('loadPlayer:' + id);
  if (blocked.indexOf(id) >= 0) { ev().slot_PlayerError(101); return; }
  var info = videos[id];
  if (!info) { ev().slot_PlayerError(100); return; }
  v.src = '/clip/' + encodeURIComponent(id) + '.ogv';
  v.load();
  state(5);
  var url = site() + '/watch?v=' + id;
  ev().slot_PlayerUrlChanged(url);
  ev().slot_PlayerVideoChanged(JSON.stringify({id: id, title: info.title, url: url,
      thumbnail: site() + '/vi/' + id + '/default.jpg', duration: info.duration}));
  v.play();
}
function startPlayer() { calls.push('startPlayer'); v.play(); }
function pausePlayer() { calls.push('pausePlayer'); v.pause(); }
function stopPlayer() { calls.push('stopPlayer'); v.pause(); }
function clearPlayer() { calls.push('clearPlayer'); v.removeAttribute('src'); v.load(); }
function setVideoVolume(n) { calls.push('setVideoVolume:' + n); v.volume = n / 100; }
function toggleMuteVideo() { calls.push('toggleMuteVideo'); v.muted = !v.muted; }
function getVideoTitle(id) { calls.push('getVideoTitle:' + id); }
function resizePlayer(w, h) { calls.push('resizePlayer:' + w + ',' + h); v.width = w; v.height = h; }
</script></body></html>)";

// loadVideos reads AppBrowserEvents.json at the moment it is called, so the JSON must be set
// first. It empties the list before filling it, so a second call replaces the entries, and a
// missing "entry" array leaves the list empty. An entry with id abc becomes the element video-abc,
// which a test can look up and click.
QByteArray listPage()
{
    return R"(<html><body><ul id="list"></ul>
<script>
var calls = [];
function clickVideo(id) { AppBrowserEvents.slot_videoClicked(id); }
function loadVideos() {
  calls.push('loadVideos');
  var list = document.getElementById('list');
  list.innerHTML = '';
  var data = JSON.parse(AppBrowserEvents.json);
  (data.entry || []).forEach(function (e) {
    var li = document.createElement('li');
    li.id = 'video-' + e.id;
    li.textContent = e.title;
    li.onclick = function () { clickVideo(e.id); };
    list.appendChild(li);
  });
}
function mostPopularVideos() { calls.push('mostPopularVideos()'); }
function mostViewedVideos() { calls.push('mostViewedVideos()'); }
function mostRecentVideos() { calls.push('mostRecentVideos()'); }
function topRatedVideos() { calls.push('topRatedVideos()'); }
function topFavVideos() { calls.push('topFavVideos()'); }
function relatedVideos(id) { calls.push('relatedVideos:' + id); }
function searchVideos(text) { calls.push('searchVideos:' + text); }
</script></body></html>)";
}

} // namespace

// The handlers capture this, so the object must stay at its address while the server can still
// call them; a copy or move would leave them pointing at the old one. Replies passed directly,
// such as the list page, are fixed here, while the lambdas see the tables as they are at request
// time.
FakeVideoSite::FakeVideoSite()
{
    auto feed = [this](const FakeHttpServer::Request &r) { return feedReply(r); };
    m_http.route("GET", "/feeds/api/videos", feed);
    m_http.route("GET", "/feeds/api/videos/", feed);
    m_http.route("GET", "/feeds/api/videos/*", feed);
    m_http.route("GET", "/oembed", [this](const FakeHttpServer::Request &r) { return oembedReply(r); });
    m_http.route("GET", "/get_video", [this](const FakeHttpServer::Request &r) { return downloadReply(r); });
    m_http.route("GET", "/watch", [this](const FakeHttpServer::Request &r) { return watchReply(r); });
    m_http.route("GET", "/ytplayer_simple.html", [this](const FakeHttpServer::Request &) { return playerPageReply(); });
    m_http.route("GET", "/ondavia/yt_videos.html", FakeHttpServer::Reply::text(200, listPage(), "text/html"));
    m_http.route("GET", "/clip/*", [this](const FakeHttpServer::Request &r) { return clipReply(r); });
    m_http.route("POST", "/youtubedownloadurl.aspx", [this](const FakeHttpServer::Request &r) { return serviceReply(r); });
    m_http.route("GET", "/video2mp3.php", FakeHttpServer::Reply::text(200, "<html><body>mp3</body></html>", "text/html"));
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
      this.execute = function (text) {
        recordedSearches.push(text);
        var web = document.getElementById("id_web");
        if (!web)
          return;
        var link = document.createElement("a");
        link.id = "result" + recordedSearches.length;
        link.href = text;
        link.textContent = text;
        web.appendChild(link);
        web.appendChild(document.createElement("br"));
      };
    },
    SearcherOptions: function () { this.setExpandMode = function () {}; this.setRoot = function () {}; },
    VideoSearch: function () {}, WebSearch: function () {}, BlogSearch: function () {}, ImageSearch: function () {}
  }
};
google.search.SearchControl.EXPAND_MODE_OPEN = 1;
)", "text/javascript"));
}

// Texts go into the XML unescaped, so titles, descriptions and addresses must already be valid
// XML: "Loud &amp; clear", not a bare ampersand. The base is passed in because the function is
// static and cannot ask the server for its address.
QByteArray FakeVideoSite::feedXml(const QList<Entry> &entries, const QString &base)
{
    QByteArray xml = "<?xml version='1.0' encoding='UTF-8'?>\n"
                     "<feed xmlns='http://www.w3.org/2005/Atom' xmlns:media='http://search.yahoo.com/mrss/' "
                     "xmlns:yt='http://gdata.youtube.com/schemas/2007'>\n<title>Videos</title>\n";
    for (const Entry &e : entries) {
        // The default address is written with &amp; because it lands in an attribute; an XML
        // reader gets back /watch?v=abc&feature=youtube_gdata. A playerUrl given by the test is
        // used as it is and needs the same escaping.
        const QString player = e.playerUrl.isEmpty()
            ? base + QStringLiteral("/watch?v=") + e.id + QStringLiteral("&amp;feature=youtube_gdata")
            : e.playerUrl;
        const QString thumb = e.thumbnail.isEmpty() ? base + QStringLiteral("/vi/") + e.id + QStringLiteral("/0.jpg")
                                                    : e.thumbnail;
        xml += "<entry><id>tag:site:" + e.id.toUtf8() + "</id><title>" + e.title.toUtf8() + "</title>";
        // This link keeps pointing at the site's own watch page even when the entry has its own
        // playerUrl, so the two addresses can differ within one entry.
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
    // Logged before the status check, so a request that gets an error still counts. A request
    // without "q", such as one for related videos, adds an empty string, which keeps one item per
    // feed request.
    m_searches << query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
    // The path must match exactly: a status set for "/feeds/api/videos" leaves
    // "/feeds/api/videos/" answering normally.
    if (m_status.contains(request.path))
        return FakeHttpServer::Reply::text(m_status.value(request.path), "error");
    return FakeHttpServer::Reply::text(200, feedXml(m_feed, baseUrl()), "application/atom+xml; charset=UTF-8");
}

// A second call with the same id replaces the title and bytes. The title is later placed in the
// oEmbed XML as it stands, so it must come already escaped.
void FakeVideoSite::setVideo(const QString &id, const QString &title, const QByteArray &bytes)
{
    m_videos.insert(id, Stored{title, bytes});
}

FakeHttpServer::Reply FakeVideoSite::oembedReply(const FakeHttpServer::Request &request)
{
    if (m_status.contains(request.path))
        return FakeHttpServer::Reply::text(m_status.value(request.path), "error");
    const QUrlQuery query(QString::fromUtf8(request.query));
    // The watch address is itself a query value, so it takes two steps: url=...%2Fwatch%3Fv%3Dabc
    // is decoded to a full address, whose own query then yields the id abc.
    const QUrl watch(query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded));
    const QString id = QUrlQuery(watch).queryItemValue(QStringLiteral("v"));
    if (!m_videos.contains(id))
        return FakeHttpServer::Reply::text(404, "Not Found");
    const QByteArray xml = "<?xml version='1.0' encoding='utf-8'?><oembed><type>video</type><title>"
        + m_videos.value(id).title.toUtf8() + "</title><thumbnail_url>" + baseUrl().toUtf8() + "/vi/"
        + id.toUtf8() + "/hqdefault.jpg</thumbnail_url></oembed>";
    return FakeHttpServer::Reply::text(200, xml, "text/xml; charset=utf-8");
}

FakeHttpServer::Reply FakeVideoSite::videoBytes(const QByteArray &bytes, const QByteArray &type,
                                               const QByteArray &range) const
{
    FakeHttpServer::Reply reply = FakeHttpServer::Reply::text(200, bytes, type);
    // With 4096 bytes and "bytes=100-", the dash is at index 9, so three characters from index 6
    // give 100. The body is then the last 3996 bytes and the header reads "bytes 100-4095/4096".
    // An end position in the request is ignored: the reply runs to the last byte.
    if (range.startsWith("bytes=")) {
        const qint64 from = range.mid(6, range.indexOf('-') - 6).toLongLong();
        reply.status = 206;
        reply.body = bytes.mid(int(from));
        reply.header("Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(bytes.size() - 1)
                                          + '/' + QByteArray::number(bytes.size()));
    }
    // Set for whole and partial replies alike, and since clipReply() also comes through here, the
    // pace of setDownloadPace() slows the player's clips as well as the downloads.
    reply.chunkSize = m_chunkSize;
    reply.chunkDelayMs = m_chunkDelayMs;
    return reply;
}

FakeHttpServer::Reply FakeVideoSite::downloadReply(const FakeHttpServer::Request &request)
{
    const QByteArray range = request.header("Range");
    // Logged before any check, so failed and unknown downloads are in ranges() too, and a retry
    // can be compared with the attempt before it.
    m_ranges << range;
    if (m_status.contains(request.path))
        return FakeHttpServer::Reply::text(m_status.value(request.path), QByteArray(600, 'e'), "text/html");
    const QUrlQuery query(QString::fromUtf8(request.query));
    const QString id = query.queryItemValue(QStringLiteral("video_id"));
    if (!m_videos.contains(id))
        return FakeHttpServer::Reply::text(404, "Not Found");
    FakeHttpServer::Reply reply = videoBytes(m_videos.value(id).bytes, "video/mp4", range);
    // Set here and not in videoBytes(), so the wait before the first byte affects downloads but
    // not clips.
    reply.firstByteDelayMs = m_firstByteDelayMs;
    return reply;
}

// The title and duration are written into the player page when it is served, so call this before
// the page is loaded; a page already open does not learn of new ids. The clip itself is looked up
// at each request.
void FakeVideoSite::setPlayerVideo(const QString &id, const QString &title, const QByteArray &clip,
                                   const QString &duration)
{
    m_playerVideos.insert(id, PlayerVideo{title, duration, clip});
}

FakeHttpServer::Reply FakeVideoSite::playerPageReply()
{
    QJsonObject videos;
    for (auto it = m_playerVideos.constBegin(); it != m_playerVideos.constEnd(); ++it)
        videos.insert(it.key(), QJsonObject{{"title", it.value().title}, {"duration", it.value().duration}});
    // Works on a fresh copy, so the placeholders are there again for the next request. Compact
    // JSON is also a valid JavaScript literal, and with nothing set the page gets {} and [].
    QByteArray page(PlayerPage);
    page.replace("%VIDEOS%", QJsonDocument(videos).toJson(QJsonDocument::Compact));
    page.replace("%BLOCKED%", QJsonDocument::fromVariant(m_blocked).toJson(QJsonDocument::Compact));
    return FakeHttpServer::Reply::text(200, page, "text/html; charset=utf-8");
}

FakeHttpServer::Reply FakeVideoSite::clipReply(const FakeHttpServer::Request &request)
{
    // Undoes the encodeURIComponent of loadPlayer: "/clip/a%20b.ogv" loses its first six
    // characters, decodes to "a b.ogv" and ends as the id "a b".
    QString id = QUrl::fromPercentEncoding(request.path.mid(int(qstrlen("/clip/"))));
    id.chop(4); // ".ogv"
    if (!m_playerVideos.contains(id))
        return FakeHttpServer::Reply::text(404, "Not Found");
    FakeHttpServer::Reply reply = videoBytes(m_playerVideos.value(id).clip, "video/ogg", request.header("Range"));
    // Tells the media element that it may ask for byte ranges, which it uses to seek; videoBytes()
    // answers them.
    reply.header("Accept-Ranges", "bytes");
    return reply;
}

FakeHttpServer::Reply FakeVideoSite::watchReply(const FakeHttpServer::Request &request)
{
    const QString id = QUrlQuery(QString::fromUtf8(request.query)).queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
    // An id without a page of its own still gets a plain 200 page, not a 404. The status table is
    // not consulted here.
    if (m_watchPages.contains(id))
        return FakeHttpServer::Reply::text(200, m_watchPages.value(id), "text/html; charset=utf-8");
    return FakeHttpServer::Reply::text(200, "<html><body>watch</body></html>", "text/html");
}

FakeHttpServer::Reply FakeVideoSite::serviceReply(const FakeHttpServer::Request &request)
{
    QByteArray form = request.body;
    // Form posts write a space as '+', which QUrlQuery leaves alone. This must come before the
    // percent-decoding, so that an encoded plus survives: "a+b%2Bc" becomes "a b+c".
    form.replace('+', ' ');
    m_downloadPages << QUrlQuery(QString::fromUtf8(form)).queryItemValue(QStringLiteral("page"), QUrl::FullyDecoded);
    // Returns before an answer is taken, so a failing request is logged but does not use up a
    // queued answer.
    if (m_status.contains(request.path))
        return FakeHttpServer::Reply::text(m_status.value(request.path), "error");
    // Answers are taken from the front while more than one is left: with A and B queued, three
    // requests get A, B, B.
    const QByteArray answer = m_downloadAnswers.isEmpty() ? QByteArray("no streams")
        : m_downloadAnswers.size() > 1 ? m_downloadAnswers.takeFirst() : m_downloadAnswers.first();
    return FakeHttpServer::Reply::text(200, answer, "text/xml; charset=utf-8");
}

// The map is inserted unescaped between JSON quotes, so the caller writes any escapes it needs.
QByteArray FakeVideoSite::watchPageJson(const QByteArray &map)
{
    return "<html><script>var config = {\"args\": {\"title\": \"x\", \"url_encoded_fmt_stream_map\": \"" + map
        + "\"}};</script></html>";
}

QByteArray FakeVideoSite::watchPageMarker(const QByteArray &map)
{
    // A map the expression cannot take (it holds a double quote) but the
    // marker scan reads up to ");".
    return "<html><script>yt.setConfig(\"url_encoded_fmt_stream_map\": \"" + map + "\"\");</script></html>";
}

// Percent-encoding also keeps the XML well-formed, since '&' and '<' become %26 and %3C. The
// reader has to decode the URL text once. An empty list gives a streams element with nothing in
// it.
QByteArray FakeVideoSite::downloadAnswer(const QStringList &urls)
{
    QByteArray xml = "<?xml version=\"1.0\"?><streams>";
    for (const QString &url : urls)
        xml += "<stream><type>video/mp4</type><itag>18</itag><URL>" + QUrl::toPercentEncoding(url) + "</URL></stream>";
    return xml + "</streams>";
}

QByteArray FakeVideoSite::makeClip(int seconds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.ogv"));
    const QString length = QString::number(seconds);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc=size=160x120:rate=15:duration=" + length, "-f", "lavfi", "-i",
                  "sine=frequency=440:duration=" + length, "-c:v", "libtheora", "-q:v", "5", "-c:a", "libvorbis",
                  "-shortest", path});
    // A missing ffmpeg makes waitForFinished() return false at once, so it ends here too, as does
    // a run of over 60 seconds. Callers should test for an empty result before using the clip.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QByteArray();
    QFile file(path);
    // The bytes must be read before returning, because the temporary directory and the clip in it
    // are deleted when dir goes out of scope.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace TestSupport
