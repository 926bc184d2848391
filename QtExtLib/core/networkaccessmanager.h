#pragma once

#include <QAuthenticator>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QString>

#include <functional>

#include "boundedreply.h"

class QSettings;

namespace QT_EXT {

// Reads a credential (a password) kept in protected form in the settings
// file. The program installs a reader backed by its protected store; without
// one, credentials read as empty: a password is never taken from the file in
// clear. key is the full settings key, e.g. "proxy/proxy_password".
using SecretReader = std::function<QString(QSettings &settings, const QString &key)>;
void setSecretReader(SecretReader reader);
QString readSecret(QSettings &settings, const QString &key);

// The network access manager of the web views: proxy from the settings file
// (group "proxy"), no HTTP pipelining, one cache-load preference for every
// request, an optional disk cache, authentication demands answered with an
// error box, and request statistics for whoever connects requestFinished.
// Every page, picture and script a web view fetches goes through the
// bounded road with the pages' bounds (ReplyBounds::pages).
class NetworkAccessManager : public BoundedNetworkAccessManager
{
    Q_OBJECT
public:
    explicit NetworkAccessManager(QObject *parent = nullptr);

    void setCacheDirectory(const QString &folder);
    void setCacheLoadControl(int control) { cacheLoadControl = control; }
    int cacheLoad() const { return cacheLoadControl; }

    qint64 requestCount = 0;
    qint64 fromCacheCount = 0;
    qint64 pipelinedCount = 0;
    qint64 secureCount = 0;

    // The proxy the "proxy" group describes (a default proxy when disabled).
    static QNetworkProxy proxyFromSettings(QSettings &settings);

public slots:
    void loadSettings();
    void requestFinished(QNetworkReply *reply);
    void authenticationRequired(QNetworkReply *reply, QAuthenticator *auth);
    void proxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *auth);
    void sslErrors(QNetworkReply *reply, const QList<QSslError> &errors);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData = nullptr) override;

private:
    int cacheLoadControl = QNetworkRequest::PreferNetwork;
};

// The process-wide manager of the web views, made on first use and kept.
NetworkAccessManager *networkAccessManager();

} // namespace QT_EXT
