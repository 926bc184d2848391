/*
 * Fetches small HTTP answers over one shared, bounded network manager. get() and head() build a
 * request with fixed headers, hand it to send(), and watch() wraps the resulting reply in a
 * NetworkReply. That wrapper times the silence before the first byte, sends a silent request
 * again, follows redirects itself and at the end emits data() and then finished(). Each resend or
 * hop brings a new QNetworkReply; the wrapper re-parents itself to it, so its counters survive
 * while the old reply is deleted.
 */
#include "networkaccess.h"

#include "boundedreply.h"

#include <QLoggingCategory>

#include <limits>

Q_LOGGING_CATEGORY(lcNetAccess, "ondavia.netaccess", QtInfoMsg)

namespace QT_EXT {

namespace {

// Shared by all wrappers. The value is read when a timer is set up or restarted, so a change does
// not touch a wait already running.
int &timeoutStorage()
{
    static int ms = 5000;
    return ms;
}

// Decides which redirect targets finished() may fetch: a target with a file or ftp scheme gives
// false and ends the request as a failure.
bool isFollowable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

// ---------------------------------------------------------------- NetworkAccess

NetworkAccess::NetworkAccess(QObject *parent)
    : QObject(parent)
{
}

NetworkAccess *NetworkAccess::instance()
{
    // Made on first use and never deleted, so no destructor runs after the application object is
    // gone.
    static NetworkAccess *access = new NetworkAccess;
    return access;
}

QNetworkAccessManager *NetworkAccess::manager()
{
    // Small answers: a suggestion list is never megabytes.
    static QNetworkAccessManager *nam = [] {
        // Bodies are bounded at 2 * 1024 * 1024 = 2097152 bytes and a whole request at 60 seconds.
        // The second bound still applies after NetworkReply has stopped its own timer at the first
        // byte.
        ReplyBounds bounds;
        bounds.maxBodyBytes = 2 * 1024 * 1024;
        bounds.totalTimeoutMs = 60000;
        return new BoundedNetworkAccessManager(bounds);
    }();
    return nam;
}

// The value written is 2147483647 ms, nearly 25 days between polls. It goes into the process
// environment, so programs started later inherit it.
void NetworkAccess::stopInterfacePolling()
{
    // The largest interval: a negative one would be refused with a warning.
    if (!qEnvironmentVariableIsSet("QT_BEARER_POLL_TIMEOUT"))
        qputenv("QT_BEARER_POLL_TIMEOUT", QByteArray::number(std::numeric_limits<int>::max()));
}

QString NetworkAccess::userAgent()
{
    return QStringLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_7_2) AppleWebKit/535.1 (KHTML, like Gecko) "
                          "Chrome/14.0.835.202 Safari/535.1");
}

// Accept-Encoding is left out on purpose of the result: Qt then negotiates compression itself and
// readAll() yields unpacked bytes. Setting that header by hand would turn the unpacking off.
QNetworkRequest NetworkAccess::makeRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", userAgent().toUtf8());
    request.setRawHeader("Accept-Charset", "ISO-8859-1,utf-8;q=0.7,*;q=0.7");
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.setRawHeader("Accept-Language", "en-us,en;q=0.5");
    request.setRawHeader("Connection", "Keep-Alive");
    return request;
}

QNetworkReply *NetworkAccess::send(const QNetworkRequest &request, int operation)
{
    QNetworkReply *reply = nullptr;
    // Head = 1 and Get = 2 equal Qt's HeadOperation and GetOperation, which lets NetworkReply pass
    // reply->operation() straight back in when it repeats a request. Other values give null, so
    // callers have to test the result.
    switch (operation) {
    case Head:
        reply = manager()->head(request);
        break;
    case Get:
        reply = manager()->get(request);
        break;
    default:
        qCDebug(lcNetAccess) << "Unknown operation:" << operation;
        return nullptr;
    }
    connect(reply, &QNetworkReply::errorOccurred, this, &NetworkAccess::error);
    return reply;
}

// The wrapper's constructor connects downloadProgress, the other two signals are connected here.
// NetworkReply::watch() makes the same three connections for a later reply, so the two places must
// stay in step.
NetworkReply *NetworkAccess::watch(QNetworkReply *reply)
{
    if (!reply)
        return nullptr;
    auto *wrapper = new NetworkReply(reply);
    connect(reply, &QNetworkReply::errorOccurred, wrapper, &NetworkReply::requestError);
    connect(reply, &QNetworkReply::finished, wrapper, qOverload<>(&NetworkReply::finished), Qt::UniqueConnection);
    return wrapper;
}

NetworkReply *NetworkAccess::get(const QUrl &url)
{
    return watch(request(url, Get));
}

NetworkReply *NetworkAccess::head(const QUrl &url)
{
    return watch(request(url, Head));
}

void NetworkAccess::error(QNetworkReply::NetworkError code)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        qCDebug(lcNetAccess) << "Cannot get sender";
        return;
    }
    // Deletion waits for the event loop, so slots connected to the same signal after this one
    // still find the reply alive.
    reply->deleteLater();
    if (reply->operation() != QNetworkAccessManager::HeadOperation)
        qCDebug(lcNetAccess) << "Network error:" << reply->errorString() << code;
}

// ---------------------------------------------------------------- NetworkReply

int NetworkReply::timeoutMs()
{
    return timeoutStorage();
}

void NetworkReply::setTimeoutMs(int ms)
{
    // Zero and negative values restore the default: 200 gives 200 ms, -1 gives 5000 ms.
    timeoutStorage() = ms > 0 ? ms : 5000;
}

// The reply becomes the parent and the timer is a child of the wrapper, so deleting the reply
// removes all three. The silence timer starts here, before the caller has connected anything.
NetworkReply::NetworkReply(QNetworkReply *r)
    : QObject(r)
    , reply(r)
{
    connect(reply, &QNetworkReply::downloadProgress, this, &NetworkReply::downloadProgress, Qt::UniqueConnection);
    timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(timeoutMs());
    connect(timer, &QTimer::timeout, this, &NetworkReply::readTimeout);
    timer->start();
}

void NetworkReply::watch(QNetworkReply *next)
{
    QNetworkReply *old = reply;
    // Must come before the old reply is scheduled for deletion: the wrapper is still its child and
    // would be deleted with it.
    setParent(next);
    reply = next;
    if (old)
        old->deleteLater();
    connect(next, &QNetworkReply::finished, this, qOverload<>(&NetworkReply::finished), Qt::UniqueConnection);
    connect(next, &QNetworkReply::downloadProgress, this, &NetworkReply::downloadProgress, Qt::UniqueConnection);
    connect(next, &QNetworkReply::errorOccurred, this, &NetworkReply::requestError, Qt::UniqueConnection);
    // The new reply gets the full time-out again, while resends and redirects keep their counts
    // for the whole chain.
    timer->setInterval(timeoutMs());
    timer->start();
}

void NetworkReply::fail(QNetworkReply *failed)
{
    // The request gives up: the receiver sees error, the bytes so far, finished.
    done = true;
    timer->stop();
    emit error(failed);
    emit data(QByteArray());
    emit finished(failed);
    // Scheduled after the signals, so receivers can still read the failed reply in their slots.
    // The wrapper goes with it.
    failed->deleteLater();
}

void NetworkReply::downloadProgress(qint64 received, qint64)
{
    // A progress report of 0 bytes does not count as an answer and leaves the timer running. The
    // first real byte ends the silence check for this reply, so the connection is dropped as well.
    if (received > 0) {
        timer->stop();
        disconnect(reply, &QNetworkReply::downloadProgress, this, &NetworkReply::downloadProgress);
    }
}

void NetworkReply::readTimeout()
{
    if (done || !reply)
        return;
    QNetworkReply *silent = reply;
    // abort() emits error and finished signals at once. Without the disconnect they would run
    // finished() and complete the request that is about to be repeated.
    silent->disconnect();
    silent->abort();
    // With one resend allowed, the first time-out sees 0 >= 1 and sends again, the second sees 1
    // >= 1 and gives up: about 10 seconds of silence with the default time-out.
    if (resends >= maxResends()) {
        qCDebug(lcNetAccess) << "No answer from" << silent->url().toEncoded() << "- giving up";
        fail(silent);
        return;
    }
    // Repeats the current hop, not the address the chain began with.
    QNetworkReply *next = NetworkAccess::instance()->request(silent->url(), silent->operation());
    if (!next) {
        fail(silent);
        return;
    }
    ++resends;
    watch(next);
}

void NetworkReply::finished()
{
    if (done)
        return;
    auto *current = qobject_cast<QNetworkReply *>(sender());
    if (!current)
        current = reply;
    // A late signal from a reply that has already been replaced must not complete the current one.
    if (current != reply)
        return;
    timer->stop();
    const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (target.isValid() && reply->error() == QNetworkReply::NoError) {
        const QUrl next = reply->url().resolved(target.toUrl());
        if (!isFollowable(next) || redirects >= maxRedirects()) {
            qCDebug(lcNetAccess) << "Redirect not followed:" << next.toEncoded();
            reply->disconnect(this);
            fail(reply);
            return;
        }
        QNetworkReply *hop = NetworkAccess::instance()->request(next, reply->operation());
        if (!hop) {
            fail(reply);
            return;
        }
        ++redirects;
        // The old reply is cut off before watch() replaces and deletes it, so nothing it still
        // emits reaches this wrapper.
        reply->disconnect(this);
        watch(hop);
        return;
    }
    // Set before the signals, so a slot that causes another call to finished() cannot deliver the
    // answer twice. readAll() empties the reply: receivers of finished() must take the body from
    // data().
    done = true;
    emit data(reply->readAll());
    emit finished(reply);
    if (!reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool())
        qCDebug(lcNetAccess) << reply->url().toEncoded();
    reply->deleteLater();
}

void NetworkReply::requestError(QNetworkReply::NetworkError)
{
    // Reports only; the request is completed by finished(). Once done is set, the receiver has
    // already had its last signals and a late error is dropped.
    if (!done)
        emit error(reply);
}

} // namespace QT_EXT
