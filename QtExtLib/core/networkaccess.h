#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

namespace QT_EXT {

class NetworkReply;

// Small answers (search suggestions) fetched with browser-like headers on one
// process-wide plain network manager. get() and head() return a NetworkReply
// that re-sends a request which stays silent, follows redirects and hands out
// the whole body in one signal.
class NetworkAccess : public QObject
{
    Q_OBJECT
public:
    enum Operation { Head = 1, Get = 2 };

    static NetworkAccess *instance();
    static QNetworkAccessManager *manager();
    static QString userAgent();
    // Before the process's first network manager: Qt's network managers
    // would otherwise have a thread of Qt's look at every network interface
    // every 10 s, for an online state this program never asks for. A poll
    // interval the user set (QT_BEARER_POLL_TIMEOUT) is kept.
    static void stopInterfacePolling();

    QNetworkRequest makeRequest(const QUrl &url) const;
    // A reply for HEAD (1) or GET (2); null for any other operation.
    QNetworkReply *send(const QNetworkRequest &request, int operation);
    QNetworkReply *request(const QUrl &url, int operation) { return send(makeRequest(url), operation); }
    NetworkReply *get(const QUrl &url);
    NetworkReply *head(const QUrl &url);

public slots:
    void error(QNetworkReply::NetworkError code);

private:
    explicit NetworkAccess(QObject *parent = nullptr);
    NetworkReply *watch(QNetworkReply *reply);
};

// Watches one request. When no byte of the answer has come within the
// time-out (5000 ms) the request is abandoned and sent again, at most
// maxResends() times; redirects (relative ones resolved against the request)
// are followed up to maxRedirects() hops, each hop with a fresh time-out.
// When the answer is complete, data() carries the whole body and finished()
// follows; a failure emits error() first and data() with what had arrived.
// The wrapper lives as a child of its current reply and goes with it: do not
// keep it after finished().
class NetworkReply : public QObject
{
    Q_OBJECT
public:
    explicit NetworkReply(QNetworkReply *reply);

    QNetworkReply *currentReply() const { return reply; }
    int resendCount() const { return resends; }
    int redirectCount() const { return redirects; }

    static int timeoutMs();
    static void setTimeoutMs(int ms);     // tests; 0 restores 5000
    static int maxResends() { return 1; }
    static int maxRedirects() { return 10; }

signals:
    void data(QByteArray body);
    void error(QNetworkReply *reply);
    void finished(QNetworkReply *reply);

public slots:
    void finished();
    void requestError(QNetworkReply::NetworkError code);
    void downloadProgress(qint64 received, qint64 total);
    void readTimeout();

private:
    void watch(QNetworkReply *next);
    void fail(QNetworkReply *failed);

    QNetworkReply *reply = nullptr;
    QTimer *timer = nullptr;
    int resends = 0;
    int redirects = 0;
    bool done = false;
};

} // namespace QT_EXT
