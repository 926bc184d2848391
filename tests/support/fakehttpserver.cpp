/*
 * Serves scripted HTTP and HTTPS replies on a loopback port and logs what clients send. route()
 * and its helpers fill a route table; start() creates a FakeHttpServerEngine, which gives each
 * accepted socket a FakeHttpConnection. The connection buffers bytes, cuts off one request at a
 * time, logs it with record(), asks replyFor() for the Reply and sends that in timed pieces from
 * the event loop. Routes, log and counters are shared under m_mutex, because the engine and its
 * sockets may live in a thread of their own. HTTPS needs the process-wide certificate, which
 * listenTls() makes before the engine starts.
 */
#include "fakehttpserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <zlib.h>

namespace TestSupport {

namespace {

// One key and certificate for the whole process, filled by ensureCertificate() and handed to every
// TLS socket. The temporary folder is kept here so that the path in certificateFile stays usable
// for as long as the process runs.
struct TlsMaterial
{
    QMutex mutex;
    // Set before the first attempt, so a failed run of openssl is remembered through the error
    // text and not repeated by later callers.
    bool tried = false;
    QString error;
    QSslCertificate certificate;
    QSslKey key;
    QString certificateFile;
    std::unique_ptr<QTemporaryDir> dir;
};

TlsMaterial &tlsMaterial()
{
    static TlsMaterial material;
    return material;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Separate from headerIn() because a header that is present with an empty value must still count
// as set.
bool hasHeaderIn(const FakeHttpServer::HeaderList &headers, const QByteArray &name)
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The first match wins when a header is repeated; an absent header gives an empty value.
QByteArray headerIn(const FakeHttpServer::HeaderList &headers, const QByteArray &name)
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

} // namespace

// --- Request / Reply --------------------------------------------------------

QByteArray FakeHttpServer::Request::header(const QByteArray &name) const
{
    return headerIn(headers, name);
}

bool FakeHttpServer::Request::hasHeader(const QByteArray &name) const
{
    return hasHeaderIn(headers, name);
}

QUrlQuery FakeHttpServer::Request::urlQuery() const
{
    return QUrlQuery(QString::fromUtf8(query));
}

FakeHttpServer::Reply &FakeHttpServer::Reply::header(const QByteArray &name, const QByteArray &value)
{
    headers.append({name, value});
    return *this;
}

// An empty contentType leaves the Content-Type header out altogether.
FakeHttpServer::Reply FakeHttpServer::Reply::text(int status, const QByteArray &body,
                                                  const QByteArray &contentType)
{
    Reply r;
    r.status = status;
    r.body = body;
    if (!contentType.isEmpty())
        r.header("Content-Type", contentType);
    return r;
}

FakeHttpServer::Reply FakeHttpServer::Reply::redirectTo(const QByteArray &location, int status)
{
    Reply r;
    r.status = status;
    r.header("Location", location);
    return r;
}

FakeHttpServer::Reply FakeHttpServer::Reply::png(int width, int height, unsigned rgb)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(rgb));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return text(200, bytes, "image/png");
}

// Describes a large body without holding it: one 64 KiB piece is stored and sent again and again.
// The total is rounded up to whole pieces.
FakeHttpServer::Reply FakeHttpServer::Reply::oversized(qint64 bytes, bool announceLength)
{
    const int piece = 64 * 1024;
    Reply r = text(200, QByteArray(piece, 'x'), "image/png");
    // For 100000 bytes this is (100000 + 65535) / 65536 = 2 pieces, so 131072 bytes go out; zero
    // bytes still give one piece.
    r.repeat = int(qMax<qint64>(1, (bytes + piece - 1) / piece));
    // Without an announced length the client learns where the body ends from the connection
    // closing.
    r.closeDelimited = !announceLength;
    return r;
}

FakeHttpServer::Reply FakeHttpServer::Reply::bigPlaylist(int entries, const QByteArray &entryPrefix)
{
    return text(200, m3uPlaylist(entries, entryPrefix), "audio/x-mpegurl");
}

// The body is already compressed here, so Content-Length, which buildHead() takes from the stored
// body, counts the small compressed size and not inflatedBytes.
FakeHttpServer::Reply FakeHttpServer::Reply::gzipBomb(const QByteArray &head, qint64 inflatedBytes,
                                                      const QByteArray &contentType)
{
    Reply r = text(200, gzipped(head, inflatedBytes), contentType);
    r.header("Content-Encoding", "gzip");
    return r;
}

FakeHttpServer::Reply FakeHttpServer::Reply::hugePng(int width, int height)
{
    return text(200, pngOfSize(width, height), "image/png");
}

FakeHttpServer::Reply FakeHttpServer::Reply::jpegClaiming(int width, int height)
{
    return text(200, jpegClaimingSize(width, height), "image/jpeg");
}

QByteArray FakeHttpServer::m3uPlaylist(int entries, const QByteArray &entryPrefix)
{
    QByteArray out = "#EXTM3U\n";
    // An estimate per entry that spares repeated reallocation; the string still grows if the
    // numbers need more room.
    out.reserve(entries * (entryPrefix.size() + 32));
    for (int n = 1; n <= entries; ++n) {
        const QByteArray number = QByteArray::number(n);
        out += "#EXTINF:-1,Entry " + number + "\n" + entryPrefix + number + "\n";
    }
    return out;
}

namespace {

// Deflates the head and then `fill` bytes of `blank` as one stream (a gzip
// member when gzip is set, else a zlib stream), without holding the whole.
QByteArray deflated(const QByteArray &head, qint64 fill, char blank, bool gzip)
{
    z_stream z{};
    // 15 is the largest zlib window, and adding 16 to it (31) makes zlib write a gzip header and
    // trailer. If the setup fails the result is empty.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, gzip ? 31 : 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out;
    QByteArray piece(256 * 1024, '\0');
    const QByteArray blanks(1024 * 1024, blank);
    // Feeds one input block and collects the output in 256 KiB pieces. A completely filled piece
    // means zlib may hold more, so the loop goes on until some room is left over.
    auto pump = [&](const char *data, qint64 size, int flush) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        z.avail_in = uInt(size);
        do {
            z.next_out = reinterpret_cast<Bytef *>(piece.data());
            z.avail_out = uInt(piece.size());
            deflate(&z, flush);
            out.append(piece.constData(), piece.size() - int(z.avail_out));
        } while (z.avail_out == 0);
    };
    pump(head.constData(), head.size(), Z_NO_FLUSH);
    // The same 1 MiB block is fed repeatedly: a fill of 2.5 MiB takes three rounds, the last one
    // with half a block.
    for (qint64 left = fill; left > 0; left -= blanks.size())
        pump(blanks.constData(), qMin<qint64>(left, blanks.size()), Z_NO_FLUSH);
    // Writes what zlib still buffers and the checksum trailer; without it the stream would be cut
    // short and decoders would report an error.
    pump(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    return out;
}

// PNG stores its numbers with the highest byte first: 600 (0x258) becomes 00 00 02 58.
void appendBigEndian(QByteArray &out, quint32 value)
{
    out += char(value >> 24);
    out += char(value >> 16);
    out += char(value >> 8);
    out += char(value);
}

// Builds length, type, data and checksum. The length counts the data alone, while the CRC covers
// the type and the data.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    appendBigEndian(chunk, quint32(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    chunk += typed;
    appendBigEndian(chunk, quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
    return chunk;
}

} // namespace

// inflatedBytes is the total with the head included: a head of 10 bytes and a total of 1000 add
// 990 spaces. A head longer than the total is kept whole and nothing is added.
QByteArray FakeHttpServer::gzipped(const QByteArray &head, qint64 inflatedBytes)
{
    return deflated(head, qMax<qint64>(0, inflatedBytes - head.size()), ' ', true);
}

QByteArray FakeHttpServer::pngOfSize(int width, int height)
{
    // One bit of grey a pixel: each row is a filter byte and width / 8 bytes,
    // all zero, so the rows deflate to almost nothing.
    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    header += char(1); // bit depth
    header += char(0); // grey
    header += char(0); // deflate
    header += char(0); // adaptive filters
    header += char(0); // not interlaced
    // Pixels are packed eight to a byte and rounded up: a width of 10 needs 2 bytes plus the
    // filter byte, 3 in all. The 64-bit arithmetic keeps large pictures from overflowing.
    const qint64 rowBytes = 1 + (qint64(width) + 7) / 8;
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += pngChunk("IHDR", header);
    // PNG image data is a zlib stream, not a gzip member, hence the last argument.
    png += pngChunk("IDAT", deflated(QByteArray(), rowBytes * height, '\0', false));
    png += pngChunk("IEND", QByteArray());
    return png;
}

// The picture data stays that of the 8 by 8 image; the frame header alone is changed. Its size
// fields have 16 bits, so values above 65535 lose their upper bits.
QByteArray FakeHttpServer::jpegClaimingSize(int width, int height)
{
    // A small real JPEG whose frame header is given the size claimed.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    // Walks the segments after the two-byte start marker until the frame header turns up. If the
    // image could not be written, the array is empty and the loop does not run.
    for (int i = 2; i + 9 < jpeg.size();) {
        if (uchar(jpeg.at(i)) != 0xFF)
            break;
        const uchar marker = uchar(jpeg.at(i + 1));
        const int length = (uchar(jpeg.at(i + 2)) << 8) | uchar(jpeg.at(i + 3));
        // 0xC0 starts a baseline frame and 0xC2 a progressive one. After the marker and the length
        // come one precision byte, then the height at offset 5 and the width at offset 7.
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width);
            break;
        }
        // The length counts its own two bytes but not the two of the marker, so the next segment
        // starts 2 + length further on.
        i += 2 + length;
    }
    return jpeg;
}

// --- one connection ---------------------------------------------------------

class FakeHttpConnection : public QObject
{
public:
    // A child of its socket, so both go together: when the peer disconnects, the socket is deleted
    // later and takes this object and its pending timers with it.
    FakeHttpConnection(FakeHttpServer *owner, QTcpSocket *socket, int serial)
        : QObject(socket), m_owner(owner), m_socket(socket), m_serial(serial)
    {
        connect(socket, &QTcpSocket::readyRead, this, &FakeHttpConnection::onReadyRead);
        connect(socket, &QTcpSocket::bytesWritten, this, &FakeHttpConnection::onBytesWritten);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    // One write to the socket: the head or a part of the body, with the pause to make before it.
    struct Piece
    {
        int delayMs = 0;
        QByteArray data;
        bool closeAfter = false;
    };

    void onReadyRead()
    {
        m_buffer += m_socket->readAll();
        processBuffer();
    }

    void processBuffer()
    {
        // Requests sent ahead of the reply stay in m_buffer while one is being answered;
        // finishReply() calls this again to pick them up, so replies keep the order of the
        // requests.
        while (!m_busy) {
            FakeHttpServer::Request request;
            if (!takeRequest(request))
                return;
            handle(request);
        }
    }

    // Cuts one complete request off the buffer; false when more bytes are needed.
    bool takeRequest(FakeHttpServer::Request &request)
    {
        // Nothing is removed from m_buffer until the request is complete, so each new batch of
        // bytes parses it again from the start.
        int headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        // Keeps the line break of the last header line, so a request without headers still has a
        // line end to find below.
        const QByteArray head = m_buffer.left(headEnd + 2);
        int pos = headEnd + 4;
        const int lineEnd = head.indexOf("\r\n");
        request.requestLine = head.left(lineEnd);
        request.rawHeaders = head.mid(lineEnd + 2);
        const QList<QByteArray> parts = request.requestLine.split(' ');
        // value() gives an empty array for a missing part, so a malformed request line is still
        // logged and answered.
        request.method = parts.value(0);
        request.target = parts.value(1);
        request.version = parts.value(2);
        // An absolute-form target ("GET http://host/path HTTP/1.1") is
        // matched by its path and query, as servers must accept it.
        QByteArray origin = request.target;
        if (origin.startsWith("http://") || origin.startsWith("https://")) {
            const int slash = origin.indexOf('/', origin.indexOf("//") + 2);
            origin = slash < 0 ? QByteArray("/") : origin.mid(slash);
        }
        const int q = origin.indexOf('?');
        request.path = q < 0 ? origin : origin.left(q);
        request.query = q < 0 ? QByteArray() : origin.mid(q + 1);
        for (const QByteArray &line : request.rawHeaders.split('\n')) {
            const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
            if (l.isEmpty())
                continue;
            const int colon = l.indexOf(':');
            // A line without a colon is kept as a name with an empty value, so that a test can
            // still see it.
            if (colon < 0)
                request.headers.append({l.trimmed(), QByteArray()});
            else
                request.headers.append({l.left(colon).trimmed(), l.mid(colon + 1).trimmed()});
        }
        // Decodes the chunks into one plain body. Chunked framing takes precedence, and
        // Content-Length is not looked at when it is used.
        if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
            QByteArray body;
            for (;;) {
                const int sizeEnd = m_buffer.indexOf("\r\n", pos);
                if (sizeEnd < 0)
                    return false;
                bool ok = false;
                // The size is hexadecimal and may be followed by extensions: "1a;x=1" means 26
                // bytes.
                const QByteArray sizeText = m_buffer.mid(pos, sizeEnd - pos).split(';').value(0).trimmed();
                const int size = sizeText.toInt(&ok, 16);
                // The body keeps the chunks decoded so far, and the rest of the buffer is dropped
                // with this request.
                if (!ok || size < 0) { // broken framing: take what is there
                    pos = m_buffer.size();
                    break;
                }
                // The chunk's data and the line break after it must both have arrived before the
                // chunk is taken.
                if (m_buffer.size() < sizeEnd + 2 + size + 2)
                    return false;
                body += m_buffer.mid(sizeEnd + 2, size);
                pos = sizeEnd + 2 + size + 2;
                if (size == 0)
                    break;
            }
            request.body = body;
        } else {
            // A missing or unreadable length converts to 0, which means no body.
            const int length = request.header("Content-Length").toInt();
            if (length > 0) {
                if (m_buffer.size() < pos + length)
                    return false;
                request.body = m_buffer.mid(pos, length);
                pos += length;
            }
        }
        // What remains is the start of the next request on this connection.
        m_buffer.remove(0, pos);
        request.connection = m_serial;
        return true;
    }

    void handle(const FakeHttpServer::Request &request)
    {
        // Logged before the reply is chosen, so a route handler already finds its own request in
        // requests() and in the counts.
        m_owner->record(request);
        const FakeHttpServer::Reply reply = m_owner->replyFor(request);
        if (reply.silent) {
            m_busy = true; // nothing more is read or answered on this connection
            return;
        }
        const QByteArray connectionHeader = request.header("Connection").toLower();
        // HTTP/1.1 connections stay open unless the client says close; with other versions the
        // client has to ask for keep-alive.
        m_keepAlive = request.version == "HTTP/1.1" ? !connectionHeader.contains("close")
                                                    : connectionHeader.contains("keep-alive");
        // Without chunks or a length the client can tell the end of the body from the closing
        // connection alone, so such replies cannot keep it open.
        if (headerIn(reply.headers, "Connection").toLower().contains("close") || reply.closeDelimited
            || (reply.bodySource && !reply.chunked && !hasHeaderIn(reply.headers, "Content-Length")))
            m_keepAlive = false;
        m_reply = reply;
        m_busy = true;
        m_pieces.clear();
        buildHead(request);
        m_bodyBytesSent = 0;
        m_repeatsLeft = reply.repeat;
        m_firstBodyPiece = true;
        m_sourcePiece = 0;
        appendBodyPieces();
        // The first-byte delay comes before the head; the first body piece then follows without a
        // pause of its own.
        scheduleNext(reply.firstByteDelayMs);
    }

    // Puts the status line and headers at the front of the queue. Headers set by the reply take
    // precedence over the framing headers added here, so a test can send wrong ones on purpose.
    void buildHead(const FakeHttpServer::Request &request)
    {
        QByteArray head = m_reply.statusLine;
        if (head.isEmpty()) {
            head = "HTTP/1.1 " + QByteArray::number(m_reply.status) + ' '
                   + (m_reply.reason.isEmpty() ? reasonPhrase(m_reply.status) : m_reply.reason);
        }
        head += "\r\n";
        for (const auto &h : m_reply.headers)
            head += h.first + ": " + h.second + "\r\n";
        const bool bodyless = request.method == "HEAD" || m_reply.status == 204 || m_reply.status == 304;
        // No length is added where it is unknown or deliberately withheld: chunked,
        // close-delimited, hanging, endless (repeat 0) and generated bodies.
        if (m_reply.chunked) {
            if (!hasHeaderIn(m_reply.headers, "Transfer-Encoding"))
                head += "Transfer-Encoding: chunked\r\n";
        } else if (!m_reply.closeDelimited && !m_reply.hangAfterHead && !m_reply.bodySource
                   && !hasHeaderIn(m_reply.headers, "Content-Length")
                   && m_reply.repeat > 0 && !(bodyless && m_reply.body.isEmpty())) {
            // Covers all repeats: a 65536-byte body with repeat 2 announces 131072.
            head += "Content-Length: " + QByteArray::number(qint64(m_reply.body.size()) * m_reply.repeat) + "\r\n";
        }
        if (!m_keepAlive && !hasHeaderIn(m_reply.headers, "Connection") && m_reply.statusLine.isEmpty())
            head += "Connection: close\r\n";
        head += "\r\n";
        m_pieces.append({0, head, false});
        // Has to come after the length is worked out: a HEAD reply announces the size of the body
        // but does not carry it.
        if (request.method == "HEAD")
            m_reply.body.clear();
    }

    // Queues one copy of the body (split into chunks); called again for repeats.
    void appendBodyPieces()
    {
        const QByteArray &body = m_reply.body;
        if (!m_reply.splitAt.isEmpty() && m_reply.chunkSize <= 0) {
            // Pieces cut at the given offsets.
            int from = 0;
            QList<int> cuts = m_reply.splitAt;
            cuts.append(body.size());
            for (const int cut : qAsConst(cuts)) {
                // Offsets that do not move forward or lie past the end are skipped. For a 10-byte
                // body, cuts at 4, 4 and 20 give bytes 0 to 3 and then, from the end added above,
                // 4 to 9.
                if (cut <= from || cut > body.size())
                    continue;
                Piece piece;
                piece.delayMs = m_firstBodyPiece ? 0 : m_reply.chunkDelayMs;
                m_firstBodyPiece = false;
                piece.data = body.mid(from, cut - from);
                m_pieces.append(piece);
                from = cut;
            }
            if (m_reply.repeat > 0)
                --m_repeatsLeft;
            return;
        }
        // Without a chunk size the whole body is one piece; with a size of 4, a 10-byte body goes
        // out as 4, 4 and 2 bytes.
        const int step = m_reply.chunkSize > 0 ? m_reply.chunkSize : qMax(1, body.size());
        for (int at = 0; at < body.size(); at += step) {
            Piece piece;
            piece.delayMs = m_firstBodyPiece ? 0 : m_reply.chunkDelayMs;
            m_firstBodyPiece = false;
            piece.data = body.mid(at, step);
            m_pieces.append(piece);
        }
        if (m_reply.repeat > 0)
            --m_repeatsLeft;
    }

    // Even a zero delay goes through the event loop, so a long reply does not recurse and other
    // sockets get their turn between pieces.
    void scheduleNext(int delayMs)
    {
        if (delayMs > 0)
            QTimer::singleShot(delayMs, this, &FakeHttpConnection::sendNext);
        else
            QMetaObject::invokeMethod(this, &FakeHttpConnection::sendNext, Qt::QueuedConnection);
    }

    // Resumes a reply paused by sendNext(). No other call is scheduled during the pause, so the
    // pieces keep their order.
    void onBytesWritten()
    {
        if (m_waitingForDrain) {
            m_waitingForDrain = false;
            sendNext();
        }
    }

    // Sends one piece, then schedules itself for the next. When the queue is empty it is refilled
    // from the repeated body or from bodySource; when there is nothing left to add, the reply
    // ends.
    void sendNext()
    {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        // Caps what is buffered for a slow reader at about 256 KiB plus one piece; otherwise an
        // endless body would fill memory.
        if (m_socket->bytesToWrite() > 256 * 1024) { // a client that does not read
            m_waitingForDrain = true;
            return;
        }
        if (m_pieces.isEmpty() && (m_reply.repeat == 0 || m_repeatsLeft > 0) && !m_reply.body.isEmpty())
            appendBodyPieces();
        if (m_pieces.isEmpty() && m_reply.bodySource && m_headSent) {
            Piece piece;
            // The source is asked for pieces numbered from 0, and an empty one ends the body.
            piece.data = m_reply.bodySource(m_sourcePiece++);
            if (!piece.data.isEmpty())
                m_pieces.append(piece);
        }
        if (m_pieces.isEmpty()) {
            // m_busy stays true, so later requests on this connection are buffered but not
            // answered.
            if (m_reply.hangAfterHead)
                return; // nothing more, ever: the connection stays open
            finishReply();
            return;
        }
        Piece piece = m_pieces.takeFirst();
        const bool isHead = !m_headSent;
        m_headSent = true;
        QByteArray data = piece.data;
        bool cut = false;
        // With a limit of 100 and pieces of 64 bytes, the second piece is cut to 36 and the
        // connection closes. The limit counts body bytes without chunk framing.
        if (!isHead && m_reply.closeAfterBodyBytes >= 0
            && m_bodyBytesSent + data.size() >= m_reply.closeAfterBodyBytes) {
            data = data.left(int(m_reply.closeAfterBodyBytes - m_bodyBytesSent));
            cut = true;
        }
        // The member counts this reply, the owner's counter all replies of the server. Both count
        // bytes handed to the socket, which the client may not have read yet.
        if (!isHead) {
            m_bodyBytesSent += data.size();
            QMutexLocker lock(&m_owner->m_mutex);
            m_owner->m_bodyBytesSent += data.size();
        }
        if (!isHead && m_reply.chunked && !data.isEmpty())
            data = QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
        m_socket->write(data);
        // A limit of 0 closes right behind the head, before any body byte is sent.
        if (isHead && m_reply.closeAfterBodyBytes == 0)
            cut = true;
        // The client sees a body that breaks off: the announced length is not reached, or the
        // final chunk is missing.
        if (cut) {
            m_socket->flush();
            m_socket->disconnectFromHost();
            return;
        }
        const bool more = m_reply.repeat == 0 || m_repeatsLeft > 0 || (m_reply.bodySource && !isHead);
        // A queued piece brings its own delay. If the queue has to be refilled, chunkDelayMs is
        // waited here, and the refilled piece is then sent at once, so the pause is not made
        // twice.
        const int delay = m_pieces.isEmpty() ? (more ? m_reply.chunkDelayMs : 0) : m_pieces.first().delayMs;
        scheduleNext(delay);
    }

    void finishReply()
    {
        if (m_reply.chunked)
            m_socket->write("0\r\n\r\n");
        // Both flags must be reset before processBuffer(): a busy connection takes no request, and
        // the next reply has to treat its first piece as a head.
        m_busy = false;
        m_headSent = false;
        if (!m_keepAlive) {
            m_socket->disconnectFromHost();
            return;
        }
        processBuffer();
    }

    FakeHttpServer *m_owner;
    QTcpSocket *m_socket;
    int m_serial;
    QByteArray m_buffer;
    // True from the moment a request is answered until finishReply(); a silent or hanging reply
    // leaves it set for good.
    bool m_busy = false;
    bool m_keepAlive = true;
    bool m_headSent = false;
    bool m_waitingForDrain = false;
    bool m_firstBodyPiece = true;
    FakeHttpServer::Reply m_reply;
    QList<Piece> m_pieces;
    qint64 m_bodyBytesSent = 0;
    // Copies of the body still to be queued; not counted down when repeat is 0, which means
    // endless.
    int m_repeatsLeft = 0;
    qint64 m_sourcePiece = 0;
};

// --- the listening socket ---------------------------------------------------

class FakeHttpServerEngine : public QTcpServer
{
public:
    FakeHttpServerEngine(FakeHttpServer *owner, bool tls) : m_owner(owner), m_tls(tls) {}

protected:
    // Runs in the engine's thread. The socket is a child of the engine, so deleting the engine
    // also ends every open connection.
    void incomingConnection(qintptr descriptor) override
    {
        int serial;
        {
            QMutexLocker lock(&m_owner->m_mutex);
            // Serials start at 1 and mark which requests shared a connection. A connection counts
            // even if its socket setup or TLS handshake fails afterwards.
            serial = ++m_owner->m_connections;
        }
        if (m_tls) {
            auto *socket = new QSslSocket(this);
            if (!socket->setSocketDescriptor(descriptor)) {
                delete socket;
                return;
            }
            TlsMaterial &m = tlsMaterial();
            socket->setLocalCertificate(m.certificate);
            socket->setPrivateKey(m.key);
            // Clients are not asked for a certificate of their own.
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            // Created before the handshake starts, so its signal handlers are in place when the
            // first decrypted bytes arrive.
            new FakeHttpConnection(m_owner, socket, serial);
            socket->startServerEncryption();
        } else {
            auto *socket = new QTcpSocket(this);
            if (!socket->setSocketDescriptor(descriptor)) {
                delete socket;
                return;
            }
            new FakeHttpConnection(m_owner, socket, serial);
        }
    }

private:
    FakeHttpServer *m_owner;
    bool m_tls;
};

// --- FakeHttpServer ---------------------------------------------------------

FakeHttpServer::FakeHttpServer(QObject *parent) : QObject(parent) {}

FakeHttpServer::~FakeHttpServer()
{
    close();
}

// Read by the next start(). close() looks at m_thread instead, so changing this while listening
// does not upset the shutdown.
void FakeHttpServer::setOwnThread(bool on)
{
    m_ownThread = on;
}

bool FakeHttpServer::listen()
{
    return start(false);
}

bool FakeHttpServer::listenTls()
{
    QString error;
    if (!ensureCertificate(&error)) {
        qWarning("FakeHttpServer: %s", qPrintable(error));
        return false;
    }
    return start(true);
}

// Closes any earlier listener first, so listening again gives a new port. Routes and logged
// requests are kept.
bool FakeHttpServer::start(bool tls)
{
    close();
    m_tls = tls;
    // Created without a parent, because Qt refuses to move an object with a parent to another
    // thread.
    m_engine = new FakeHttpServerEngine(this, tls);
    bool ok = false;
    if (m_ownThread) {
        m_thread = new QThread;
        m_thread->setObjectName("FakeHttpServer");
        m_engine->moveToThread(m_thread);
        m_thread->start();
        // The listening socket has to be opened in the thread that serves it. The blocking call
        // makes it valid to write to the local ok and gives the result before start() goes on.
        QMetaObject::invokeMethod(m_engine, [this, &ok] {
            ok = m_engine->listen(QHostAddress::LocalHost, 0);
        }, Qt::BlockingQueuedConnection);
    } else {
        m_engine->setParent(this);
        ok = m_engine->listen(QHostAddress::LocalHost, 0);
    }
    m_port = ok ? m_engine->serverPort() : 0;
    if (!ok)
        close();
    return ok;
}

// Does nothing when not listening. With an own thread it must not be called from that thread, a
// route handler for instance, because the blocking call would wait for itself.
void FakeHttpServer::close()
{
    if (!m_engine)
        return;
    if (m_thread) {
        FakeHttpServerEngine *engine = m_engine;
        // Sockets and timers must be destroyed in the thread they live in, so the engine is
        // deleted there before the event loop is told to quit.
        QMetaObject::invokeMethod(engine, [engine] { delete engine; }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    } else {
        delete m_engine;
    }
    m_engine = nullptr;
    m_port = 0;
}

// Has no slash at the end. The port is 0 unless the server is listening, so addresses have to be
// built after listen() or listenTls().
QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? "https" : "http").arg(m_port);
}

QUrl FakeHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(baseUrl() + pathAndQuery);
}

void FakeHttpServer::route(const QByteArray &method, const QByteArray &pathAndQuery, const Reply &reply)
{
    route(method, pathAndQuery, Handler([reply](const Request &) { return reply; }));
}

// A path without "?" accepts any query. "/a?x=1" needs exactly that query text, and "/a?" matches
// requests with an empty query.
void FakeHttpServer::route(const QByteArray &method, const QByteArray &pathAndQuery, Handler handler)
{
    RouteEntry entry;
    entry.method = method;
    const int q = pathAndQuery.indexOf('?');
    entry.path = q < 0 ? pathAndQuery : pathAndQuery.left(q);
    entry.anyQuery = q < 0;
    entry.query = q < 0 ? QByteArray() : pathAndQuery.mid(q + 1);
    entry.handler = std::move(handler);
    QMutexLocker lock(&m_mutex);
    m_routes.append(entry);
}

void FakeHttpServer::redirect(const QByteArray &path, const QByteArray &location, int status)
{
    route("*", path, Reply::redirectTo(location, status));
}

// Matches any method; the request is still logged, but the connection is left without an answer.
void FakeHttpServer::silent(const QByteArray &path)
{
    Reply r;
    r.silent = true;
    route("*", path, r);
}

void FakeHttpServer::pictureRoutes(qint64 hugeBytes)
{
    route("GET", "/picture.png", Reply::png());
    route("GET", "/missing.png", Reply::text(404, "not found"));
    route("GET", "/not-a-picture.png", Reply::text(200, "<html>no picture here</html>", "image/png"));
    route("GET", "/huge.png", Reply::oversized(hugeBytes, true));
    route("GET", "/huge-unannounced.png", Reply::oversized(hugeBytes, false));
    silent("/hang.png");
}

FakeHttpServer::Reply FakeHttpServer::Reply::imageSearch(const QList<ImageSearchResult> &results,
                                                         const QString &base)
{
    auto address = [&base](const QString &path) { return path.startsWith('/') ? base + path : path; };
    QJsonArray list;
    for (const ImageSearchResult &r : results) {
        list.append(QJsonObject{{QStringLiteral("GsearchResultClass"), QStringLiteral("GimageSearch")},
                                {QStringLiteral("tbUrl"), address(r.thumbnail)},
                                {QStringLiteral("unescapedUrl"), address(r.picture)},
                                {QStringLiteral("url"), address(r.picture)},
                                {QStringLiteral("contentNoFormatting"), r.caption},
                                {QStringLiteral("width"), QStringLiteral("16")},
                                {QStringLiteral("height"), QStringLiteral("16")}});
    }
    const QJsonObject reply{{QStringLiteral("responseData"), QJsonObject{{QStringLiteral("results"), list}}},
                            {QStringLiteral("responseStatus"), 200}};
    return text(200, QJsonDocument(reply).toJson(QJsonDocument::Compact), "application/json");
}

// The server's address is written into the reply now, so the server must already be listening, and
// the route has to be set again after a restart on another port.
void FakeHttpServer::imageSearchRoute(const QList<ImageSearchResult> &results)
{
    route("GET", imageSearchPath(), Reply::imageSearch(results, baseUrl()));
}

void FakeHttpServer::clearRoutes()
{
    QMutexLocker lock(&m_mutex);
    m_routes.clear();
}

// Finds the handler under the lock but calls it after the lock is released, so a handler may
// itself add routes or read the log. It runs in the thread of the connection.
FakeHttpServer::Reply FakeHttpServer::replyFor(const Request &request)
{
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        // Searched from the newest entry back, so a later route overrides an earlier one for the
        // same path.
        for (int i = m_routes.size() - 1; i >= 0; --i) {
            const RouteEntry &r = m_routes.at(i);
            const bool pathMatches = r.path == request.path
                || (r.path.endsWith('*') && request.path.startsWith(r.path.left(r.path.size() - 1)));
            if ((r.method == "*" || r.method == request.method) && pathMatches
                && (r.anyQuery || r.query == request.query)) {
                handler = r.handler;
                break;
            }
        }
    }
    if (!handler)
        return Reply::text(404, "not found");
    return handler(request);
}

void FakeHttpServer::record(const Request &request)
{
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
    }
    // Emitted after the lock is released, so a directly connected slot can call requests() without
    // a deadlock. The reply has not been chosen yet at this point.
    emit requestReceived();
}

QList<FakeHttpServer::Request> FakeHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

FakeHttpServer::Request FakeHttpServer::lastRequest() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.isEmpty() ? Request() : m_requests.last();
}

int FakeHttpServer::requestCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.size();
}

// Compares the path without its query, so "/a?x=1" and "/a?x=2" both count for "/a".
int FakeHttpServer::requestCount(const QByteArray &path) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const Request &r : m_requests)
        n += r.path == path ? 1 : 0;
    return n;
}

void FakeHttpServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

// Counts accepted connections over the life of the object; clearRequests() does not reset it.
int FakeHttpServer::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

qint64 FakeHttpServer::bodyBytesSent() const
{
    QMutexLocker lock(&m_mutex);
    return m_bodyBytesSent;
}

// Counts the requests logged since the last clearRequests(), not just those arriving during the
// wait. If enough are there already it returns true at once.
bool FakeHttpServer::waitForRequests(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (requestCount() < count) {
        if (deadline.hasExpired())
            return false;
        // Without an own thread the server works in this very event loop, so just sleeping would
        // keep requests from arriving. The short sleep below avoids a busy loop while no events
        // are pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Makes the shared key and certificate on the first call; later calls return the stored outcome.
// The lock is held while openssl runs, so callers in other threads wait for the result.
bool FakeHttpServer::ensureCertificate(QString *error)
{
    TlsMaterial &m = tlsMaterial();
    QMutexLocker lock(&m.mutex);
    if (!m.tried) {
        m.tried = true;
        m.dir = std::make_unique<QTemporaryDir>();
        const QString keyFile = m.dir->filePath("key.pem");
        const QString certFile = m.dir->filePath("cert.pem");
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        // Clients compare the host of the URL with the alternative names, so these list the
        // loopback address that baseUrl() uses. CA:TRUE lets the self-signed certificate serve as
        // its own root in a client's list of authorities.
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256",
                                  "-days", "3", "-keyout", keyFile, "-out", certFile,
                                  "-subj", "/CN=127.0.0.1",
                                  "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                                  "-addext", "basicConstraints=critical,CA:TRUE"});
        // Also true when openssl cannot be started at all; errorString() then tells the reason.
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit
            || openssl.exitCode() != 0) {
            m.error = "openssl failed: " + QString::fromLocal8Bit(openssl.readAll()) + openssl.errorString();
        } else {
            QFile k(keyFile), c(certFile);
            if (k.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly)) {
                m.key = QSslKey(k.readAll(), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
                m.certificate = QSslCertificate(c.readAll(), QSsl::Pem);
                m.certificateFile = certFile;
            }
            // Covers files that could not be opened as well as content that Qt could not parse.
            if (m.key.isNull() || m.certificate.isNull())
                m.error = "openssl made no usable certificate";
        }
    }
    if (error)
        *error = m.error;
    return m.error.isEmpty();
}

// Does not make the certificate itself: the result is null until ensureCertificate() or
// listenTls() has succeeded.
QSslCertificate FakeHttpServer::certificate()
{
    QMutexLocker lock(&tlsMaterial().mutex);
    return tlsMaterial().certificate;
}

QSslKey FakeHttpServer::privateKey()
{
    QMutexLocker lock(&tlsMaterial().mutex);
    return tlsMaterial().key;
}

QString FakeHttpServer::certificateFile()
{
    QMutexLocker lock(&tlsMaterial().mutex);
    return tlsMaterial().certificateFile;
}

} // namespace TestSupport
