/*
 * Supplies the web views' requests with a proxy, a cache preference and credential handling. The
 * constructor reads the proxy through loadSettings(), and the proxy password comes through the
 * process-wide secret reader, so the reader has to be set before the first call of
 * networkAccessManager() or loadSettings() has to run again. createRequest() then stamps the
 * common attributes on each request before the bounded base class sends it. The statistics move
 * only while something is connected to requestFinished().
 */
#include "networkaccessmanager.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkDiskCache>
#include <QSettings>

#include "messageboxes.h"

Q_LOGGING_CATEGORY(lcNam, "ondavia.nam", QtInfoMsg)

namespace QT_EXT {

namespace {

SecretReader &secretReaderStorage()
{
    static SecretReader reader;
    return reader;
}

} // namespace

// Affects later reads only: a proxy already configured keeps the password it was given until
// loadSettings() runs again.
void setSecretReader(SecretReader reader)
{
    secretReaderStorage() = std::move(reader);
}

QString readSecret(QSettings &settings, const QString &key)
{
    const SecretReader &reader = secretReaderStorage();
    if (reader)
        return reader(settings, key);
    // A stored key that cannot be read is logged by name, without its value; a key that does not
    // exist gives an empty string silently.
    if (settings.contains(key))
        qCWarning(lcNam).noquote() << "No protected store for" << key << "- the credential is not used";
    return QString();
}

NetworkAccessManager::NetworkAccessManager(QObject *parent)
    : BoundedNetworkAccessManager(ReplyBounds::pages(), parent)
{
    connect(this, &QNetworkAccessManager::sslErrors, this, &NetworkAccessManager::sslErrors);
    connect(this, &QNetworkAccessManager::authenticationRequired, this,
            &NetworkAccessManager::authenticationRequired);
    connect(this, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &NetworkAccessManager::proxyAuthenticationRequired);
    loadSettings();
    cacheLoadControl = QNetworkRequest::PreferNetwork;
}

QNetworkProxy NetworkAccessManager::proxyFromSettings(QSettings &settings)
{
    const QString group = QStringLiteral("proxy/");
    // When disabled, DefaultProxy makes the manager follow the application-wide proxy setting,
    // which is not the same as using no proxy.
    if (!settings.value(group + QStringLiteral("proxy_enabled"), false).toBool())
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    QNetworkProxy proxy;
    // Type 0 is SOCKS5 and any other number is HTTP. A missing or unreadable value also reads as
    // 0, so it selects SOCKS5.
    proxy.setType(settings.value(group + QStringLiteral("proxy_type"), 0).toInt() == 0
                      ? QNetworkProxy::Socks5Proxy
                      : QNetworkProxy::HttpProxy);
    proxy.setHostName(settings.value(group + QStringLiteral("proxy_hostname")).toString());
    proxy.setPort(quint16(settings.value(group + QStringLiteral("proxy_port"), 1080).toInt()));
    proxy.setUser(settings.value(group + QStringLiteral("proxy_username")).toString());
    proxy.setPassword(readSecret(settings, group + QStringLiteral("proxy_password")));
    return proxy;
}

void NetworkAccessManager::loadSettings()
{
    QSettings settings;
    setProxy(proxyFromSettings(settings));
}

QNetworkReply *NetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                   QIODevice *outgoingData)
{
    // The caller's request is const, so a copy is changed. A cache preference the caller set is
    // overwritten by this manager's own.
    QNetworkRequest copy(request);
    copy.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, false);
    copy.setAttribute(QNetworkRequest::CacheLoadControlAttribute, cacheLoadControl);
    return BoundedNetworkAccessManager::createRequest(op, copy, outgoingData);
}

void NetworkAccessManager::setCacheDirectory(const QString &folder)
{
    auto *diskCache = new QNetworkDiskCache(this);
    diskCache->setCacheDirectory(folder);
    // The manager takes ownership of the cache and deletes the one it had before. From here on
    // PreferCache lets stored answers be used even when they are stale.
    setCache(diskCache);
    cacheLoadControl = QNetworkRequest::PreferCache;
}

void NetworkAccessManager::requestFinished(QNetworkReply *reply)
{
    ++requestCount;
    if (reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool())
        ++fromCacheCount;
    if (reply->attribute(QNetworkRequest::HttpPipeliningWasUsedAttribute).toBool())
        ++pipelinedCount;
    if (reply->attribute(QNetworkRequest::ConnectionEncryptedAttribute).toBool())
        ++secureCount;
    // Logs on every tenth request. The total is a double, so 3 cached answers out of 10 print as
    // 30.00% and not as an integer division result.
    if (requestCount % 10 != 0)
        return;
    const double total = double(requestCount);
    qCDebug(lcNam).noquote() << QString::asprintf(
        "STATS [%lli requests total] [%3.2f%% from cache] [%3.2f%% pipelined] [%3.2f%% SSL/TLS]",
        static_cast<long long>(requestCount), fromCacheCount * 100 / total, pipelinedCount * 100 / total,
        secureCount * 100 / total);
    // Other slots, this one included, can run inside this call. The counters are already up to
    // date and the reply is not used afterwards.
    QCoreApplication::processEvents();
}

void NetworkAccessManager::authenticationRequired(QNetworkReply *, QAuthenticator *)
{
    // The authenticator is left unfilled, so Qt has no credentials to repeat the request with and
    // the reply fails.
    msgCritical(QStringLiteral("Authentication Required"));
}

void NetworkAccessManager::proxyAuthenticationRequired(const QNetworkProxy &, QAuthenticator *)
{
    msgCritical(QStringLiteral("Proxy Authentication Required"));
}

void NetworkAccessManager::sslErrors(QNetworkReply *, const QList<QSslError> &errors)
{
    // Never ignored: the reply fails with the handshake error and its owner reports it.
    for (const QSslError &e : errors)
        qCDebug(lcNam) << "TLS error:" << e.errorString();
}

NetworkAccessManager *networkAccessManager()
{
    static NetworkAccessManager *manager = new NetworkAccessManager;
    return manager;
}

} // namespace QT_EXT
