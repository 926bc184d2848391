/*
 * Plays internet radio stations on a loopback socket, with titles framed between stretches of
 * audio, plus redirects and plain pages. One thread accepts connections and starts a further
 * thread for each, which reads the request head, looks the path up in the routes and answers it.
 * Routes, the client list and the per-path log of what was served are shared between these threads
 * and the caller under one mutex. The blocking waits notice the stop flag or a socket shutdown,
 * which is what lets close() join the threads.
 */
#include "fakeicyserver.h"
#include "loopbacksocket.h"

#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

namespace {

using Clock = std::chrono::steady_clock;

// A block is one length byte, counting units of 16 bytes, then the text padded with zeros. A text
// of 20 bytes gives n = 35 / 16 = 2, so 32 bytes with 12 of padding follow the length byte. The
// cut at 255 * 16 = 4080 bytes keeps the count within one byte.
QByteArray metaBlock(const QByteArray &text)
{
    QByteArray t = text.left(255 * 16);
    int n = (t.size() + 15) / 16;
    QByteArray out(1, char(n));
    out += t;
    out += QByteArray(n * 16 - t.size(), '\0');
    return out;
}

} // namespace

FakeIcyServer::FakeIcyServer() = default;

FakeIcyServer::~FakeIcyServer()
{
    close();
}

bool FakeIcyServer::listen()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return false;
    int one = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    // The port stays zero here, so the system picks a free one; getsockname() reads it back, and
    // m_port is set before the accept thread starts.
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 || ::listen(m_listenFd, 64) != 0)
        return false;
    socklen_t len = sizeof(addr);
    getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void FakeIcyServer::close()
{
    // Only the first call does the work; the destructor may therefore follow an explicit close().
    if (m_stop.exchange(true))
        return;
    // Shutting the socket down wakes a blocked accept4(). The accept thread is joined before the
    // clients are touched, so that neither m_clients nor m_threads can grow afterwards.
    if (m_listenFd >= 0)
        ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    {
        // The lock is given up before the joins below, because serve() needs the same mutex to
        // finish.
        QMutexLocker g(&m_mutex);
        for (int fd : m_clients)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto &t : m_threads)
        if (t.joinable())
            t.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    m_listenFd = -1;
}

QString FakeIcyServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

// A later route for the same path replaces the earlier one; a connection already being served
// keeps its own copy.
void FakeIcyServer::stream(const QByteArray &path, const Stream &stream)
{
    QMutexLocker g(&m_mutex);
    Route r;
    r.kind = Route::StreamRoute;
    r.stream = stream;
    m_routes[path] = r;
}

void FakeIcyServer::redirect(const QByteArray &path, const QByteArray &location, int status)
{
    QMutexLocker g(&m_mutex);
    Route r;
    r.kind = Route::Redirect;
    r.status = status;
    r.location = location;
    m_routes[path] = r;
}

void FakeIcyServer::page(const QByteArray &path, int status, const QByteArray &contentType, const QByteArray &body)
{
    QMutexLocker g(&m_mutex);
    Route r;
    r.kind = Route::Page;
    r.status = status;
    r.contentType = contentType;
    r.body = body;
    m_routes[path] = r;
}

// The log covers the latest request for the path, since serve() starts a fresh record each time. A
// path never requested gives an empty result.
QByteArray FakeIcyServer::servedAudio(const QByteArray &path) const
{
    QMutexLocker g(&m_mutex);
    return m_served.value(path).audio;
}

QList<qint64> FakeIcyServer::metaOffsets(const QByteArray &path) const
{
    QMutexLocker g(&m_mutex);
    return m_served.value(path).metaOffsets;
}

QList<QByteArray> FakeIcyServer::metaTexts(const QByteArray &path) const
{
    QMutexLocker g(&m_mutex);
    return m_served.value(path).metaTexts;
}

QByteArray FakeIcyServer::lastRequest(const QByteArray &path) const
{
    QMutexLocker g(&m_mutex);
    return m_served.value(path).request;
}

int FakeIcyServer::connections(const QByteArray &path) const
{
    QMutexLocker g(&m_mutex);
    return m_served.value(path).connections;
}

bool FakeIcyServer::finished(const QByteArray &path) const
{
    QMutexLocker g(&m_mutex);
    return m_served.value(path).finished;
}

quint16 FakeIcyServer::refusedPort()
{
    return Loopback::freePort(); // bound once, never listening: connections are refused
}

QByteArray FakeIcyServer::streamTitle(const QByteArray &title)
{
    return "StreamTitle='" + title + "';StreamUrl='';";
}

QByteArray FakeIcyServer::fastTitle(int n)
{
    const QByteArray number = QByteArray::number(n);
    return streamTitle("Fast Artist " + number + " - Fast Title " + number);
}

// Gives a complete block, length byte included: 2 units make 33 bytes. The content bytes run from
// 1 to 255, never zero, and the same seed gives the same block. The length byte holds at most 255
// units.
QByteArray FakeIcyServer::randomMetaBlock(int units, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray block(1, char(units));
    for (int i = 0; i < units * 16; ++i)
        block += char(1 + random.bounded(255));
    return block;
}

void FakeIcyServer::acceptLoop()
{
    while (!m_stop) {
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a client that gave up early does not end the server; other
            // errors do, including the one caused by the shutdown in close().
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (m_stop) {
            ::close(fd);
            return;
        }
        // Socket and thread are registered under one lock, and a new thread that finishes at once
        // must wait for it before removing its socket from the list.
        QMutexLocker g(&m_mutex);
        m_clients.push_back(fd);
        m_threads.emplace_back([this, fd] { serve(fd); });
    }
}

bool FakeIcyServer::sendAll(int fd, const char *data, size_t size)
{
    return Loopback::sendAll(fd, data, size, &m_stop);
}

// Sleeps in slices of at most 10 ms so that a stop is noticed quickly; false means the server is
// stopping and the caller should give up.
bool FakeIcyServer::sleepMs(int ms)
{
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        if (m_stop)
            return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(10), until - Clock::now()));
    }
    return !m_stop;
}

void FakeIcyServer::serve(int fd)
{
    QByteArray head;
    char buf[4096];
    while (!head.contains("\r\n\r\n") && !head.contains("\n\n") && head.size() < 65536) {
        // Polling in steps of 100 ms lets a silent client be abandoned on a stop. The head ends at
        // a blank line, with or without carriage returns, or once it reaches 64 KiB.
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, 100);
        if (m_stop)
            break;
        if (r <= 0)
            continue;
        ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0)
            break;
        head.append(buf, int(n));
    }
    QByteArray requestLine = head.left(head.indexOf('\n')).trimmed();
    QList<QByteArray> parts = requestLine.split(' ');
    QByteArray target = parts.size() > 1 ? parts[1] : QByteArray("/");
    // The query is dropped for the lookup: "/live?x=1" finds the route "/live".
    QByteArray path = target.left(target.indexOf('?') >= 0 ? target.indexOf('?') : target.size());
    // The leading newline ties the match to the start of a header line, and lowering the head
    // makes the case irrelevant.
    const bool wantsMeta = head.toLower().contains("\nicy-metadata: 1");
    Route route;
    bool found;
    {
        QMutexLocker g(&m_mutex);
        found = m_routes.contains(path);
        if (found)
            route = m_routes.value(path);
        // Starts the record afresh but carries the connection count on; unknown paths are logged
        // too.
        Served &s = m_served[path];
        s = Served{QByteArray(), {}, {}, head, s.connections + 1, false};
    }
    if (!m_stop) {
        if (!found) {
            QByteArray reply = "HTTP/1.0 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n\r\nnot found";
            sendAll(fd, reply.constData(), size_t(reply.size()));
        } else if (route.kind == Route::Redirect) {
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(route.status) + " Moved\r\nLocation: " + route.location
                + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            sendAll(fd, reply.constData(), size_t(reply.size()));
        } else if (route.kind == Route::Page) {
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(route.status) + " OK\r\nContent-Type: " + route.contentType
                + "\r\nContent-Length: " + QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n\r\n"
                + route.body;
            sendAll(fd, reply.constData(), size_t(reply.size()));
        } else {
            serveStream(fd, path, route.stream, wantsMeta);
        }
    }
    ::shutdown(fd, SHUT_WR);
    // Let the client read what is left before the close resets anything.
    pollfd p{fd, POLLIN, 0};
    // Waits up to 20 times 50 ms, about a second, for a client that stays quiet, and stops early
    // once it hangs up.
    for (int i = 0; i < 20 && !m_stop; ++i) {
        if (::poll(&p, 1, 50) > 0 && ::recv(fd, buf, sizeof(buf), 0) <= 0)
            break;
    }
    {
        QMutexLocker g(&m_mutex);
        m_served[path].finished = true;
        // The socket leaves the list before it is closed, otherwise close() could shut down an
        // unrelated socket that had been given the same number.
        m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), fd), m_clients.end());
    }
    ::close(fd);
}

void FakeIcyServer::serveStream(int fd, const QByteArray &path, const Stream &s, bool wantsMeta)
{
    // A negative value hangs until the server stops; a positive one only delays the reply.
    if (s.hangBeforeHeadersMs < 0) {
        while (!m_stop)
            sleepMs(50);
        return;
    }
    if (s.hangBeforeHeadersMs > 0 && !sleepMs(s.hangBeforeHeadersMs))
        return;
    const bool framing = s.metaint > 0 && (wantsMeta || s.forceMetadata);
    if (s.rawResponse.isEmpty() && s.statusLine.isEmpty())
        return; // hangs up without a byte
    // A raw response replaces status line and headers alike, so no icy-metaint is added to it,
    // though the audio after it is still framed when framing is on.
    if (!s.rawResponse.isEmpty()) {
        if (!sendAll(fd, s.rawResponse.constData(), size_t(s.rawResponse.size())))
            return;
    } else {
        QByteArray head = s.statusLine + "\r\n";
        for (const auto &h : s.headers)
            head += h.first + ": " + h.second + "\r\n";
        if (framing)
            head += "icy-metaint: " + QByteArray::number(s.metaint) + "\r\n";
        head += "\r\n";
        if (!sendAll(fd, head.constData(), size_t(head.size())))
            return;
    }
    if (s.audio.isEmpty())
        return;
    if (s.firstByteDelayMs > 0 && !sleepMs(s.firstByteDelayMs))
        return;

    const auto start = Clock::now();
    qint64 sent = 0;          // audio bytes sent
    qint64 pacedFrom = 0;     // pacing clock offset after a pause
    auto pacingStart = start;
    int nextTitle = 0;
    int fastSent = 0;
    bool firstBlock = true;
    bool paused = false;
    // When paced, a piece is a fiftieth of a second of audio but at least 256 bytes: 16000 bytes a
    // second give 320. Unpaced audio goes out in 16 KiB pieces.
    const int piece = s.bytesPerSecond > 0 ? std::max(256, int(s.bytesPerSecond / 50)) : 16384;
    for (;;) {
        if (m_stop)
            return;
        if (!s.loop && sent >= s.audio.size())
            return;
        if (s.dropAtByte >= 0 && sent >= s.dropAtByte)
            return;
        if (!paused && s.pauseAtByte >= 0 && sent >= s.pauseAtByte) {
            paused = true;
            if (!sleepMs(s.pauseMs))
                return;
            // Restarting the clock here keeps the stream from rushing to make up for the pause.
            pacingStart = Clock::now();
            pacedFrom = sent;
        }
        qint64 n = piece;
        // The piece is cut to end exactly on the next boundary, which the tests for equality below
        // rely on. With a metaint of 1000 and 960 bytes sent, only 40 go out.
        if (framing)
            n = std::min<qint64>(n, s.metaint - sent % s.metaint);
        if (!s.loop)
            n = std::min<qint64>(n, s.audio.size() - sent);
        if (s.dropAtByte >= 0)
            n = std::min<qint64>(n, s.dropAtByte - sent);
        if (!paused && s.pauseAtByte >= 0)
            n = std::min<qint64>(n, s.pauseAtByte - sent);
        if (n <= 0)
            continue;
        // Pacing: byte k goes out at k / rate after the burst.
        if (s.bytesPerSecond > 0 && sent >= s.burstBytes) {
            // At 16000 bytes a second with a burst of 32000, byte 48000 is due one second after
            // the start. Counting from a fixed start keeps small delays from adding up.
            double due = double(sent - std::max<qint64>(pacedFrom, s.burstBytes)) / s.bytesPerSecond;
            auto at = pacingStart + std::chrono::microseconds(qint64(due * 1e6));
            while (Clock::now() < at && !m_stop)
                std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(5), at - Clock::now()));
        }
        QByteArray chunk;
        chunk.reserve(int(n));
        // The index wraps for looped audio: with 1000 bytes of audio, position 1005 is byte 5
        // again.
        for (qint64 i = 0; i < n; ++i)
            chunk.append(s.audio.at(int((sent + i) % s.audio.size())));
        if (!sendAll(fd, chunk.constData(), size_t(chunk.size())))
            return;
        {
            QMutexLocker g(&m_mutex);
            m_served[path].audio += chunk;
        }
        // Counts audio only, never metadata, so the remainder by metaint stays aligned with the
        // blocks.
        sent += n;
        if (framing && sent % s.metaint == 0) {
            QByteArray block;
            QByteArray text;
            bool raw = false;
            if (firstBlock && !s.rawMetaBlock.isEmpty()) {
                block = s.rawMetaBlock;
            } else if (s.metaLengthPastEnd) {
                // Announces 255 * 16 = 4080 bytes, sends 16 and ends the connection.
                block = QByteArray(1, char(255)) + "StreamTitle='cut";
                sendAll(fd, block.constData(), size_t(block.size()));
                return;
            } else {
                // Of several titles due by now only the last is sent. The list must be ordered by
                // atByte, as the loop stops at the first title not yet due.
                while (nextTitle < s.titles.size() && s.titles[nextTitle].atByte <= sent) {
                    raw = s.titles[nextTitle].raw;
                    text = s.titles[nextTitle++].text;
                }
                // One fast title per block, numbered from 1, taking the place of a listed title
                // due at the same block.
                if (fastSent < s.fastTitles && sent >= s.fastTitlesFrom) {
                    text = fastTitle(++fastSent);
                    raw = false;
                }
                // With nothing new to say the block is a single zero byte. A raw title already
                // carries its own length byte.
                block = text.isEmpty() ? QByteArray(1, '\0') : raw ? text : metaBlock(text);
            }
            firstBlock = false;
            if (!sendAll(fd, block.constData(), size_t(block.size())))
                return;
            if (block.size() > 1) {
                QMutexLocker g(&m_mutex);
                m_served[path].metaOffsets.append(sent);
                // Raw blocks are logged without their length byte, ordinary titles without their
                // padding; empty blocks are not logged.
                m_served[path].metaTexts.append(text.isEmpty() || raw ? block.mid(1) : text);
            }
        }
    }
}

} // namespace TestSupport
