/*
 * Downloads addresses over HTTP through one HttpWire and keeps each reply as an entry in
 * m_requests. Download() gives the caller an id that lasts, while httpId names the entry's current
 * transfer and changes with each redirect. The signals of HttpWire drive the rest: the header slot
 * notes a redirect, and the finish slot stores the reply, then either reports it or queues httpId
 * for slot_Redirect(), which sends the next request for the same entry. Results go out through
 * sig_Finished, after which the entry stays until Remove().
 */
#include "ccoverarthttp.h"

#include "weblog.h"

#include <QTimer>

namespace BASS {

namespace {

// An empty reply is also reported this much later, because it passes through slot_Redirect too.
const int kRedirectDelayMs = 100;

} // namespace

CCoverArtHttp::CCoverArtHttp(QObject *owner)
    : QObject(nullptr)
    , m_http(new HttpWire(this))
{
    // The object has no parent, so owner does not delete it; whoever creates it has to.
    Q_UNUSED(owner)
    m_http->setTimeout(20000);
    connect(m_http, &HttpWire::requestStarted, this, &CCoverArtHttp::slot_requestStarted);
    connect(m_http, &HttpWire::requestFinished, this, &CCoverArtHttp::slot_requestFinished);
    connect(m_http, &HttpWire::readyRead, this, &CCoverArtHttp::slot_readData);
    connect(m_http, &HttpWire::responseHeaderReceived, this, &CCoverArtHttp::slot_readResponseHeader);
}

CCoverArtHttp::~CCoverArtHttp()
{
    // Abandons the requests without reports.
    m_http->disconnect(this);
    delete m_http;
}

QByteArray CCoverArtHttp::userAgent()
{
    return QByteArrayLiteral(
        "Mozilla/5.0 (Windows; U; Windows NT 6.0; en-US; rv:1.9.2.3) Gecko/20100401 Firefox/3.6.3");
}

HttpWire::Request CCoverArtHttp::buildRequest(const QString &address, bool tolerant, QUrl *parsed)
{
    QUrl url(address);
    // Text with a percent sign after its first character counts as already encoded, so its escapes
    // are not encoded again. Without tolerant, every address is read that way.
    if (address.indexOf(QLatin1Char('%')) > 0 || !tolerant)
        url = QUrl::fromEncoded(address.toUtf8());
    if (parsed)
        *parsed = url;

    HttpWire::Request request;
    request.secure = url.scheme().toLower() == QLatin1String("https");
    request.host = url.host();
    // QUrl gives -1 when no port is named; 0 stands for that here and keeps the port out of the
    // Host header.
    request.port = url.port() > 0 ? quint16(url.port()) : 0;

    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    // The query comes from the address text, not from url, and loses its fragment: /a?b=1#top
    // gives the target /a?b=1.
    const QStringList parts = address.split(QLatin1Char('?'));
    if (parts.size() == 2) {
        QString query = parts.at(1);
        const int hash = query.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            query.truncate(hash);
        target += '?' + HttpWire::safeTarget(query.toUtf8());
    }
    request.target = HttpWire::safeTarget(target);

    QByteArray host = request.host.toUtf8();
    if (request.port != 0 && request.port != (request.secure ? 443 : 80))
        host += ':' + QByteArray::number(request.port);
    request.headers = {
        {"Host", host},
        {"User-Agent", userAgent()},
        {"Accept-Charset", "ISO-8859-1,utf-8;q=0.7,*;q=0.7"},
        {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
    };
    return request;
}

int CCoverArtHttp::sendRequest(const QString &address, bool tolerant, QString *usedUrl)
{
    QUrl url;
    const HttpWire::Request request = buildRequest(address, tolerant, &url);
    qCDebug(lcCoverArt) << "URL:" << address << "host: " << request.host << "path: " << request.target;
    // Redirect targets pass through this test too, so a redirect to another scheme is not
    // followed. On 0 nothing was sent and usedUrl is left as it was.
    if (!url.isValid() || request.host.isEmpty()
        || (url.scheme().toLower() != QLatin1String("http") && url.scheme().toLower() != QLatin1String("https")))
        return 0;
    if (usedUrl)
        *usedUrl = url.toString();
    return m_http->send(request);
}

int CCoverArtHttp::nextId()
{
    for (;;) {
        // After INT_MAX - 1 the count goes back to 1, not to 0, which Download returns for
        // failure. Ids of entries still in the list are passed over.
        m_lastId = m_lastId >= INT_MAX - 1 ? 1 : m_lastId + 1;
        if (!FindById(m_lastId))
            return m_lastId;
    }
}

int CCoverArtHttp::Download(const QString &surl, bool tolerant)
{
    if (surl.isEmpty())
        return 0;
    auto info = QSharedPointer<httpInfo>::create();
    info->httpId = sendRequest(surl, tolerant, &info->url);
    if (info->httpId == 0)
        return 0;
    info->id = nextId();
    m_requests.append(info);
    return info->id;
}

// Stores data as if it had been downloaded with status 200. No request is sent and sig_Finished is
// not emitted, so the caller uses the returned id directly.
int CCoverArtHttp::Insert(const QByteArray &data)
{
    auto info = QSharedPointer<httpInfo>::create();
    info->data = data;
    info->text = QString::fromUtf8(data);
    info->status = 200;
    info->id = nextId();
    m_requests.append(info);
    return info->id;
}

const CCoverArtHttp::httpInfo *CCoverArtHttp::FindById(int id) const
{
    for (const auto &info : m_requests) {
        if (info->id == id)
            return info.data();
    }
    return nullptr;
}

CCoverArtHttp::httpInfo *CCoverArtHttp::findByHttpId(int httpId) const
{
    if (httpId == 0)
        return nullptr;
    for (const auto &info : m_requests) {
        if (info->httpId == httpId)
            return info.data();
    }
    return nullptr;
}

const CCoverArtHttp::httpInfo *CCoverArtHttp::FindByHttpId(int httpId) const
{
    return findByHttpId(httpId);
}

// Only the entry goes; a transfer in progress runs on. When it ends, slot_requestFinished finds no
// entry for it and returns without a report.
void CCoverArtHttp::Remove(int id)
{
    for (int i = 0; i < m_requests.size(); ++i) {
        if (m_requests.at(i)->id == id) {
            m_requests.removeAt(i);
            return;
        }
    }
}

void CCoverArtHttp::Abort()
{
    // Clearing the queue makes redirect timers that are still running find nothing to do. The
    // entries are sorted into the two lists before abort(), while isQueued can still tell them
    // apart, and the lists keep them alive while receivers of the reports call Remove().
    const QQueue<int> redirects = m_pendingRedirects;
    m_pendingRedirects.clear();
    QList<QSharedPointer<httpInfo>> waiting; // redirects not yet followed
    QList<QSharedPointer<httpInfo>> dropped; // queued transfers, never reported
    for (const auto &info : m_requests) {
        if (redirects.contains(info->httpId))
            waiting.append(info);
        else if (m_http->isQueued(info->httpId))
            dropped.append(info);
    }
    m_http->abort(); // the running request reports through slot_requestFinished
    for (const auto &info : dropped)
        m_requests.removeAll(info);
    for (const auto &info : waiting) {
        info->error = true;
        info->data.clear();
        info->text.clear();
        report(info);
    }
}

QString CCoverArtHttp::text(int id) const
{
    const httpInfo *info = FindById(id);
    return info ? info->text : m_emptyText;
}

bool CCoverArtHttp::hasError(int id) const
{
    const httpInfo *info = FindById(id);
    // An unknown id counts as an error, which covers removed entries and those dropped by Abort().
    return !info || info->error;
}

void CCoverArtHttp::slot_readData(const HttpWire::Response &)
{
    qCDebug(lcCoverArt) << "CCoverArtHttp::readData";
}

void CCoverArtHttp::slot_stateChanged(int state)
{
    qCDebug(lcCoverArt) << "CCoverArtHttp::statechanged" << state;
}

void CCoverArtHttp::slot_requestStarted(int httpId)
{
    qCDebug(lcCoverArt) << "CCoverArtHttp::requestStarted" << httpId;
    m_redirect = false;
}

void CCoverArtHttp::slot_readResponseHeader(const HttpWire::Response &header)
{
    qCDebug(lcCoverArt) << "CCoverArtHttp::readResponseHeader " << header.status;
    if (header.status == 301 || header.status == 303 || header.status == 307 || header.status == 308)
        m_redirect = true;
}

void CCoverArtHttp::report(const QSharedPointer<httpInfo> &info)
{
    qCDebug(lcCoverArt) << "CCoverArtHttp::sig_Finished" << info->id << info->error;
    const QSharedPointer<httpInfo> keep = info; // stays valid while receivers run
    Q_EMIT sig_Finished(keep.data());
}

void CCoverArtHttp::slot_requestFinished(int httpId, bool error)
{
    qCDebug(lcCoverArt) << "CCoverArtHttp::requestFinished: " << httpId << error;
    QSharedPointer<httpInfo> info;
    for (const auto &candidate : m_requests) {
        if (candidate->httpId == httpId) {
            info = candidate;
            break;
        }
    }
    // The flag is read and cleared before the early return, so that a transfer without an entry
    // cannot pass its redirect on to the next one.
    const bool redirect = m_redirect;
    m_redirect = false;
    if (!info)
        return;

    const HttpWire::Response &header = m_http->lastResponse();
    info->status = header.valid ? header.status : 0;
    info->location = header.valid ? QString::fromUtf8(header.header("Location")) : QString();
    info->data.clear();
    info->text.clear();
    // A status of 400 or more is an error even though the transfer itself succeeded; its body is
    // read below but not stored.
    info->error = error || (header.valid && header.status >= 400);
    bool follow = redirect;
    if (error)
        m_lastError = m_http->errorString();
    else if (info->error)
        m_lastError = QStringLiteral("HTTP %1 %2").arg(header.status).arg(QString::fromLatin1(header.reason));
    if (error) {
        qCDebug(lcCoverArt) << "slot_requestFinished Error: " << m_http->errorString();
    } else {
        const QByteArray body = m_http->readAll();
        if (!info->error) {
            info->data = body;
            info->text = QString::fromUtf8(body);
            // An empty body is treated like a redirect, so a Location sent with it is followed.
            // Without one, slot_Redirect simply reports the entry.
            if (info->text.isEmpty())
                follow = true;
        }
    }
    // The entry keeps its old httpId during the delay, since the queue and Abort() find it by that
    // number. At the limit, the last reply is reported as it is.
    if (follow && !error && info->redirects < MaxRedirects) {
        m_pendingRedirects.enqueue(httpId);
        QTimer::singleShot(kRedirectDelayMs, this, &CCoverArtHttp::slot_Redirect);
        return;
    }
    report(info);
}

void CCoverArtHttp::slot_Redirect()
{
    if (m_pendingRedirects.isEmpty())
        return;
    const int httpId = m_pendingRedirects.dequeue();
    QSharedPointer<httpInfo> info;
    for (const auto &candidate : m_requests) {
        if (candidate->httpId == httpId) {
            info = candidate;
            break;
        }
    }
    if (!info) {
        qCDebug(lcCoverArt) << "CCoverArtHttp::slot_Redirect - nothing found";
        return;
    }
    if (info->location.isEmpty()) {
        report(info);
        return;
    }
    // A relative location is taken against the address it came from.
    const QUrl base(info->url);
    // From /a/b.jpg the location c.jpg leads to /a/c.jpg, and /c.jpg leads to the root of the same
    // host.
    const QUrl target = base.resolved(QUrl(info->location));
    qCDebug(lcCoverArt) << "CCoverArtHttp::slot_Redirect redirecting url: " << target;
    QString used;
    const int newId = sendRequest(QString::fromUtf8(target.toEncoded()), false, &used);
    if (newId == 0) {
        report(info);
        return;
    }
    info->error = false;
    info->redirects++;
    // Only httpId changes, so the id the caller holds stays good. The new url becomes the base for
    // the next relative location.
    info->httpId = newId;
    info->url = used;
    qCDebug(lcCoverArt) << "CCoverArtHttp::slot_Redirect new id: " << newId
                        << "CCoverArtHttp::slot_Redirect redirect count: " << info->redirects;
}

} // namespace BASS
