/*
 * Fetches one address at a time and reports its end through finished, with two timers bounding the
 * wait. get first cancels what is running, and fail goes through cancel too, so m_reply and both
 * timers are always reset together. A cancelled request stays silent because m_reply no longer
 * points to it when its own finished signal comes.
 */
#include "pagedownloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

PageDownloader::PageDownloader(QObject *parent) : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    m_connectTimer.setSingleShot(true);
    m_requestTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { fail(tr("The server did not answer.")); });
    connect(&m_requestTimer, &QTimer::timeout, this, [this] { fail(tr("The request took too long.")); });
}

PageDownloader::~PageDownloader()
{
    cancel();
}

void PageDownloader::get(const QUrl &url)
{
    cancel();
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("InetURL/1.0"));
    request.setRawHeader("Content-Type", "text/*");
    request.setRawHeader("Accept", "text/*");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;
    // The headers are in, so only the limit on the whole request goes on running.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { m_connectTimer.stop(); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != m_reply)
            return;
        m_connectTimer.stop();
        m_requestTimer.stop();
        // Cleared before the signal, so isBusy is already false in the receiver and it may call
        // get again.
        m_reply = nullptr;
        reply->deleteLater();
        // A reply with an HTTP status carries a body worth reading, whatever
        // the status; no status means the connection itself failed.
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (!answered) {
            emit finished(false, QString(), reply->errorString());
            return;
        }
        emit finished(true, QString::fromUtf8(reply->readAll()), QString());
    });
    m_connectTimer.start(ConnectTimeoutMs);
    m_requestTimer.start(RequestTimeoutMs);
}

void PageDownloader::cancel()
{
    m_connectTimer.stop();
    m_requestTimer.stop();
    if (QNetworkReply *reply = m_reply.data()) {
        // Must come before abort, which emits the reply's finished at once: the handler in get
        // would otherwise report a cancelled request as a failed one.
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
}

void PageDownloader::fail(const QString &error)
{
    // Before the signal: a receiver that starts a new request from it would otherwise have that
    // one cancelled.
    cancel();
    emit finished(false, QString(), error);
}
