#pragma once
// FakeIcyServer: a loopback Shoutcast/Icecast-style stream server for the
// audio layer's internet-stream tests. Blocking sockets on threads of its
// own, so the layer under test may block the test thread freely.
//
//   FakeIcyServer server;
//   QVERIFY(server.listen());
//   FakeIcyServer::Stream s;
//   s.audio = fileBytes;                  // the payload, e.g. an MP3 fixture
//   s.metaint = 8192;                     // ICY framing (when the client asks)
//   s.titles = {{0, "StreamTitle='A - B';"}, {40000, "StreamTitle='C - D';"}};
//   s.bytesPerSecond = 16000;             // real time for 128 kbit/s; 0 = flat out
//   server.stream("/live", s);
//   server.redirect("/old", "/live");     // 302 to the stream
//   server.page("/index.html", 200, "text/html", "<html>...");
//   ... BASS_StreamCreateURL(server.url("/live") ...)
//   server.servedAudio("/live")           // audio bytes sent (no metadata)
//   server.metaOffsets("/live")           // audio offsets of each block sent
//
// Faults, per stream: hangBeforeHeadersMs (-1: never answer), rawResponse
// (garbage in place of the headers), firstByteDelayMs (slow start),
// pauseAtByte/pauseMs (a stall), dropAtByte (connection cut), rawMetaBlock
// (sent as the first metadata block: length byte and all, e.g. an oversized
// one), metaLengthPastEnd (a length byte pointing past the end of the data).
// A title marked raw goes out as given, at its place among the titles:
//   s.titles << FakeIcyServer::Title{40000, FakeIcyServer::randomMetaBlock(255, 1), true};
// refusedPort() gives a loopback port nobody listens on.
//
// Fast titles, a station whose title never holds still: from the audio
// offset fastTitlesFrom on, every metadata block carries a new title
// (fastTitle(1), fastTitle(2), ...) until fastTitles of them went out; the
// blocks after that are empty, so the last one sent stays the station's
// title. With metaint 1 that is a new title after every audio byte.
//   s.metaint = 1; s.fastTitles = 16000; s.fastTitlesFrom = 48000;

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace TestSupport {

class FakeIcyServer
{
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    struct Title
    {
        qint64 atByte = 0;   // sent at the first block boundary at or after this audio offset
        QByteArray text;     // e.g. "StreamTitle='A - B';StreamUrl='';"
        bool raw = false;    // text is the whole block as sent, length byte and all
    };

    struct Stream
    {
        QByteArray audio;
        bool loop = false;            // repeat the audio until the client hangs up
        int metaint = 0;              // 0: no ICY framing
        bool forceMetadata = false;   // frame even when the client did not ask
        QList<Title> titles;
        QByteArray statusLine = "ICY 200 OK"; // empty (and no rawResponse): hang up at once
        HeaderList headers;           // icy-metaint is added when framing
        double bytesPerSecond = 0;    // pacing of the audio; 0: as fast as read
        int burstBytes = 0;           // sent at once before the pacing starts
        int hangBeforeHeadersMs = 0;  // -1: never answers
        int firstByteDelayMs = 0;
        qint64 pauseAtByte = -1;
        int pauseMs = 0;
        qint64 dropAtByte = -1;
        QByteArray rawResponse;       // replaces status line and headers
        QByteArray rawMetaBlock;      // the first metadata block, raw
        bool metaLengthPastEnd = false;
        int fastTitles = 0;           // titles sent one per block (see above)
        qint64 fastTitlesFrom = 0;
    };

    FakeIcyServer();
    ~FakeIcyServer();
    FakeIcyServer(const FakeIcyServer &) = delete;
    FakeIcyServer &operator=(const FakeIcyServer &) = delete;

    bool listen();
    void close();
    quint16 port() const { return m_port; }
    QString url(const QString &path) const;

    void stream(const QByteArray &path, const Stream &stream);
    void redirect(const QByteArray &path, const QByteArray &location, int status = 302);
    void page(const QByteArray &path, int status, const QByteArray &contentType, const QByteArray &body);

    // Of the last connection to the path: the audio bytes sent, the audio
    // offsets at which non-empty metadata blocks went out and their texts,
    // and the request head as received.
    QByteArray servedAudio(const QByteArray &path) const;
    QList<qint64> metaOffsets(const QByteArray &path) const;
    QList<QByteArray> metaTexts(const QByteArray &path) const;
    QByteArray lastRequest(const QByteArray &path) const;
    int connections(const QByteArray &path) const;
    // True once the last connection to the path has ended.
    bool finished(const QByteArray &path) const;

    static quint16 refusedPort();
    // "StreamTitle='<title>';StreamUrl='';"
    static QByteArray streamTitle(const QByteArray &title);
    // The n-th title of the fast-title mode, as the block carries it:
    // "Fast Artist n - Fast Title n".
    static QByteArray fastTitle(int n);
    // A raw block (for Title::raw) of the length byte `units` and units * 16
    // random bytes of 1..255 (no NUL ends it early), the same for a seed.
    static QByteArray randomMetaBlock(int units, quint32 seed);

private:
    struct Route
    {
        enum Kind { StreamRoute, Redirect, Page } kind = Page;
        Stream stream;
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        QByteArray location;
    };
    struct Served
    {
        QByteArray audio;
        QList<qint64> metaOffsets;
        QList<QByteArray> metaTexts;
        QByteArray request;
        int connections = 0;
        bool finished = false;
    };

    void acceptLoop();
    void serve(int fd);
    void serveStream(int fd, const QByteArray &path, const Stream &s, bool wantsMeta);
    bool sendAll(int fd, const char *data, size_t size);
    bool sleepMs(int ms);

    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptThread;
    mutable QMutex m_mutex;
    QMap<QByteArray, Route> m_routes;
    QMap<QByteArray, Served> m_served;
    std::vector<std::thread> m_threads;
    std::vector<int> m_clients;
};

} // namespace TestSupport
