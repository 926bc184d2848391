#pragma once
// A GET of one text resource for the browser program (the TuneIn tune
// service's reply): user agent "InetURL/1.0", "Content-Type: text/*" and
// Accept "text/*", always from the server (no cache). The reply's status is
// not examined: an error page is returned like any other body.
//
// Bounded: the server must start its answer within ConnectTimeoutMs and the
// whole request must end within RequestTimeoutMs; otherwise the request
// fails with a text that says so. One request at a time.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class PageDownloader : public QObject
{
    Q_OBJECT
public:
    static constexpr int ConnectTimeoutMs = 5000;
    static constexpr int RequestTimeoutMs = 20000;

    explicit PageDownloader(QObject *parent = nullptr);
    ~PageDownloader() override;

    // Starts the request; a running one is cancelled without a report.
    void get(const QUrl &url);
    // Ends the running request without a report.
    void cancel();
    bool isBusy() const { return !m_reply.isNull(); }

signals:
    // ok: the body was read (its text decoded from UTF-8); else error says why.
    void finished(bool ok, const QString &body, const QString &error);

private:
    void fail(const QString &error);

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_connectTimer;
    QTimer m_requestTimer;
};
