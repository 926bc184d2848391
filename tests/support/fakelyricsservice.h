#pragma once
// FakeLyricsService: the lyrics wiki (its api.php and song pages) and the
// lyrics search page (lyricssearch.aspx) on one loopback server.
//
//   TestSupport::FakeLyricsService lyrics;
//   QVERIFY(lyrics.listen());
//   settings.SetLyricsWikiUrl(lyrics.baseUrl());       // the wiki
//   settings.SetStationSiteUrl(lyrics.baseUrl());      // the search page
//   lyrics.addWikiSong("Queen", "Innuendo", FakeLyricsService::wikiPage("line 1<br />line 2"));
//   lyrics.setSearchReply("queen", FakeLyricsService::searchResults("the words"));
//
// api.php answers "Not found" for songs it was not given; the search page
// answers a reply without lyrics for artists it was not given.

#include "fakehttpserver.h"

#include <QMap>
#include <QString>

namespace TestSupport {

class FakeLyricsService
{
public:
    FakeLyricsService();
    bool listen();
    QString baseUrl() const { return m_server.baseUrl(); }
    FakeHttpServer &server() { return m_server; }

    // ---- the wiki
    // The API knows the song; its page (path "/wiki/<artist>:<title>") is `page`.
    void addWikiSong(const QString &artist, const QString &title, const QByteArray &page);
    // The API says "Not found" (with a page address all the same).
    void addWikiNotFound(const QString &artist, const QString &title);
    // The API points at a page on another host.
    void addWikiForeignPage(const QString &artist, const QString &title, const QString &url);
    // A song page: the lyrics box with its nested block ("rtMatcher") and
    // the lyrics, a "<!--" comment after them.
    static QByteArray wikiPage(const QByteArray &lyricsHtml);
    // The path of a song's page.
    static QByteArray wikiPath(const QString &artist, const QString &title);

    // ---- the search page (by the artist as sent, lower case)
    void setSearchReply(const QString &artist, const FakeHttpServer::Reply &reply);
    static FakeHttpServer::Reply searchResults(const QByteArray &lyrics);
    static FakeHttpServer::Reply searchBody(const QByteArray &lyrics);
    static FakeHttpServer::Reply searchNeither();
    int searchRequests() const { return m_server.requestCount("/lyricssearch.aspx"); }

private:
    FakeHttpServer::Reply apiReply(const FakeHttpServer::Request &request) const;

    FakeHttpServer m_server;
    QMap<QString, QByteArray> m_api;   // "artist\ntitle" -> API reply
    QMap<QString, FakeHttpServer::Reply> m_search;
};

} // namespace TestSupport
