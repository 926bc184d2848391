#include "baseradioxmlrequest.h"

#include "baseradioapi.h"
#include "qhttpext.h"
#include "replyinflater.h"
#include "weblog.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrlQuery>

#include <cstring>

namespace BASS {

namespace {

int g_transferTimeout = 30000;

// A slice of reading: pieces of this size until this much time has gone,
// then the event loop runs before the next slice.
const int SlicePieceBytes = 16 * 1024;
const int SliceMs = 10;
// What the network reply holds for us at most; the rest waits in the socket.
const qint64 ReplyBufferBytes = 1024 * 1024;

} // namespace

int BaseRadioXmlRequest::transferTimeout()
{
    return g_transferTimeout;
}

void BaseRadioXmlRequest::setTransferTimeout(int ms)
{
    g_transferTimeout = ms;
}

BaseRadioXmlRequest::BaseRadioXmlRequest(BaseRadioAPI *client)
    : QObject(nullptr)
    , m_client(client)
    , m_parser(&m_reader)
{
}

BaseRadioXmlRequest::~BaseRadioXmlRequest()
{
    delete m_reply;
    m_reply = nullptr;
    delete m_http;
    m_http = nullptr;
    delete m_manager;
    m_manager = nullptr;
}

void BaseRadioXmlRequest::clear()
{
    m_requestType = 0;
    m_resultCode = 0;
    m_kind = 0;
    m_finished = false;
    m_stopped = false;
    m_running = false;
    m_envelopePending = false;
    m_rejected = false;
    m_headerSeen = false;
    m_errorMessage.clear();
    m_received.clear();
    m_receivedBytes = 0;
    m_heldBack.clear();
    m_heldScanned = 0;
    m_openEndTag = -1;
    m_reader.clear();
    m_parser.clear();
    m_undecoded.clear();
    m_started = false;
    m_readerLocked = false;
    m_records = 0;
    m_overLimit = false;
    m_failure.clear();
    m_inbox.clear();
    m_transportDone = false;
    m_transportError = false;
    m_sinceProgress = 0;
    if (m_timer)
        m_timer->stop();
}

bool BaseRadioXmlRequest::admitRecord()
{
    if (m_maxRecords > 0 && m_records >= m_maxRecords) {
        m_overLimit = true;
        return false;
    }
    return true;
}

void BaseRadioXmlRequest::prepare(int kind, bool clearFirst)
{
    if (clearFirst)
        clear();
    m_kind = kind;
}

namespace {

// The XML reader takes a NUL character for the end of its data and then
// misreads whatever follows, differently for each way the reply was cut.
// NUL is never part of XML: it reaches the reader as U+FFFD, as any other
// byte that is not text does. A zero-width no-break space (U+FEFF) that
// begins a piece is dropped by the reader as a byte order mark, one inside
// a piece is kept: it never reaches the reader.
QString readerText(const QString &text)
{
    const QChar byteOrderMark(QChar::ByteOrderMark);
    if (!text.contains(QChar(0)) && !text.contains(byteOrderMark))
        return text;
    QString out = text;
    out.replace(QChar(0), QChar(QChar::ReplacementCharacter));
    out.remove(byteOrderMark);
    return out;
}

} // namespace

void BaseRadioXmlRequest::setData(const QString &text)
{
    m_received.clear();
    m_receivedBytes = 0;
    keepReceived(text.toUtf8());
    m_reader.addData(readerText(text));
    m_readerLocked = true;
}

QString BaseRadioXmlRequest::errorString() const
{
    if (!m_failure.isEmpty())
        return m_failure;
    if (m_reply)
        return QT_EXT::QHttpExt::networkErrorText(m_reply->error());
    if (m_http)
        return m_http->errorString();
    qCWarning(lcDirectory) << "errorString: the request has no transport";
    return QString();
}

HttpWire *BaseRadioXmlRequest::http()
{
    if (!m_http)
        m_http = new HttpWire(nullptr);
    return m_http;
}

QNetworkAccessManager *BaseRadioXmlRequest::networkManager()
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(nullptr);
        connect(m_manager, &QNetworkAccessManager::finished, this, &BaseRadioXmlRequest::slot_replyFinished);
    }
    return m_manager;
}

void BaseRadioXmlRequest::setNetworkReply(QNetworkReply *reply)
{
    if (m_reply && m_reply != reply)
        m_reply->deleteLater();
    m_reply = reply;
    m_inflater.reset();
    if (!reply)
        return;
    // A reply read while it comes is read a slice at a time; what the
    // server sends meanwhile waits in the socket, not in memory.
    if (m_client && m_client->parseWhileReceiving())
        reply->setReadBufferSize(ReplyBufferBytes);
    startTimer();
}

void BaseRadioXmlRequest::connectTransport()
{
    if (m_reply) {
        connect(m_reply, &QNetworkReply::downloadProgress, this, &BaseRadioXmlRequest::slot_downloadProgress,
                Qt::UniqueConnection);
        connect(m_reply, &QNetworkReply::readyRead, this, &BaseRadioXmlRequest::slot_readyRead,
                Qt::UniqueConnection);
        connect(m_reply, &QNetworkReply::sslErrors, this, &BaseRadioXmlRequest::slot_sslErrors,
                Qt::UniqueConnection);
    }
    if (m_http) {
        connect(m_http, &HttpWire::requestStarted, this, &BaseRadioXmlRequest::slot_requestStarted,
                Qt::UniqueConnection);
        connect(m_http, &HttpWire::requestFinished, this, &BaseRadioXmlRequest::slot_readResponse,
                Qt::UniqueConnection);
        connect(m_http, &HttpWire::responseHeaderReceived, this, &BaseRadioXmlRequest::onResponseHeader,
                Qt::UniqueConnection);
        connect(m_http, &HttpWire::readyRead, this, &BaseRadioXmlRequest::slot_readData, Qt::UniqueConnection);
        connect(m_http, &HttpWire::dataReadProgress, this, &BaseRadioXmlRequest::slot_readProgress,
                Qt::UniqueConnection);
        connect(m_http, &HttpWire::sslErrors, this, &BaseRadioXmlRequest::slot_sslErrors, Qt::UniqueConnection);
    }
}

void BaseRadioXmlRequest::abortTransport()
{
    if (m_http)
        m_http->abort();
    if (m_reply)
        m_reply->abort();
}

namespace {

// The length of the UTF-8 sequence a byte begins (0: it begins none).
int sequenceLength(uchar lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

const char Replacement[] = "\xEF\xBF\xBD"; // U+FFFD

// A whole sequence: its bytes when it is a character, else U+FFFD; the
// zero-width no-break space (U+FEFF) is dropped.
void appendSequence(QByteArray &out, const char *sequence, int length)
{
    uint code = uchar(sequence[0]) & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (int i = 1; i < length; ++i)
        code = (code << 6) | (uchar(sequence[i]) & 0x3F);
    const uint least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        out.append(Replacement, 3);
    else if (code != 0xFEFF)
        out.append(sequence, length);
}

// The length of the text at the start of the bytes that reads as it is: valid
// UTF-8 without NUL or U+FEFF, up to a sequence cut off by the end of the
// bytes. -1 when the bytes hold something that is replaced or dropped.
int validTextLength(const QByteArray &bytes)
{
    const uchar *at = reinterpret_cast<const uchar *>(bytes.constData());
    const int size = bytes.size();
    int i = 0;
    while (i < size) {
        // Eight bytes of ASCII without NUL at a time.
        if (i + 8 <= size) {
            quint64 word;
            memcpy(&word, at + i, sizeof word);
            const quint64 high = Q_UINT64_C(0x8080808080808080);
            const quint64 zeroByte = (word - Q_UINT64_C(0x0101010101010101)) & ~word & high;
            if ((word & high) == 0 && zeroByte == 0) {
                i += 8;
                continue;
            }
        }
        const uchar lead = at[i];
        if (lead >= 0x01 && lead < 0x80) {
            ++i;
            continue;
        }
        const int length = sequenceLength(lead);
        if (length == 0)
            return -1;
        if (i + length > size) {
            for (int k = i + 1; k < size; ++k) {
                if ((at[k] & 0xC0) != 0x80)
                    return -1;
            }
            return i;
        }
        uint code = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        for (int k = 1; k < length; ++k) {
            if ((at[i + k] & 0xC0) != 0x80)
                return -1;
            code = (code << 6) | (at[i + k] & 0x3F);
        }
        const uint least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFEFF)
            return -1;
        i += length;
    }
    return size;
}

// The last "</" of the text whose '/' lies in [from, to) (from at least 1):
// the index of its '<', or -1.
int lastEndTagOpening(const char *text, int from, int to)
{
    int end = to - 1; // a '<' before end, its '/' before to
    const int begin = from - 1;
    while (end > begin) {
        const void *found = memrchr(text + begin, '<', size_t(end - begin));
        if (!found)
            return -1;
        const int at = int(static_cast<const char *>(found) - text);
        if (text[at + 1] == '/')
            return at;
        end = at;
    }
    return -1;
}

} // namespace

// UTF-8 read byte by byte: a sequence a piece ends inside waits in
// m_undecoded for the next piece, and every byte that is not text becomes
// U+FFFD by the same rule, so a reply reads the same however it was cut.
// The XML reader takes a NUL character for the end of its data: NUL, never
// part of XML, becomes U+FFFD too. A piece of plain ASCII is kept as it is.
QByteArray BaseRadioXmlRequest::decodePiece(const QByteArray &bytes, bool last)
{
    if (m_undecoded.isEmpty()) {
        // Text that needs nothing replaced is kept as it is; only a sequence
        // the piece ends inside waits for the next one.
        const int whole = validTextLength(bytes);
        if (whole == bytes.size() || (whole >= 0 && !last)) {
            if (whole > 0)
                m_started = true;
            if (whole == bytes.size())
                return bytes;
            m_undecoded = bytes.mid(whole);
            return bytes.left(whole);
        }
    }
    QByteArray out;
    out.reserve(bytes.size() + 4);
    char sequence[4];
    int held = m_undecoded.size();
    memcpy(sequence, m_undecoded.constData(), size_t(held));
    for (const char c : bytes) {
        const uchar b = uchar(c);
        if (held > 0) {
            if ((b & 0xC0) == 0x80) {
                sequence[held++] = char(b);
                if (held == sequenceLength(uchar(sequence[0]))) {
                    appendSequence(out, sequence, held);
                    held = 0;
                }
                continue;
            }
            out.append(Replacement, 3);
            held = 0;
        }
        if (b == 0)
            out.append(Replacement, 3);
        else if (b < 0x80)
            out.append(char(b));
        else if (sequenceLength(b) > 0)
            sequence[held++] = char(b);
        else
            out.append(Replacement, 3);
    }
    if (last && held > 0) {
        out.append(Replacement, 3);
        held = 0;
    }
    m_undecoded = QByteArray(sequence, held);
    if (!out.isEmpty())
        m_started = true;
    return out;
}

void BaseRadioXmlRequest::keepReceived(const QByteArray &text)
{
    const bool whole = m_receivedBytes == m_received.size();
    m_receivedBytes += text.size();
    const int room = KeptReplyBytes - m_received.size();
    if (!whole || room <= 0)
        return;
    if (text.size() <= room) {
        m_received += text;
        return;
    }
    // Cut before a character, never inside one.
    int cut = room;
    while (cut > 0 && (uchar(text.at(cut)) & 0xC0) == 0x80)
        --cut;
    m_received.append(text.constData(), cut);
}

void BaseRadioXmlRequest::appendData(const QByteArray &bytes)
{
    if (!m_client || bytes.isEmpty() || m_id == 0 && m_finished)
        return;
    if (m_receivedBytes + qint64(bytes.size()) > MaxReplyBytes) {
        fail(tr("The reply of the server is too large: more than %1 MB.").arg(MaxReplyBytes / (1024 * 1024)));
        return;
    }
    const QByteArray text = decodePiece(bytes, false);
    if (text.isEmpty())
        return;
    keepReceived(text);
    if (m_heldBack.isEmpty() && m_openEndTag < 0)
        m_heldBack = text;
    else
        m_heldBack += text;
    // Only what came since the last search is searched for the end of a
    // closing tag ("</name>" or "/>"): the held-back text is never read twice.
    // The search runs from the end: the last such '>' is the cut.
    int cut = 0;
    const char *held = m_heldBack.constData();
    const int from = qMax(1, m_heldScanned);
    const int size = m_heldBack.size();
    if (from < size) {
        const void *last = memrchr(held + from, '>', size_t(size - from));
        if (!last) {
            const int open = lastEndTagOpening(held, from, size);
            if (open >= 0)
                m_openEndTag = open;
        } else {
            int close = int(static_cast<const char *>(last) - held);
            const int carried = m_openEndTag;
            m_openEndTag = lastEndTagOpening(held, close + 1, size);
            while (close >= from && cut == 0) {
                // A '>' closes an end tag when "</" came since the '>' before.
                const void *before = close > from ? memrchr(held + from, '>', size_t(close - from)) : nullptr;
                const int since = before ? int(static_cast<const char *>(before) - held) + 1 : from;
                const bool endTag = lastEndTagOpening(held, since, close) >= 0 || (!before && carried >= 0);
                if (endTag || held[close - 1] == '/')
                    cut = close + 1;
                else
                    close = since - 1;
            }
        }
    }
    m_heldScanned = size;
    if (cut == 0)
        return;
    if (cut == m_heldBack.size()) {
        const QByteArray whole = m_heldBack;
        m_heldBack.clear();
        m_heldScanned = 0;
        feed(whole);
    } else {
        const QByteArray part = m_heldBack.left(cut);
        m_heldBack.remove(0, cut);
        m_heldScanned -= cut;
        if (m_openEndTag >= 0)
            m_openEndTag -= cut;
        feed(part);
    }
}

void BaseRadioXmlRequest::flushData()
{
    // A failed request has read all it will: the sequence a piece ended
    // inside is not the end of the reply.
    if (m_id == 0 && m_finished)
        return;
    if (!m_undecoded.isEmpty() && m_client) {
        const QByteArray rest = decodePiece(QByteArray(), true);
        keepReceived(rest);
        m_heldBack += rest;
    }
    if (m_heldBack.isEmpty() || !m_client)
        return;
    const QByteArray rest = m_heldBack;
    m_heldBack.clear();
    m_heldScanned = 0;
    m_openEndTag = -1;
    feed(rest);
}

void BaseRadioXmlRequest::feed(const QByteArray &text)
{
    if (text.isEmpty())
        return;
    if (!m_readerLocked) {
        // The bytes are UTF-8 whatever the reply declares.
        m_reader.addData(QString());
        m_readerLocked = true;
    }
    m_reader.addData(text);
    if (m_client->isErrorReply(this))
        m_client->emitErrorMessage(m_errorMessage, this);
    else
        m_client->parseReply(this);

    if (m_overLimit) {
        fail(tr("The reply of the server holds more than %1 stations; the first %1 are shown.").arg(m_maxRecords));
        return;
    }
    const QXmlStreamReader::Error error = m_reader.error();
    if (error == QXmlStreamReader::NoError || error == QXmlStreamReader::PrematureEndOfDocumentError)
        return;
    // Not well-formed: the request ends here, reported once as failed.
    fail(tr("The data returned from the server was not in the correct format.") + QLatin1String("<br><b>")
         + m_reader.errorString().toHtmlEscaped() + QLatin1String("</b>"));
}

void BaseRadioXmlRequest::fail(const QString &message)
{
    if (!m_client || (m_id == 0 && m_finished))
        return;
    const int id = m_id;
    m_running = false;
    m_stopped = false;
    m_resultCode = 2;
    m_errorMessage = message;
    m_failure = message;
    m_inbox.clear();
    if (m_timer)
        m_timer->stop();
    BaseRadioAPI *client = m_client;
    if (id != 0)
        client->notifyRequestFinished(id, true);
    m_id = 0;
    m_finished = true;
    // Not from inside the transport's own signal: the transport ends once
    // the event loop runs again.
    QMetaObject::invokeMethod(this, &BaseRadioXmlRequest::abortTransport, Qt::QueuedConnection);
    client->emitErrorMessage(message, this);
}

void BaseRadioXmlRequest::finishTransport(bool error)
{
    if (m_id == 0 || !m_client)
        return; // stopped, or already reported
    if (m_timer)
        m_timer->stop();
    if (!error)
        flushData();
    if (m_id == 0)
        return; // the rest of the reply was not well-formed: reported
    m_running = false;
    const int id = m_id;
    m_finished = true;
    m_client->notifyRequestFinished(id, error);
}

// The time-out runs from the start of the transfer and restarts with every
// ProgressBytes that come in.
void BaseRadioXmlRequest::startTimer()
{
    if (g_transferTimeout <= 0)
        return;
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &BaseRadioXmlRequest::onTimeout);
    }
    m_timer->start(g_transferTimeout);
}

void BaseRadioXmlRequest::onTimeout()
{
    if (m_id == 0 || m_finished)
        return;
    qCDebug(lcDirectory) << "BaseRadioAPI: request timed out" << m_url;
    fail(QT_EXT::QHttpExt::networkErrorText(QNetworkReply::TimeoutError));
}

void BaseRadioXmlRequest::readSlices()
{
    m_sliceQueued = false;
    QElapsedTimer clock;
    clock.start();
    while (m_id != 0 && m_client) {
        QByteArray piece;
        if (m_reply && m_client->parseWhileReceiving())
            piece = nextReplyPiece();
        else if (!m_inbox.isEmpty()) {
            piece = m_inbox.left(SlicePieceBytes);
            m_inbox.remove(0, piece.size());
        }
        if (piece.isEmpty())
            break;
        appendData(piece);
        if (clock.elapsed() >= SliceMs) {
            const bool more = !m_inbox.isEmpty() || (m_reply && m_reply->bytesAvailable() > 0)
                || (m_inflater && m_inflater->hasPending());
            if (more && m_id != 0) {
                m_sliceQueued = true;
                QTimer::singleShot(0, this, &BaseRadioXmlRequest::readSlices);
                return;
            }
        }
    }
    if (m_transportDone && m_id != 0)
        finishTransport(m_transportError);
}

void BaseRadioXmlRequest::takeEncoding()
{
    if (m_reply && !m_inflater)
        m_inflater = ReplyInflater::forEncoding(m_reply->rawHeader("Content-Encoding"));
}

QByteArray BaseRadioXmlRequest::nextReplyPiece()
{
    if (!m_inflater)
        return m_reply->read(SlicePieceBytes);
    // One slice of inflated text at a time: appendData counts it against
    // the limit before anything more is inflated.
    QByteArray piece = m_inflater->take(SlicePieceBytes);
    while (piece.isEmpty() && !m_inflater->failed() && m_reply->bytesAvailable() > 0) {
        m_inflater->feed(m_reply->read(SlicePieceBytes));
        piece = m_inflater->take(SlicePieceBytes);
    }
    if (m_inflater->failed())
        fail(tr("The data returned from the server was not in the correct format."));
    return piece;
}

bool BaseRadioXmlRequest::readWholeReply(QByteArray &body)
{
    takeEncoding();
    if (!m_inflater) {
        body = m_reply->readAll();
        return true;
    }
    m_inflater->feed(m_reply->readAll());
    body.clear();
    for (;;) {
        const QByteArray piece = m_inflater->take(SlicePieceBytes);
        if (piece.isEmpty())
            break;
        if (body.size() + piece.size() > MaxReplyBytes) {
            fail(tr("The reply of the server is too large: more than %1 MB.").arg(MaxReplyBytes / (1024 * 1024)));
            return false;
        }
        body += piece;
    }
    if (m_inflater->failed()) {
        fail(tr("The data returned from the server was not in the correct format."));
        return false;
    }
    return true;
}

bool BaseRadioXmlRequest::refusesReply(int status, const QByteArray &reason, const QByteArray &contentType)
{
    if (status != 0 && (status < 200 || status > 299)) {
        // Redirects are not followed here, and neither their bodies nor
        // error pages are read as data.
        fail(tr("Error returned") + QLatin1String("<br>") + tr("Reason") + QLatin1String(": <b>")
             + tr(reason.constData()).toHtmlEscaped() + QLatin1String("</b> (") + QString::number(status)
             + QLatin1Char(')'));
        return true;
    }
    if (contentType.trimmed().toLower().startsWith("text/html")) {
        fail(tr("The data returned from the server was not in the correct format.") + QLatin1String("<br><b>")
             + tr("The server sent a web page.") + QLatin1String("</b>"));
        return true;
    }
    return false;
}

// Network-manager road.

void BaseRadioXmlRequest::slot_readyRead()
{
    if (!m_reply || !m_client || !m_client->parseWhileReceiving() || m_id == 0)
        return;
    if (!m_headerSeen) {
        m_headerSeen = true;
        if (refusesReply(m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                         m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                         m_reply->rawHeader("Content-Type")))
            return;
        takeEncoding();
    }
    if (!m_sliceQueued)
        readSlices();
}

void BaseRadioXmlRequest::slot_replyFinished(QNetworkReply *reply)
{
    if (reply != m_reply)
        return;
    m_running = false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool statusOk = status == 0 || (status >= 200 && status <= 299);
    const bool error = reply->error() != QNetworkReply::NoError || !statusOk;
    qCDebug(lcDirectory) << "BaseRadioAPI::replyFinished id,error " << m_id << error;
    if (m_id == 0) {
        qCDebug(lcDirectory) << "BaseRadioAPI::replyFinished canceled";
        return;
    }
    if (m_client && status != 0 && !statusOk
        && refusesReply(status, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                        QByteArray()))
        return;
    if (!error && m_client) {
        if (m_client->parseWhileReceiving()) {
            if (!m_headerSeen) {
                slot_readyRead();
                if (m_id == 0)
                    return;
            }
            // What the reply still holds is read first, a slice at a time.
            m_transportDone = true;
            m_transportError = false;
            if (!m_sliceQueued)
                readSlices();
            return;
        }
        QByteArray body;
        if (!readWholeReply(body))
            return;
        setData(QString::fromUtf8(body));
        m_client->parseReply(this);
    }
    finishTransport(error);
}

void BaseRadioXmlRequest::slot_downloadProgress(qint64 received, qint64 total)
{
    qCDebug(lcDirectory) << "BaseRadioAPI::downloadProgress: " << received << total;
    if (m_id == 0)
        return; // stopped or failed: nothing more is reported
    if (m_timer && m_timer->isActive() && received - m_sinceProgress >= ProgressBytes) {
        startTimer();
        m_sinceProgress = received;
    }
    if (received > MaxReplyBytes && m_id != 0) {
        fail(tr("The reply of the server is too large: more than %1 MB.").arg(MaxReplyBytes / (1024 * 1024)));
        return;
    }
    if (total <= 0 || !m_client)
        return;
    m_client->emitNetworkProgress(received, total, int(received * 100 / total));
}

void BaseRadioXmlRequest::slot_sslErrors(const QList<QSslError> &errors)
{
    for (const QSslError &e : errors)
        qCDebug(lcDirectory) << "BaseRadioAPI::slot_sslErrors " << e.errorString();
    // Not ignored: the transfer fails and reports its error.
}

// HTTP road.

void BaseRadioXmlRequest::slot_requestStarted(int httpId)
{
    if (httpId != m_httpId || m_id == 0 || !m_client)
        return;
    m_running = true;
    m_stopped = false;
    m_client->notifyRequestStarted(m_id);
}

void BaseRadioXmlRequest::onResponseHeader(const HttpWire::Response &header)
{
    if (m_id == 0 || !m_client || m_headerSeen)
        return;
    m_headerSeen = true;
    if (refusesReply(header.status, header.reason, header.header("Content-Type")))
        m_rejected = true;
}

void BaseRadioXmlRequest::slot_readData(const HttpWire::Response &)
{
    if (!m_http || m_id == 0 || m_rejected)
        return;
    m_inbox += m_http->readAll();
    if (m_inbox.size() > MaxReplyBytes) {
        fail(tr("The reply of the server is too large: more than %1 MB.").arg(MaxReplyBytes / (1024 * 1024)));
        return;
    }
    if (!m_sliceQueued)
        readSlices();
}

void BaseRadioXmlRequest::slot_readProgress(qint64 done, qint64 total)
{
    qCDebug(lcDirectory) << "BaseRadioAPI::readProgress: " << done << total;
    if (total <= 0 || !m_client)
        return;
    m_client->emitHttpProgress(int(done), int(total), int(done * 100 / total));
}

void BaseRadioXmlRequest::slot_readResponse(int httpId, bool error)
{
    qCDebug(lcDirectory) << "BaseRadioAPI::readResponse id,error " << httpId << error;
    if (httpId != m_httpId || m_id == 0)
        return;
    qCDebug(lcDirectory) << "BaseRadioAPI::readResponse not canceled";
    m_transportDone = true;
    m_transportError = error || m_rejected;
    if (m_transportError)
        finishTransport(true);
    else if (!m_sliceQueued)
        readSlices();
}

} // namespace BASS
