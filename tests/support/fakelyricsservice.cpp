/*
 * Answers lyrics lookups with canned replies from one fake HTTP server. The two query routes read
 * their maps when a request arrives, so replies may be added or replaced while the server runs.
 * Song pages get routes of their own, and their addresses take baseUrl() at the moment a song is
 * added, so call listen() first.
 */
#include "fakelyricsservice.h"

#include <QUrl>
#include <QUrlQuery>

namespace TestSupport {

// The newline keeps pairs apart: "ab" with "c" and "a" with "bc" give different keys. Letter case
// counts.
static QString key(const QString &artist, const QString &title)
{
    return artist + QLatin1Char('\n') + title;
}

FakeLyricsService::FakeLyricsService() = default;

bool FakeLyricsService::listen()
{
    if (!m_server.listen())
        return false;
    // The handlers capture this, so the object must stay in place while the server can call them.
    m_server.route("GET", "/api.php", [this](const FakeHttpServer::Request &request) { return apiReply(request); });
    m_server.route("GET", "/lyricssearch.aspx", [this](const FakeHttpServer::Request &request) {
        const QString artist = request.urlQuery().queryItemValue(QStringLiteral("artist"), QUrl::FullyDecoded);
        return m_search.value(artist, searchNeither());
    });
    return true;
}

QByteArray FakeLyricsService::wikiPath(const QString &artist, const QString &title)
{
    // Encoding each part leaves one bare colon as the separator: "AC/DC" and "Big Gun" give
    // /wiki/AC%2FDC:Big%20Gun.
    return "/wiki/" + QUrl::toPercentEncoding(artist) + ':' + QUrl::toPercentEncoding(title);
}

static QByteArray apiXml(const QByteArray &lyrics, const QString &url)
{
    // Percent signs are encoded again, so %20 in a path becomes %2520 and one decoding restores
    // the address. The lyrics go in unescaped and must be valid XML content.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LyricsResult><artist>a</artist><song>s</song><lyrics>" + lyrics
        + "</lyrics><url>" + QUrl::toPercentEncoding(url, ":/") + "</url></LyricsResult>";
}

void FakeLyricsService::addWikiSong(const QString &artist, const QString &title, const QByteArray &page)
{
    const QByteArray path = wikiPath(artist, title);
    m_api.insert(key(artist, title), apiXml("Some words [...]", baseUrl() + QString::fromLatin1(path)));
    m_server.route("GET", path, FakeHttpServer::Reply::text(200, page, "text/html; charset=utf-8"));
}

void FakeLyricsService::addWikiNotFound(const QString &artist, const QString &title)
{
    m_api.insert(key(artist, title), apiXml("Not found", baseUrl() + QString::fromLatin1(wikiPath(artist, title))));
}

void FakeLyricsService::addWikiForeignPage(const QString &artist, const QString &title, const QString &url)
{
    // No page route is added here, only the API entry.
    m_api.insert(key(artist, title), apiXml("Some words [...]", url));
}

QByteArray FakeLyricsService::wikiPage(const QByteArray &lyricsHtml)
{
    // The nested div closes before the lyrics, so the first closing div is not the end of the box.
    return "<html><body><h1>Song</h1><div class='lyricbox'><div class='rtMatcher'><a href='#'>ringtone</a></div>"
        + lyricsHtml + "<!-- end of lyrics --></div></body></html>";
}

FakeHttpServer::Reply FakeLyricsService::apiReply(const FakeHttpServer::Request &request) const
{
    const QUrlQuery query = request.urlQuery();
    const QString artist = query.queryItemValue(QStringLiteral("artist"), QUrl::FullyDecoded);
    const QString title = query.queryItemValue(QStringLiteral("song"), QUrl::FullyDecoded);
    // Unknown songs also get status 200, but with an empty url element.
    return FakeHttpServer::Reply::text(200, m_api.value(key(artist, title), apiXml("Not found", QString())),
                                       "text/xml");
}

void FakeLyricsService::setSearchReply(const QString &artist, const FakeHttpServer::Reply &reply)
{
    m_search.insert(artist, reply);
}

FakeHttpServer::Reply FakeLyricsService::searchResults(const QByteArray &lyrics)
{
    return FakeHttpServer::Reply::text(200, "<Results><Artist>x</Artist><Lyrics>" + lyrics + "</Lyrics></Results>",
                                       "text/xml");
}

FakeHttpServer::Reply FakeLyricsService::searchBody(const QByteArray &lyrics)
{
    return FakeHttpServer::Reply::text(200, "<track><lyrics_body>" + lyrics + "</lyrics_body></track>", "text/xml");
}

FakeHttpServer::Reply FakeLyricsService::searchNeither()
{
    return FakeHttpServer::Reply::text(200, "<track><status>none</status></track>", "text/xml");
}

} // namespace TestSupport
