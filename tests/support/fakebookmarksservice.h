#pragma once
// FakeBookmarksService: the makers' bookmarks web service on a loopback
// FakeHttpServer (HTTP or HTTPS).
//
//   TestSupport::FakeBookmarksService service;
//   QVERIFY(service.listenTls());                 // the client sends over HTTPS only
//   client.setServiceUrl(service.baseUrl());      // or the setting "BookmarksServiceUrl"
//   service.setBookmarks("ann", FakeBookmarksService::Audio, {{"7", "A", "B", "http://c/1.jpg"}});
//   ... run the client ...
//   service.log()                                 // adds, removes and list requests, decoded
//   service.bookmarks("ann", FakeBookmarksService::Audio)
//
// Pages under baseUrl() (which ends in "/"):
//   "bookmarks.php"        ?format=json&type=&userid=  the user's list of that type
//   "add_bookmark.php"     ?userid=&trackid=&artist=&song=&cover_art=&type=
//   "remove_bookmark.php"  ?userid=&trackid=&type=
// The lists are kept per user and type: an add appends (or replaces the
// bookmark with the same track id), a remove drops it, so a download gives
// back what was uploaded. Adds and removes answer "OK".
//
// List replies: one JSON object per bookmark with "TrackID", "UserID",
// "Artist", "SongTitle" and "CoverArt", nested `depth` levels of objects and
// arrays deep (see setListShape); track ids made of digits go out as JSON
// numbers, and "&", "'", "<", ">" and the double quote in the texts as HTML
// entities, as the real service writes them.
//
// Failures: failPage(page, status) answers that status (with a short body)
// from then on; hangPage(page) reads the request and never answers;
// setListBody(type, body) answers a fixed body for that list type (not JSON,
// say). clearFailures() puts the normal pages back.
//
// Threads: as FakeHttpServer; the lists and the log are guarded.

#include "fakehttpserver.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

namespace TestSupport {

class FakeBookmarksService
{
public:
    enum Type { Audio = 0, Video = 1 };

    static const QByteArray ListPage;
    static const QByteArray AddPage;
    static const QByteArray RemovePage;

    struct Bookmark
    {
        QString trackId;
        QString artist;
        QString song;
        QString coverArt;
    };

    // One request as the service read it: the page, the query items decoded
    // in the order sent, and the status answered.
    struct LogEntry
    {
        QByteArray page;
        QList<QPair<QString, QString>> items;
        QByteArray target;        // as sent
        int status = 0;

        QString value(const QString &name) const;
        QStringList names() const;
        bool isAdd() const { return page == AddPage; }
        bool isRemove() const { return page == RemovePage; }
        bool isList() const { return page == ListPage; }
    };

    FakeBookmarksService();
    FakeBookmarksService(const FakeBookmarksService &) = delete;
    FakeBookmarksService &operator=(const FakeBookmarksService &) = delete;

    bool listen();
    bool listenTls();
    FakeHttpServer &server() { return m_server; }
    // The service's base address, ending in "/".
    QString baseUrl() const;

    void setBookmarks(const QString &user, Type type, const QList<Bookmark> &bookmarks);
    QList<Bookmark> bookmarks(const QString &user, Type type) const;

    // Nesting of the list reply: depth 0 is a bare array of the bookmark
    // objects; every further level wraps it in an object ("data") and an
    // array, alternately.
    void setListShape(int depth) { QMutexLocker lock(&m_mutex); m_depth = depth; }
    void setListBody(Type type, const QByteArray &body);
    void failPage(const QByteArray &page, int status);
    void hangPage(const QByteArray &page);
    void clearFailures();

    QList<LogEntry> log() const;
    // Only the adds and removes, in order.
    QList<LogEntry> changes() const;
    void clearLog();
    // Spins the event loop until the log holds that many entries.
    bool waitForLog(int count, int timeoutMs = 5000) const;

    // The list reply for bookmarks (for fixtures of their own).
    static QByteArray listJson(const QString &user, const QList<Bookmark> &bookmarks, int depth);

private:
    FakeHttpServer::Reply handle(const QByteArray &page, const FakeHttpServer::Request &request);
    static QString key(const QString &user, int type);

    FakeHttpServer m_server;
    mutable QMutex m_mutex;
    QHash<QString, QList<Bookmark>> m_lists;
    QMap<int, QByteArray> m_listBodies;
    QMap<QByteArray, int> m_failures;
    QList<LogEntry> m_log;
    int m_depth = 2;
};

} // namespace TestSupport
