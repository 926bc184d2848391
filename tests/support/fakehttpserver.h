#pragma once
// FakeHttpServer: a loopback HTTP(S) server for tests.
//
//   FakeHttpServer server;                       // 127.0.0.1, free port
//   QVERIFY(server.listen());                    // or server.listenTls()
//   server.route("GET", "/a", FakeHttpServer::Reply::text(200, "hello"));
//   server.route("GET", "/b?x=1", reply);        // query given: must match exactly
//   server.route("POST", "/c", [](const FakeHttpServer::Request &r) {
//       return FakeHttpServer::Reply::text(200, r.body);        // any handler
//   });
//   server.redirect("/old", "/new");             // relative; absolute URLs work too
//   server.redirect("/loop", "/loop");           // a redirect loop
//   server.silent("/hang");                      // reads the request, never answers
//   QUrl u = server.url("/a");                   // http(s)://127.0.0.1:<port>/a
//   ... run the client ...
//   server.requests(), server.lastRequest()      // what went over the wire
//   server.waitForRequests(2)                    // spins the event loop
//
// Reply fields: status, reason, statusLine (replaces "HTTP/1.1 <status> <reason>",
// e.g. "ICY 200 OK"), headers (sent in order; Content-Length is added unless
// chunked, closeDelimited or already given), body, firstByteDelayMs (before
// anything is sent), chunkSize and chunkDelayMs (the body is written in pieces
// with a pause between them), chunked (Transfer-Encoding: chunked framing),
// repeat (the body is sent that many times; 0 = endlessly, until the client
// hangs up), closeAfterBodyBytes (the connection is dropped once that many body
// bytes are out: a reply cut mid-body), closeDelimited (no length, the end of
// the body is the end of the connection), silent.
//
// splitAt (without chunkSize) cuts the body at the given byte offsets instead,
// chunkDelayMs apart.
//
// Hostile replies: bodySource makes the body piece by piece as it goes out
// (called with 0, 1, 2, ... until it returns an empty piece, chunkDelayMs
// apart), so a reply far larger than memory is never held; without a
// Content-Length header of its own it ends with the connection (or is
// chunked when asked). hangAfterHead sends the status line, the headers and
// whatever body is given, then nothing more, the connection held open.
// bodyBytesSent() counts the body bytes written so far, all replies together. A route path ending in "*" matches every path with that
// prefix ("/images/*").
//
// Unknown paths get 404. A route without a query matches any query of the path;
// routes given later win over earlier ones for the same key. Connections are
// kept alive between requests unless the client or the reply asks otherwise.
//
// Threads: by default the server works on the thread that made it, so the test
// must spin an event loop (QSignalSpy::wait, QTRY_*, waitForRequests). Call
// setOwnThread(true) before listen() when the code under test blocks the
// calling thread; handlers then run on the server's thread. Routes and the
// request log are guarded, so both modes may be read from the test thread.
//
// Pictures (tests of picture labels and downloads):
//   Reply::png(size, colour)          a PNG of that size, "image/png"
//   Reply::oversized(bytes, length)   that many bytes of filler (in repeated 64 KiB
//                                     pieces; without length the body ends with
//                                     the connection, so only its bytes tell)
//   server.pictureRoutes()            "/picture.png" (16 x 16 PNG), "/missing.png"
//                                     (404), "/not-a-picture.png" (a text body),
//                                     "/huge.png" (oversized, announced),
//                                     "/huge-unannounced.png" and "/hang.png" (silent)
//
// Hostile bodies (a broken or hostile station or service):
//   Reply::bigPlaylist(100000, "http://127.0.0.1:9/dead/")  an .m3u of that many
//                                     entries (the prefix and 1, 2, ...), "audio/x-mpegurl"
//   Reply::gzipBomb(head, 512 << 20)  "Content-Encoding: gzip": the head, then
//                                     blanks up to that many bytes once inflated
//                                     (about 2 MB on the wire for 512 MB)
//   Reply::hugePng(30000, 30000)      a real PNG of that size (one bit a pixel,
//                                     all black: about 100 KB)
//   Reply::jpegClaiming(20000, 20000) a JPEG of under a kilobyte whose header
//                                     claims that size
//
// Image search (tests of the cover search): the route of the image-search
// service answers with one result object per entry:
//   server.imageSearchRoute({{"/picture.png", "/picture.png?full", "Cover one"},
//                            {"/missing.png", "/missing.png", "Gone"}});
//   (paths starting with "/" are made addresses on this server; others stay)
//   Reply::imageSearch(results, base)   the reply alone, addresses under base
//
// TLS: listenTls() serves HTTPS with a self-signed certificate for 127.0.0.1
// and "localhost", made with the openssl program once per process.
// certificate() gives it, so a client can be tested to refuse the server by
// default and to accept it when the certificate is added as a CA.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>

class QThread;

namespace TestSupport {

class FakeHttpServerEngine;
class FakeHttpConnection;

class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray requestLine;   // e.g. "GET /a?x=1 HTTP/1.1"
        QByteArray method;
        QByteArray target;        // path and query as sent
        QByteArray path;          // without the query
        QByteArray query;         // without the "?"
        QByteArray version;
        QByteArray rawHeaders;    // header lines as sent, with their CRLFs
        HeaderList headers;       // in the order sent
        QByteArray body;          // de-chunked when the client sent it chunked
        int connection = 0;       // serial number of the connection, from 1

        QByteArray header(const QByteArray &name) const; // case-insensitive, first match
        bool hasHeader(const QByteArray &name) const;
        QUrlQuery urlQuery() const;
    };

    // One result of the fake image search: thumbnail, full picture, caption.
    struct ImageSearchResult
    {
        QString thumbnail;
        QString picture;
        QString caption;
    };

    struct Reply
    {
        int status = 200;
        QByteArray reason;        // empty: the standard phrase for the status
        QByteArray statusLine;    // replaces the whole status line when set
        HeaderList headers;
        QByteArray body;
        int firstByteDelayMs = 0;
        int chunkSize = 0;        // 0: the body in one write
        int chunkDelayMs = 0;
        QList<int> splitAt;       // without chunkSize: the body cut at these offsets
        bool chunked = false;
        int repeat = 1;           // 0: endlessly
        int closeAfterBodyBytes = -1;
        bool closeDelimited = false;
        bool silent = false;
        std::function<QByteArray(qint64 piece)> bodySource;
        bool hangAfterHead = false;

        Reply &header(const QByteArray &name, const QByteArray &value);
        static Reply text(int status, const QByteArray &body,
                          const QByteArray &contentType = "text/plain; charset=utf-8");
        static Reply redirectTo(const QByteArray &location, int status = 302);
        static Reply png(int width = 16, int height = 16, unsigned rgb = 0x3366cc);
        static Reply oversized(qint64 bytes, bool announceLength = true);
        static Reply imageSearch(const QList<ImageSearchResult> &results, const QString &base);
        static Reply bigPlaylist(int entries, const QByteArray &entryPrefix);
        static Reply gzipBomb(const QByteArray &head, qint64 inflatedBytes,
                              const QByteArray &contentType = "text/xml; charset=utf-8");
        static Reply hugePng(int width, int height);
        static Reply jpegClaiming(int width, int height);
    };

    // The bodies of the hostile replies above.
    static QByteArray m3uPlaylist(int entries, const QByteArray &entryPrefix);
    static QByteArray gzipped(const QByteArray &head, qint64 inflatedBytes);
    static QByteArray pngOfSize(int width, int height);
    static QByteArray jpegClaimingSize(int width, int height);

    using Handler = std::function<Reply(const Request &)>;

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    void setOwnThread(bool on);      // before listen()
    bool listen();                   // plain HTTP
    bool listenTls();                // HTTPS, self-signed
    void close();
    bool isTls() const { return m_tls; }
    quint16 port() const { return m_port; }
    QString baseUrl() const;         // "http://127.0.0.1:<port>"
    QUrl url(const QString &pathAndQuery) const;

    void route(const QByteArray &method, const QByteArray &pathAndQuery, const Reply &reply);
    void route(const QByteArray &method, const QByteArray &pathAndQuery, Handler handler);
    void redirect(const QByteArray &path, const QByteArray &location, int status = 302);
    void silent(const QByteArray &path);
    void clearRoutes();
    // The picture routes listed at the top; "/huge*.png" are `hugeBytes` long.
    void pictureRoutes(qint64 hugeBytes = 20 * 1024 * 1024);
    // GET "/ajax/services/search/images" (any query) answers with these results.
    void imageSearchRoute(const QList<ImageSearchResult> &results);
    static QByteArray imageSearchPath() { return "/ajax/services/search/images"; }

    QList<Request> requests() const;
    Request lastRequest() const;
    int requestCount() const;
    int requestCount(const QByteArray &path) const;
    void clearRequests();
    bool waitForRequests(int count, int timeoutMs = 5000) const;
    int connectionCount() const;     // connections accepted so far
    qint64 bodyBytesSent() const;    // body bytes written so far, every reply

    // The TLS material made for this process (empty before the first listenTls()).
    static QSslCertificate certificate();
    static QSslKey privateKey();
    static QString certificateFile();
    // Makes the certificate now; false (with the reason) when openssl fails.
    static bool ensureCertificate(QString *error = nullptr);

signals:
    void requestReceived(); // emitted on the server's thread

private:
    friend class FakeHttpServerEngine;
    friend class FakeHttpConnection;
    struct RouteEntry
    {
        QByteArray method;
        QByteArray path;
        QByteArray query;
        bool anyQuery = true;
        Handler handler;
    };
    Reply replyFor(const Request &request);
    void record(const Request &request);
    bool start(bool tls);

    mutable QMutex m_mutex;
    QList<RouteEntry> m_routes;
    QList<Request> m_requests;
    int m_connections = 0;
    qint64 m_bodyBytesSent = 0;
    bool m_ownThread = false;
    bool m_tls = false;
    quint16 m_port = 0;
    FakeHttpServerEngine *m_engine = nullptr;
    QThread *m_thread = nullptr;
};

} // namespace TestSupport

// A reply as a column of a test table.
Q_DECLARE_METATYPE(TestSupport::FakeHttpServer::Reply)
