/*
 * Runs HTTP/1.1 requests one at a time, each on a new TCP or TLS socket, and parses the reply as
 * its bytes arrive. send() queues a request and startNext() opens the socket; onReadyRead() then
 * collects bytes in m_in, and parseIncoming() moves m_stage from the status line through headers
 * and body to Done. Success, errors, timeouts and abort() all end in finish(), which reports the
 * result and schedules the next request. Slots may delete the object or abort the request, so the
 * code checks a QPointer and the current id after emitting before it goes on.
 */
#include "httpwire.h"

#include "weblog.h"

#include <QAtomicInt>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace BASS {

namespace {

const int kMaxHeaderBytes = 64 * 1024;

QAtomicInt g_nextWireId(0);

// fetchAndAddOrdered() returns the old value, so the first id is 0 + 1 = 1. The counter is shared
// by all HttpWire objects, and 0 is left for send() to report a refused request.
int nextWireId()
{
    int id = g_nextWireId.fetchAndAddOrdered(1) + 1;
    if (id <= 0) { // wrapped round
        g_nextWireId.storeRelease(1);
        id = 1;
    }
    return id;
}

bool hasHeaderIn(const HttpWire::HeaderList &headers, const QByteArray &name)
{
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// One line ending in LF (a CR before it is dropped); false when incomplete.
bool takeLine(QByteArray &buffer, QByteArray &line)
{
    // An incomplete line stays in the buffer untouched, so the caller can try again once more
    // bytes are in.
    const int end = buffer.indexOf('\n');
    if (end < 0)
        return false;
    line = buffer.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    buffer.remove(0, end + 1);
    return true;
}

} // namespace

// Returns the first field of that name. A missing field and an empty one look the same here;
// hasHeader() tells them apart.
QByteArray HttpWire::Response::header(const QByteArray &name) const
{
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    return QByteArray();
}

bool HttpWire::Response::hasHeader(const QByteArray &name) const
{
    return hasHeaderIn(headers, name);
}

HttpWire::HttpWire(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    // Needed for passing Response through queued signal connections.
    qRegisterMetaType<BASS::HttpWire::Response>();
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &HttpWire::onTimeout);
}

HttpWire::~HttpWire()
{
    // Goes straight to dropSocket() instead of finish(), so destruction emits no requestFinished.
    m_queue.clear();
    dropSocket();
}

quint16 HttpWire::effectivePort(const Request &request)
{
    if (request.port != 0)
        return request.port;
    return request.secure ? 443 : 80;
}

// Percent-encodes bytes that may not stand in a request target: a space (0x20) becomes "%20", the
// UTF-8 bytes C3 A9 become "%C3%A9". A "%" is left alone, so a target that is already encoded is
// not encoded twice.
QByteArray HttpWire::safeTarget(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        // A plain char may be signed; bytes from 0x80 up would then be negative and give a wrong
        // index into hex.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`'
            || c == '{' || c == '|' || c == '}' || c == '#') {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Host, Authorization, Content-Length and Connection are filled in only where the request does not
// bring its own field. The target is written as it stands, or as "/" when empty.
QByteArray HttpWire::requestBytes(const Request &request)
{
    QByteArray out;
    out += request.method + ' ' + (request.target.isEmpty() ? QByteArray("/") : request.target)
        + " HTTP/1.1\r\n";
    if (!hasHeaderIn(request.headers, "Host")) {
        QByteArray host = request.host.toUtf8();
        // The port is named only if it differs from the scheme's default: a secure request to 8443
        // gets "host:8443", one to 443 just "host".
        if (request.port != 0 && request.port != (request.secure ? 443 : 80))
            host += ':' + QByteArray::number(request.port);
        out += "Host: " + host + "\r\n";
    }
    for (const auto &field : request.headers) {
        QByteArray value = field.second;
        // A line break in a value would end the header line early and start another one.
        value.replace('\r', ' ').replace('\n', ' ');
        out += field.first + ": " + value + "\r\n";
    }
    if (!request.user.isEmpty() && !hasHeaderIn(request.headers, "Authorization")) {
        const QByteArray credentials = (request.user + QLatin1Char(':') + request.password).toUtf8();
        out += "Authorization: Basic " + credentials.toBase64() + "\r\n";
    }
    if (!request.body.isEmpty() && !hasHeaderIn(request.headers, "Content-Length"))
        out += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    // Sockets are not reused, and a reply that gives no length can only end by the connection
    // closing.
    if (!hasHeaderIn(request.headers, "Connection"))
        out += "Connection: close\r\n";
    out += "\r\n";
    out += request.body;
    return out;
}

// Returns the id of the queued request, or 0 with m_errorString set and no signal when the host is
// empty.
int HttpWire::send(const Request &request)
{
    if (request.host.isEmpty()) {
        m_errorString = tr("No host given");
        return 0;
    }
    Pending pending;
    pending.id = nextWireId();
    pending.request = request;
    m_queue.enqueue(pending);
    // The zero timer lets the caller receive the id before requestStarted is emitted. Several
    // sends in a row may schedule several calls; the test at the top of startNext() makes the
    // extra ones do nothing. While a request is running, finish() schedules the next.
    if (!m_current)
        QTimer::singleShot(0, this, &HttpWire::startNext);
    return pending.id;
}

void HttpWire::startNext()
{
    if (m_current || m_queue.isEmpty())
        return;
    m_current.reset(new Pending(m_queue.dequeue()));
    m_in.clear();
    m_unread.clear();
    m_response = Response();
    m_stage = Stage::StatusLine;
    // -1 stands for an unknown body length, whereas m_total reports an unknown length as 0.
    m_expected = -1;
    m_received = 0;
    m_total = 0;
    m_chunkLeft = 0;
    // The reply to HEAD may announce a length, but no body follows.
    m_bodyless = m_current->request.method == "HEAD";
    m_errorString.clear();

    const Request &request = m_current->request;
    qCDebug(lcHttpWire) << "start" << m_current->id << request.method << request.host
                        << effectivePort(request) << request.target;
    QPointer<HttpWire> self(this);
    Q_EMIT requestStarted(m_current->id);
    if (!self || !m_current)
        return;

    QTcpSocket *socket = nullptr;
    if (request.secure) {
        if (!QSslSocket::supportsSsl()) {
            finish(true, tr("TLS is not available"));
            return;
        }
        auto *ssl = new QSslSocket(this);
        QSslConfiguration config = ssl->sslConfiguration();
        // setCaCertificates() replaces the whole list, so the system certificates are put in along
        // with the extra ones.
        QList<QSslCertificate> cas = QSslConfiguration::systemCaCertificates();
        cas += m_extraCas;
        config.setCaCertificates(cas);
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        ssl->setSslConfiguration(config);
        // Waits for encrypted, not connected: the request may be written only after the handshake.
        connect(ssl, &QSslSocket::encrypted, this, &HttpWire::onConnected);
        connect(ssl, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this,
                [this](const QList<QSslError> &errors) {
                    for (const QSslError &e : errors)
                        qCDebug(lcHttpWire) << "ssl error" << e.errorString();
                    Q_EMIT sslErrors(errors); // not ignored: the handshake fails
                });
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, this, &HttpWire::onConnected);
    }
    // The socket slots return at once while m_socket is null, so it is set before connecting
    // begins.
    m_socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, &HttpWire::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &HttpWire::onDisconnected);
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QAbstractSocket::errorOccurred), this,
            &HttpWire::onSocketError);
    // Started before the connection, so that host lookup and handshake are covered by the timeout
    // too.
    restartTimer();
    if (request.secure)
        static_cast<QSslSocket *>(socket)->connectToHostEncrypted(request.host, effectivePort(request));
    else
        socket->connectToHost(request.host, effectivePort(request));
}

void HttpWire::onConnected()
{
    if (!m_current || !m_socket)
        return;
    restartTimer();
    m_socket->write(requestBytes(m_current->request));
}

void HttpWire::onReadyRead()
{
    if (!m_current || !m_socket)
        return;
    restartTimer();
    m_in += m_socket->readAll();
    parseIncoming();
}

// Takes complete lines from m_in. True means carry on, either because the header block has ended
// or because more bytes are needed; false means the request is over or no longer current, and the
// caller must return without touching it.
bool HttpWire::parseHeaderBlock()
{
    QByteArray line;
    while (takeLine(m_in, line)) {
        if (m_stage == Stage::StatusLine) {
            if (line.isEmpty())
                continue; // stray blank line between responses
            if (!line.startsWith("HTTP/")) {
                finish(true, tr("The server sent no HTTP response"));
                return false;
            }
            // "HTTP/1.1 404 Not Found" gives version "HTTP/1.1" and status 404. value() yields an
            // empty array for a missing part, which then fails the number check.
            const QList<QByteArray> parts = line.split(' ');
            m_response = Response();
            m_response.version = parts.value(0);
            bool ok = false;
            m_response.status = parts.value(1).toInt(&ok);
            if (!ok || m_response.status < 100 || m_response.status > 999) {
                finish(true, tr("The server sent a malformed status line"));
                return false;
            }
            // In the example the spaces are at 8 and 12, so the reason starts at 13. With no
            // second space the reason stays empty.
            const int reasonAt = line.indexOf(' ', line.indexOf(' ') + 1);
            m_response.reason = reasonAt > 0 ? line.mid(reasonAt + 1) : QByteArray();
            m_stage = Stage::Headers;
            continue;
        }
        if (!line.isEmpty()) {
            const int colon = line.indexOf(':');
            if (colon > 0)
                m_response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            continue;
        }
        // End of the header block.
        if (m_response.status >= 100 && m_response.status < 200) {
            m_stage = Stage::StatusLine; // an interim answer; the real one follows
            continue;
        }
        m_response.valid = true;
        const QByteArray encoding = m_response.header("Transfer-Encoding").toLower();
        const QByteArray length = m_response.header("Content-Length");
        // The order matters: replies without a body are settled before their length fields are
        // looked at, and chunked encoding takes precedence over Content-Length.
        if (m_bodyless || m_response.status == 204 || m_response.status == 304) {
            m_expected = 0;
            m_stage = Stage::Done;
        } else if (encoding.contains("chunked")) {
            m_stage = Stage::ChunkSize;
        } else if (!length.isEmpty()) {
            bool ok = false;
            m_expected = length.toLongLong(&ok);
            if (!ok || m_expected < 0) {
                finish(true, tr("The server sent a malformed Content-Length"));
                return false;
            }
            if (m_expected > m_maxBody) {
                finish(true, tr("The reply is too large"));
                return false;
            }
            // m_expected is counted down as the body comes in; m_total keeps the full length for
            // the progress signal.
            m_total = m_expected;
            m_stage = m_expected == 0 ? Stage::Done : Stage::Body;
        } else {
            m_expected = -1;
            m_stage = Stage::Body;
        }
        QPointer<HttpWire> self(this);
        const int id = m_current->id;
        Q_EMIT responseHeaderReceived(m_response);
        if (!self || !m_current || m_current->id != id)
            return false;
        return true;
    }
    if (m_in.size() > kMaxHeaderBytes) {
        finish(true, tr("The reply header is too large"));
        return false;
    }
    // Also reached when the block is still incomplete; parseIncoming() notices that neither stage
    // nor buffer has changed.
    return true;
}

void HttpWire::appendBody(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    // Counts the bytes of the whole body. readAll() empties m_unread but leaves this count, on
    // which the size limit and the progress rest.
    m_received += bytes.size();
    m_unread += bytes;
}

// Carries the reply as far as the bytes in m_in allow. Returns true only while the request is
// still running and waits for more; after false the caller must not go on with it.
bool HttpWire::parseIncoming()
{
    const int id = m_current ? m_current->id : 0;
    QPointer<HttpWire> self(this);
    const qint64 before = m_received;
    while (m_current && m_current->id == id) {
        if (m_stage == Stage::StatusLine || m_stage == Stage::Headers) {
            const Stage was = m_stage;
            const int size = m_in.size();
            if (!parseHeaderBlock())
                return false;
            // Without this test the loop would spin on an incomplete header line.
            if (m_stage == was && m_in.size() == size)
                break; // need more bytes
            continue;
        }
        if (m_stage == Stage::Body) {
            QByteArray piece;
            if (m_expected < 0) {
                piece = m_in;
                m_in.clear();
            } else {
                // With 10 bytes expected and 4 at hand, 4 are taken and 6 remain expected. Bytes
                // beyond the stated length stay in m_in.
                piece = m_in.left(int(qMin<qint64>(m_expected, m_in.size())));
                m_in.remove(0, piece.size());
                m_expected -= piece.size();
            }
            appendBody(piece);
            if (m_received > m_maxBody) {
                finish(true, tr("The reply is too large"));
                return false;
            }
            // A body of unknown length keeps m_expected at -1 and so never reaches Done here;
            // onDisconnected() completes it.
            if (m_expected == 0)
                m_stage = Stage::Done;
            else
                break;
            continue;
        }
        if (m_stage == Stage::ChunkSize) {
            QByteArray line;
            if (!takeLine(m_in, line)) {
                if (m_in.size() > 1024) {
                    finish(true, tr("The server sent a malformed chunk"));
                    return false;
                }
                break;
            }
            // The size is hexadecimal and may be followed by an extension: "1A;x=y" is cut to
            // "1A", which is 26 bytes.
            const int semicolon = line.indexOf(';');
            if (semicolon >= 0)
                line.truncate(semicolon);
            bool ok = false;
            m_chunkLeft = line.trimmed().toLongLong(&ok, 16);
            if (!ok || m_chunkLeft < 0) {
                finish(true, tr("The server sent a malformed chunk"));
                return false;
            }
            m_stage = m_chunkLeft == 0 ? Stage::Trailer : Stage::ChunkData;
            continue;
        }
        if (m_stage == Stage::ChunkData) {
            const QByteArray piece = m_in.left(int(qMin<qint64>(m_chunkLeft, m_in.size())));
            m_in.remove(0, piece.size());
            m_chunkLeft -= piece.size();
            appendBody(piece);
            if (m_received > m_maxBody) {
                finish(true, tr("The reply is too large"));
                return false;
            }
            if (m_chunkLeft > 0)
                break;
            m_stage = Stage::ChunkEnd;
            continue;
        }
        if (m_stage == Stage::ChunkEnd) {
            QByteArray line;
            // Chunk data is followed by a line end of its own. Left in the buffer, it would be
            // read as an empty size line and rejected.
            if (!takeLine(m_in, line))
                break;
            m_stage = Stage::ChunkSize;
            continue;
        }
        if (m_stage == Stage::Trailer) {
            QByteArray line;
            if (!takeLine(m_in, line))
                break;
            // Trailer fields are read and discarded; the blank line after them completes the
            // reply.
            if (line.isEmpty())
                m_stage = Stage::Done;
            continue;
        }
        if (m_stage == Stage::Done)
            break;
    }
    if (!self || !m_current || m_current->id != id)
        return false;
    // Emitted once per call, however many chunks were parsed, and before finish(), so receivers
    // get the last data ahead of requestFinished.
    if (m_received != before) {
        Q_EMIT readyRead(m_response);
        if (!self || !m_current || m_current->id != id)
            return false;
        Q_EMIT dataReadProgress(m_received, m_total);
        if (!self || !m_current || m_current->id != id)
            return false;
    }
    if (m_stage == Stage::Done) {
        finish(false);
        return false;
    }
    return true;
}

void HttpWire::onDisconnected()
{
    if (!m_current)
        return;
    // Bytes may still be waiting in the socket when it closes; they are parsed before the reply is
    // judged complete or cut off.
    if (m_socket && m_socket->bytesAvailable() > 0)
        m_in += m_socket->readAll();
    if (!parseIncoming())
        return;
    if (m_stage == Stage::Body && m_expected < 0) {
        finish(false); // a body that ends with the connection
        return;
    }
    finish(true, m_stage == Stage::StatusLine && m_received == 0 && m_in.isEmpty()
                     ? tr("The server closed the connection without a reply")
                     : tr("The connection closed before the reply was complete"));
}

void HttpWire::onSocketError()
{
    if (!m_current || !m_socket)
        return;
    // The server closing the connection can be the regular end of a reply, so onDisconnected()
    // decides whether it is an error.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    finish(true, m_socket->errorString());
}

void HttpWire::onTimeout()
{
    if (m_current)
        finish(true, tr("The request timed out"));
}

// Called again on connection and on arriving data, so the timeout limits the silence between
// events, not the whole request. A value of 0 or less starts no timer.
void HttpWire::restartTimer()
{
    if (m_timeoutMs > 0)
        m_timer->start(m_timeoutMs);
}

void HttpWire::dropSocket()
{
    m_timer->stop();
    if (QTcpSocket *socket = m_socket.data()) {
        // The pointer is cleared and the signals are cut before abort(), which can emit
        // disconnected and would lead back into onDisconnected(). deleteLater() is used because
        // this may run inside one of the socket's own signals.
        m_socket.clear();
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void HttpWire::abort()
{
    // Emptied first so that finish() has no next request to start. Requests still waiting vanish
    // without a requestFinished signal.
    m_queue.clear();
    if (m_current)
        finish(true, tr("Request aborted"));
}

// The running request has already left the queue and gives false.
bool HttpWire::isQueued(int id) const
{
    for (const Pending &pending : m_queue) {
        if (pending.id == id)
            return true;
    }
    return false;
}

// Hands over the body bytes gathered since the last call. They must be fetched by the end of the
// requestFinished slot, as finish() then clears the rest.
QByteArray HttpWire::readAll()
{
    QByteArray out;
    out.swap(m_unread);
    return out;
}

void HttpWire::finish(bool error, const QString &errorText)
{
    // m_finishing stops a second entry, for example when a slot of requestFinished calls abort().
    if (!m_current || m_finishing)
        return;
    m_finishing = true;
    dropSocket();
    if (error)
        m_errorString = errorText.isEmpty() ? tr("Unknown error") : errorText;
    const int id = m_current->id;
    qCDebug(lcHttpWire) << "finished" << id << error << m_errorString;
    QPointer<HttpWire> self(this);
    // m_current is still set here, so a send() from the slot only queues its request; the code
    // below finds it and schedules it.
    Q_EMIT requestFinished(id, error);
    if (!self)
        return;
    m_finishing = false;
    m_current.reset();
    m_unread.clear();
    // done marks the queue running empty and carries the result of the last request only.
    if (m_queue.isEmpty()) {
        Q_EMIT done(error);
        return;
    }
    if (self)
        QTimer::singleShot(0, this, &HttpWire::startNext);
}

} // namespace BASS
