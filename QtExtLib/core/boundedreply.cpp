/*
 * Puts a reply with limits in front of the network's own: it bounds size, silence and total time,
 * inflates compressed bodies and holds pictures back until their claimed size is checked.
 * createRequest wraps a web request's reply in a BoundedReply, whose slots move the bytes through
 * pull and append into m_held, from where readData hands them out. Every ending passes through
 * complete, and m_done then stops later events from acting. A refusal goes through fail and drops
 * the held bytes, while a normal end calls release first.
 */
#include "boundedreply.h"

#include "outsidepictures.h"
#include "replyinflater.h"

#include <QBuffer>
#include <QImageReader>
#include <QLoggingCategory>
#include <QTimer>

// The category starts at the info level, so the notices below, logged as debug, appear only when
// its debug output is turned on.
Q_LOGGING_CATEGORY(lcRoad, "ondavia.http.bounds", QtInfoMsg)

namespace QT_EXT {

namespace {

ReplyRoadCounters &roadCounters()
{
    static ReplyRoadCounters counters;
    return counters;
}

// Enough of a body's start to tell a picture by its signature.
constexpr int SniffBytes = 64;

// The picture format a body starts with, when it is one whose pixels an
// engine decodes at the size its header claims (a vector picture draws at
// the size of its page, and an XML page must not pass for one).
QByteArray rasterFormat(const QByteArray &start)
{
    if (start.isEmpty())
        return QByteArray();
    QBuffer buffer;
    buffer.setData(start);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
    static const QList<QByteArray> raster = {"png", "jpeg", "jpg", "gif", "bmp", "ico", "cur", "webp",
                                             "tif", "tiff", "pbm", "pgm", "ppm", "tga", "wbmp"};
    return raster.contains(format) ? format : QByteArray();
}

} // namespace

// ---------------------------------------------------------------- bounds

ReplyBounds ReplyBounds::pages()
{
    ReplyBounds bounds;
    bounds.maxBodyBytes = 16 * 1024 * 1024;
    bounds.idleTimeoutMs = 30000;
    bounds.totalTimeoutMs = 60000;
    bounds.checkPictures = true;
    return bounds;
}

ReplyBounds ReplyBounds::logos()
{
    ReplyBounds bounds;
    bounds.maxBodyBytes = 4 * 1024 * 1024;
    bounds.idleTimeoutMs = 15000;
    bounds.totalTimeoutMs = 30000;
    bounds.checkPictures = true;
    return bounds;
}

ReplyBounds ReplyBounds::playlists()
{
    // Here the limit cuts instead of refusing: the first 1048576 bytes are handed on and the reply
    // ends without an error.
    ReplyBounds bounds;
    bounds.maxBodyBytes = 1024 * 1024;
    bounds.cutAtLimit = true;
    bounds.idleTimeoutMs = 15000;
    bounds.totalTimeoutMs = 30000;
    return bounds;
}

ReplyBounds ReplyBounds::files()
{
    // Zero switches a limit off. A long transfer may run on as long as data keeps coming, and only
    // 30 s of silence end it.
    ReplyBounds bounds;
    bounds.maxBodyBytes = 0;
    bounds.idleTimeoutMs = 30000;
    bounds.totalTimeoutMs = 0;
    return bounds;
}

// ---------------------------------------------------------------- reply

BoundedReply::BoundedReply(QNetworkReply *inner, const ReplyBounds &bounds, QObject *parent)
    : QNetworkReply(parent)
    , m_inner(inner)
    , m_bounds(bounds)
{
    setOperation(inner->operation());
    setRequest(inner->request());
    setUrl(inner->url());
    // A QNetworkReply is not opened by its base class, and read on a closed device fails.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // Owned here, but no child: the manager deletes every reply among its
    // children (at any depth) when it goes, and would delete this one twice.
    inner->setParent(nullptr);
    // What the network stack keeps between two reads of ours stays small:
    // the rest waits in the socket.
    inner->setReadBufferSize(4 * SliceBytes);

    connect(inner, &QNetworkReply::metaDataChanged, this, &BoundedReply::onMetaData);
    connect(inner, &QNetworkReply::readyRead, this, &BoundedReply::onReadyRead);
    connect(inner, &QNetworkReply::finished, this, &BoundedReply::onFinished);
    connect(inner, &QNetworkReply::encrypted, this, &QNetworkReply::encrypted);
    connect(inner, &QNetworkReply::sslErrors, this, &QNetworkReply::sslErrors);
    connect(inner, &QNetworkReply::uploadProgress, this, &QNetworkReply::uploadProgress);

    // Restarted by the headers and by each arrival of data, so it measures silence and not the
    // length of the transfer.
    if (m_bounds.idleTimeoutMs > 0) {
        m_idle = new QTimer(this);
        m_idle->setSingleShot(true);
        connect(m_idle, &QTimer::timeout, this, [this] {
            fail(tr("%1 sent nothing for %2 s: the reply was given up").arg(hostName()).arg(m_bounds.idleTimeoutMs / 1000.0),
                 TimeoutError);
        });
        m_idle->start(m_bounds.idleTimeoutMs);
    }
    // Never restarted. With the bounds of logos, a server that sends a little every 10 s stays
    // within the idle limit of 15 s and is ended here after 30 s.
    if (m_bounds.totalTimeoutMs > 0) {
        m_total = new QTimer(this);
        m_total->setSingleShot(true);
        connect(m_total, &QTimer::timeout, this, [this] {
            fail(tr("%1 did not finish its reply within %2 s: it was given up")
                     .arg(hostName())
                     .arg(m_bounds.totalTimeoutMs / 1000.0),
                 TimeoutError);
        });
        m_total->start(m_bounds.totalTimeoutMs);
    }
    // A request answered at once (a synchronous one, or one refused before
    // it went out) is taken as it stands.
    if (inner->isFinished()) {
        onMetaData();
        onFinished();
    }
}

BoundedReply::~BoundedReply()
{
    if (m_inner) {
        // Cut off first, so that nothing the inner reply emits while it is deleted reaches this
        // half-destroyed object.
        m_inner->disconnect(this);
        delete m_inner;
    }
}

QString BoundedReply::hostName() const
{
    const QString host = url().host();
    return host.isEmpty() ? url().toString() : host;
}

// Whole megabytes are named as such, everything else in kilobytes rounded up: 4194304 gives "4
// MB", 1572864 gives "1536 KB" and 1500 gives "2 KB".
QString BoundedReply::sizeText() const
{
    const qint64 bytes = m_bounds.maxBodyBytes;
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return tr("%1 MB").arg(bytes / (1024 * 1024));
    return tr("%1 KB").arg((bytes + 1023) / 1024);
}

// Runs when headers arrive and again at the end. Repeating it is harmless, since setting a header
// or attribute again replaces the earlier value. The address is taken over as well, because
// redirects may have changed it.
void BoundedReply::copyMetaData()
{
    if (!m_inner)
        return;
    const auto pairs = m_inner->rawHeaderPairs();
    for (const auto &pair : pairs) {
        const QByteArray name = pair.first.toLower();
        // Inflated here: what is handed on is the plain body, of a length
        // nobody announced.
        if (m_inflater && (name == "content-encoding" || name == "content-length"))
            continue;
        setRawHeader(pair.first, pair.second);
    }
    for (int a = 0; a < int(QNetworkRequest::User); ++a) {
        const auto attribute = QNetworkRequest::Attribute(a);
        const QVariant value = m_inner->attribute(attribute);
        if (value.isValid())
            setAttribute(attribute, value);
    }
    setUrl(m_inner->url());
}

void BoundedReply::onMetaData()
{
    if (m_done || !m_inner)
        return;
    if (m_idle)
        m_idle->start(m_bounds.idleTimeoutMs);
    // metaDataChanged can come more than once. The inflater is chosen only the first time, as a
    // new one would lose the state of a stream already begun. It must exist before copyMetaData,
    // which leaves out two headers because of it.
    if (!m_metaSeen) {
        m_metaSeen = true;
        m_inflater = ReplyInflater::forEncoding(m_inner->rawHeader("Content-Encoding"));
    }
    copyMetaData();
    // Refused before a byte is read when the server announces more than the
    // cap (a reply cut at its cap reads its head all the same).
    const QVariant announced = m_inner->header(QNetworkRequest::ContentLengthHeader);
    // With a cap of 4194304, an announced 5242880 is refused here. For a compressed reply the
    // announced length is that of the compressed bytes. A reply that announces nothing passes and
    // is counted in append instead.
    if (m_bounds.maxBodyBytes > 0 && !m_bounds.cutAtLimit && announced.isValid()
        && announced.toLongLong() > m_bounds.maxBodyBytes) {
        fail(tr("%1 sent a reply larger than %2: it was not read").arg(hostName(), sizeText()),
             UnknownContentError);
        return;
    }
    emit metaDataChanged();
}

void BoundedReply::onReadyRead()
{
    if (m_done)
        return;
    if (m_idle)
        m_idle->start(m_bounds.idleTimeoutMs);
    // The headers must be seen before the first byte is read: they decide whether the body is
    // inflated or taken as it is.
    if (!m_metaSeen)
        onMetaData();
    pull();
}

// Moves what the inner reply has, slice by slice, into m_held. The loop tests m_done because a
// bound or a bad stream can end the reply midway; the early returns then skip the progress and
// readyRead signals, which would come after finished.
void BoundedReply::pull()
{
    const qint64 heldBefore = m_held.size();
    while (m_inner && !m_done) {
        const QByteArray raw = m_inner->read(SliceBytes);
        if (raw.isEmpty())
            break;
        m_wire += raw.size();
        if (!m_inflater) {
            if (!append(raw))
                return;
            continue;
        }
        // Compressed bytes are counted on the wire as well: a stream that
        // inflates to nothing cannot run on without end either.
        if (m_bounds.maxBodyBytes > 0 && m_wire > m_bounds.maxBodyBytes) {
            hit(tr("%1 sent a reply larger than %2: it was not read further").arg(hostName(), sizeText()));
            return;
        }
        m_inflater->feed(raw);
        // Inflated output is taken in slices too, so a small input that swells enormously is
        // stopped by append near the cap instead of being unpacked whole first.
        for (;;) {
            const QByteArray piece = m_inflater->take(SliceBytes);
            if (piece.isEmpty())
                break;
            if (!append(piece))
                return;
        }
        if (m_inflater->failed()) {
            fail(tr("The reply of %1 is not the compressed data it claims to be").arg(hostName()), ProtocolFailure);
            return;
        }
    }
    if (m_done)
        return;
    const QVariant announced = header(QNetworkRequest::ContentLengthHeader);
    // The total is -1, meaning unknown, for an inflated body: the announced length counts
    // compressed bytes, while m_body counts plain ones.
    emit downloadProgress(m_body, !m_inflater && announced.isValid() ? announced.toLongLong() : -1);
    // Tested after downloadProgress: a receiver that aborts there empties m_held, and no readyRead
    // follows. Held-back bytes are not announced either, since readData would return nothing for
    // them.
    if (!holding() && m_held.size() > heldBefore)
        emit readyRead();
}

// False means that the reply is over and the caller must stop at once. m_body counts everything
// taken in, including what the receiver has already read from m_held, so reading does not make new
// room under the cap.
bool BoundedReply::append(const QByteArray &bytes)
{
    const qint64 cap = m_bounds.maxBodyBytes;
    // A body of exactly the cap still passes. With a cap of 1048576 and 1048000 bytes taken, a
    // slice of 1000 goes over: a cut reply keeps 576 of them, any other keeps none and fails.
    if (cap > 0 && m_body + bytes.size() > cap) {
        if (m_bounds.cutAtLimit) {
            const int room = int(cap - m_body);
            m_held += bytes.left(room);
            m_body += room;
            m_peakHeld = qMax(m_peakHeld, qint64(m_held.size()));
            roadCounters().largestHeldBytes = qMax(roadCounters().largestHeldBytes, m_peakHeld);
        }
        hit(tr("%1 sent a reply larger than %2: it was not read further").arg(hostName(), sizeText()));
        return false;
    }
    m_held += bytes;
    m_body += bytes.size();
    m_peakHeld = qMax(m_peakHeld, qint64(m_held.size()));
    roadCounters().largestHeldBytes = qMax(roadCounters().largestHeldBytes, m_peakHeld);
    // Until this has run nothing can be read out, so m_held still begins with the first byte of
    // the body, where the signature stands. A body that never reaches 64 bytes is judged in
    // onFinished.
    if (m_bounds.checkPictures && !m_sniffed && m_held.size() >= SniffBytes) {
        m_sniffed = true;
        m_picture = !rasterFormat(m_held.left(SniffBytes * 4)).isEmpty();
    }
    return true;
}

// Ends the reply at its cap in one of two ways: as a failure without a body, or, for a cut reply,
// as a success with the head.
void BoundedReply::hit(const QString &notice)
{
    if (!m_bounds.cutAtLimit) {
        fail(notice, UnknownContentError);
        return;
    }
    // The head is what the receiver gets: the reply ends as a success.
    qCDebug(lcRoad).noquote() << notice << "(cut)";
    ++roadCounters().boundsMet;
    if (m_inner) {
        // abort makes the inner reply emit finished. Were it still connected, onFinished would run
        // and report the cancellation as this reply's error.
        m_inner->disconnect(this);
        m_inner->abort();
    }
    // Copied before the error is set and the signals go out, so the receiver finds the headers and
    // the final address complete.
    copyMetaData();
    setError(NoError, QString());
    release();
    complete();
}

// The first ending counts; a call after it does nothing. An empty notice stands for the receiver's
// own abort, which is neither logged nor counted as a bound met.
void BoundedReply::fail(const QString &notice, NetworkError code)
{
    if (m_done)
        return;
    if (!notice.isEmpty()) {
        qCDebug(lcRoad).noquote() << notice;
        ++roadCounters().boundsMet;
    }
    m_notice = notice;
    // A failed reply hands on nothing, not even the part that came before the bound.
    m_held.clear();
    if (m_inner) {
        m_inner->disconnect(this);
        m_inner->abort();
    }
    setError(code, notice.isEmpty() ? tr("Operation canceled") : notice);
    emit errorOccurred(code);
    complete();
}

// The state is set before the signals: in a slot of finished, isFinished is true, an abort has no
// effect, and a read past the last held byte gives -1 for the end.
void BoundedReply::complete()
{
    m_done = true;
    if (m_idle)
        m_idle->stop();
    if (m_total)
        m_total->stop();
    setFinished(true);
    emit readChannelFinished();
    emit finished();
}

// Ends the holding before readyRead goes out, as a slot that reads at once would otherwise get 0
// bytes. It must come before complete, so that the data is announced ahead of finished.
void BoundedReply::release()
{
    m_sniffed = true;
    m_picture = false;
    if (!m_held.isEmpty())
        emit readyRead();
}

// Bytes wait while the body is too short to judge, and to the very end once it is known to be a
// picture. Other content flows on as soon as it has been judged.
bool BoundedReply::holding() const
{
    return !m_done && m_bounds.checkPictures && (!m_sniffed || m_picture);
}

// QImageReader::size takes the size without decoding the pixels, so a small file that claims huge
// dimensions costs nothing here. On false the reply has already ended through fail, and the caller
// only has to return.
bool BoundedReply::checkPicture()
{
    QBuffer buffer;
    buffer.setData(m_held);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, rasterFormat(m_held.left(SniffBytes * 4)));
    const QSize size = reader.size();
    if (outsidePictureSizeAllowed(size))
        return true;
    fail(size.isValid() ? tr("The picture from %1 claims %2 x %3 pixels: it is not shown")
                              .arg(hostName())
                              .arg(size.width())
                              .arg(size.height())
                        : tr("The picture from %1 declares no size: it is not shown").arg(hostName()),
         UnknownContentError);
    return false;
}

// The order matters: headers, the remaining bytes, the inflater's verdict, the network's error,
// and the picture check last, when the whole body is held. The first steps can end the reply
// themselves, so m_done is tested again after them.
void BoundedReply::onFinished()
{
    if (m_done || !m_inner)
        return;
    if (!m_metaSeen)
        onMetaData();
    if (m_done)
        return;
    // The inner reply may still hold bytes for which no further readyRead comes.
    pull();
    if (m_done)
        return;
    if (m_inflater && m_inflater->failed()) {
        fail(tr("The reply of %1 is not the compressed data it claims to be").arg(hostName()), ProtocolFailure);
        return;
    }
    copyMetaData();
    if (m_inner->error() != NoError) {
        // The network's own failure; an error page that came stays readable.
        setError(m_inner->error(), m_inner->errorString());
        emit errorOccurred(m_inner->error());
        release();
        complete();
        return;
    }
    // A body under 64 bytes was never judged on the way: a GIF of 43 bytes is recognised only
    // here.
    if (m_bounds.checkPictures && !m_sniffed) {
        m_picture = !rasterFormat(m_held).isEmpty();
        m_sniffed = true;
    }
    if (m_picture && !checkPicture())
        return;
    release();
    complete();
}

// 0 means nothing yet, -1 the end. Held-back bytes give 0, so the receiver waits and does not take
// the body for finished. What is handed out is removed from m_held.
qint64 BoundedReply::readData(char *data, qint64 maxSize)
{
    if (holding())
        return 0;
    if (m_held.isEmpty())
        return m_done ? -1 : 0;
    const qint64 count = qMin(maxSize, qint64(m_held.size()));
    memcpy(data, m_held.constData(), size_t(count));
    m_held.remove(0, int(count));
    return count;
}

// Leaves out held-back bytes, in step with readData: a receiver that goes by this number would
// otherwise try to read what it cannot get.
qint64 BoundedReply::bytesAvailable() const
{
    return QNetworkReply::bytesAvailable() + (holding() ? 0 : m_held.size());
}

void BoundedReply::abort()
{
    if (m_done)
        return;
    fail(QString(), OperationCanceledError);
}

void BoundedReply::close()
{
    abort();
    QNetworkReply::close();
}

// The inner reply owns the encrypted connection, so the permission has to reach it. Its sslErrors
// signal is passed on directly, so a slot that calls this still answers in time. The same holds
// for the variant with a list below.
void BoundedReply::ignoreSslErrors()
{
    if (m_inner)
        m_inner->ignoreSslErrors();
}

void BoundedReply::ignoreSslErrorsImplementation(const QList<QSslError> &errors)
{
    if (m_inner)
        m_inner->ignoreSslErrors(errors);
}

ReplyRoadCounters BoundedReply::counters()
{
    return roadCounters();
}

void BoundedReply::resetCounters()
{
    roadCounters() = ReplyRoadCounters();
}

// A null reply, or one that is not a BoundedReply, gives an empty text, so callers need not know
// which manager made it.
QString BoundedReply::noticeOf(const QNetworkReply *reply)
{
    const auto *bounded = qobject_cast<const BoundedReply *>(reply);
    return bounded ? bounded->boundNotice() : QString();
}

// ---------------------------------------------------------------- manager

BoundedNetworkAccessManager::BoundedNetworkAccessManager(QObject *parent)
    : QNetworkAccessManager(parent)
{
}

BoundedNetworkAccessManager::BoundedNetworkAccessManager(const ReplyBounds &bounds, QObject *parent)
    : QNetworkAccessManager(parent)
    , m_bounds(bounds)
{
}

// Only http and https replies are wrapped; other schemes come back as the base class makes them,
// without bounds.
QNetworkReply *BoundedNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                          QIODevice *outgoingData)
{
    const QString scheme = request.url().scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if (!web)
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    QNetworkRequest copy(request);
    // Asked for here, so the network stack hands the body on compressed and
    // it is inflated in slices on the road.
    if (!copy.hasRawHeader("Accept-Encoding"))
        copy.setRawHeader("Accept-Encoding", "gzip, deflate");
    QNetworkReply *inner = QNetworkAccessManager::createRequest(op, copy, outgoingData);
    if (!inner)
        return nullptr;
    ReplyBounds bounds = m_bounds;
    // A request marked as streamed loses the size cap and the total time, but keeps the manager's
    // idle limit and picture check. With the bounds of pages, 16 MB and 60 s become 0, and the 30
    // s of silence stay.
    if (request.attribute(StreamedBodyAttribute).toBool()) {
        const ReplyBounds files = ReplyBounds::files();
        bounds.maxBodyBytes = files.maxBodyBytes;
        bounds.totalTimeoutMs = files.totalTimeoutMs;
        bounds.cutAtLimit = false;
    }
    return new BoundedReply(inner, bounds, this);
}

} // namespace QT_EXT
