/*
 * Plays a web bookmark service on a FakeHttpServer, so a client can list, add and remove bookmarks
 * in lists the test controls. Each request to one of the three pages goes to handle, which decodes
 * the query, applies a set failure or works on the list for that user and type, and logs the
 * outcome. One mutex guards the lists, failures and log; handle holds it while it answers, so a
 * change and its log entry appear together.
 */
#include "fakebookmarksservice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>
#include <QUrlQuery>

namespace TestSupport {

// These names serve as the end of the route, the key for failPage and hangPage, and the page in a
// log entry.
const QByteArray FakeBookmarksService::ListPage = "bookmarks.php";
const QByteArray FakeBookmarksService::AddPage = "add_bookmark.php";
const QByteArray FakeBookmarksService::RemovePage = "remove_bookmark.php";

namespace {

const QByteArray kBasePath = "/bookmarks/";
// Shares a table with HTTP status codes, so it must be a value no status has; 0 there means no
// failure.
const int kHang = -1;

QByteArray jsonText(QString text)
{
    // Entities as the service writes them, then the JSON string escapes.
    text.replace(QLatin1String("&"), QLatin1String("&amp;"));
    // The ampersand has to be replaced before this and the lines below, or the ampersands they add
    // would be escaped again.
    text.replace(QLatin1String("'"), QLatin1String("&#39;"));
    text.replace(QLatin1String("<"), QLatin1String("&lt;"));
    text.replace(QLatin1String(">"), QLatin1String("&gt;"));
    text.replace(QLatin1String("\""), QLatin1String("&quot;"));
    QByteArray out = "\"";
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += "\\\\";
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toLatin1();
        else
            out += QString(c).toUtf8();
    }
    return out + "\"";
}

// An id of ASCII digits becomes a bare JSON number, as 12345; others, the empty one included,
// become strings, as "s12".
QByteArray idValue(const QString &id)
{
    bool digits = !id.isEmpty();
    for (const QChar c : id)
        digits = digits && c.isDigit() && c.unicode() < 128;
    return digits ? id.toLatin1() : jsonText(id);
}

} // namespace

QString FakeBookmarksService::LogEntry::value(const QString &name) const
{
    for (const auto &item : items) {
        if (item.first == name)
            return item.second;
    }
    return QString();
}

QStringList FakeBookmarksService::LogEntry::names() const
{
    QStringList out;
    for (const auto &item : items)
        out << item.first;
    return out;
}

FakeBookmarksService::FakeBookmarksService()
{
    // The handler copies page because the loop variable refers to a list that is gone when
    // requests arrive. It also keeps this, so the object must stay at its address while the server
    // runs.
    for (const QByteArray &page : {ListPage, AddPage, RemovePage}) {
        m_server.route("GET", kBasePath + page,
                       [this, page](const FakeHttpServer::Request &request) { return handle(page, request); });
    }
}

bool FakeBookmarksService::listen()
{
    return m_server.listen();
}

bool FakeBookmarksService::listenTls()
{
    return m_server.listenTls();
}

QString FakeBookmarksService::baseUrl() const
{
    return m_server.baseUrl() + QString::fromLatin1(kBasePath);
}

QString FakeBookmarksService::key(const QString &user, int type)
{
    return QString::number(type) + QLatin1Char('/') + user;
}

void FakeBookmarksService::setBookmarks(const QString &user, Type type, const QList<Bookmark> &bookmarks)
{
    QMutexLocker lock(&m_mutex);
    m_lists.insert(key(user, type), bookmarks);
}

QList<FakeBookmarksService::Bookmark> FakeBookmarksService::bookmarks(const QString &user, Type type) const
{
    QMutexLocker lock(&m_mutex);
    return m_lists.value(key(user, type));
}

// The body replaces the list of this type for every user, even when it is empty; add and remove
// still change the stored lists behind it.
void FakeBookmarksService::setListBody(Type type, const QByteArray &body)
{
    QMutexLocker lock(&m_mutex);
    m_listBodies.insert(type, body);
}

void FakeBookmarksService::failPage(const QByteArray &page, int status)
{
    QMutexLocker lock(&m_mutex);
    m_failures.insert(page, status);
}

void FakeBookmarksService::hangPage(const QByteArray &page)
{
    QMutexLocker lock(&m_mutex);
    m_failures.insert(page, kHang);
}

// Fixed list bodies are dropped too, while bookmarks and the log stay.
void FakeBookmarksService::clearFailures()
{
    QMutexLocker lock(&m_mutex);
    m_failures.clear();
    m_listBodies.clear();
}

QList<FakeBookmarksService::LogEntry> FakeBookmarksService::log() const
{
    QMutexLocker lock(&m_mutex);
    return m_log;
}

QList<FakeBookmarksService::LogEntry> FakeBookmarksService::changes() const
{
    QList<LogEntry> out;
    for (const LogEntry &entry : log()) {
        if (!entry.isList())
            out << entry;
    }
    return out;
}

void FakeBookmarksService::clearLog()
{
    QMutexLocker lock(&m_mutex);
    m_log.clear();
}

// Pumps the caller's event loop so a client in that thread can go on meanwhile. Failed and silent
// requests count too. handle logs before it returns the reply, so true does not mean the client
// has its answer yet.
bool FakeBookmarksService::waitForLog(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (log().size() < count) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

QByteArray FakeBookmarksService::listJson(const QString &user, const QList<Bookmark> &bookmarks, int depth)
{
    QByteArray body = "[";
    for (int i = 0; i < bookmarks.size(); ++i) {
        const Bookmark &b = bookmarks.at(i);
        if (i > 0)
            body += ",";
        // Members in the service's own order; the client must not rely on it.
        body += "{\"TrackID\":" + idValue(b.trackId) + ",\"UserID\":" + jsonText(user)
            + ",\"Artist\":" + jsonText(b.artist) + ",\"SongTitle\":" + jsonText(b.song)
            + ",\"CoverArt\":" + jsonText(b.coverArt) + "}";
    }
    body += "]";
    // Odd levels wrap in an object, even ones in an array. For two bookmarks, depth 0 is the bare
    // array, 1 is {"count":2,"data":[...]}, and 2 puts that object in an array.
    for (int level = 1; level <= depth; ++level)
        body = (level % 2) ? "{\"count\":" + QByteArray::number(bookmarks.size()) + ",\"data\":" + body + "}"
                           : "[" + body + "]";
    return body;
}

FakeHttpServer::Reply FakeBookmarksService::handle(const QByteArray &page, const FakeHttpServer::Request &request)
{
    LogEntry entry;
    entry.page = page;
    entry.target = request.target;
    const QUrlQuery query(QString::fromUtf8(request.query));
    entry.items = query.queryItems(QUrl::FullyDecoded);

    QMutexLocker lock(&m_mutex);
    FakeHttpServer::Reply reply;
    const int failure = m_failures.value(page, 0);
    if (failure == kHang) {
        reply.silent = true;
    } else if (failure != 0) {
        reply = FakeHttpServer::Reply::text(failure, "service error");
    } else {
        const QString user = entry.value(QStringLiteral("userid"));
        const int type = entry.value(QStringLiteral("type")).toInt();
        QList<Bookmark> &list = m_lists[key(user, type)];
        const QString trackId = entry.value(QStringLiteral("trackid"));
        if (page == ListPage) {
            const QByteArray body = m_listBodies.contains(type) ? m_listBodies.value(type)
                                                                : listJson(user, list, m_depth);
            reply = FakeHttpServer::Reply::text(200, body, "application/json");
        } else {
            // Add drops the entry first as remove does, so adding a known id moves it to the end
            // with its new fields instead of doubling it. Running backwards keeps the indexes
            // still to visit valid after a removal.
            for (int i = list.size() - 1; i >= 0; --i) {
                if (list.at(i).trackId == trackId)
                    list.removeAt(i);
            }
            if (page == AddPage) {
                list.append({trackId, entry.value(QStringLiteral("artist")), entry.value(QStringLiteral("song")),
                             entry.value(QStringLiteral("cover_art"))});
            }
            reply = FakeHttpServer::Reply::text(200, "OK");
        }
    }
    // Status 0 in the log marks a request left unanswered.
    entry.status = reply.silent ? 0 : reply.status;
    m_log.append(entry);
    return reply;
}

} // namespace TestSupport
