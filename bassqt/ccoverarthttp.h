#pragma once

#include "httpwire.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

namespace BASS {

// The GET requests of a cover-art object: browser-like headers, HTTP
// redirects followed by the getter itself (up to five), one record per
// request kept until Remove(). Each request is reported once through
// sig_Finished, under an id that stays the same across its redirects.
class CCoverArtHttp : public QObject
{
    Q_OBJECT
public:
    struct httpInfo
    {
        int id = 0;          // given to the user; never changes, never reused
        QString text;        // reply body decoded from UTF-8
        QByteArray data;     // reply body as received
        bool error = false;  // the last request of this record failed
        int redirects = 0;
        int httpId = 0;      // id of the transfer now running for the record
        int status = 0;      // HTTP status of the last answer
        QString url;         // address of the last request
        QString location;    // "Location" of the last answer
    };

    static constexpr int MaxRedirects = 5;

    explicit CCoverArtHttp(QObject *owner = nullptr);
    ~CCoverArtHttp() override;

    // Starts a GET; the record's id, or 0 when nothing was started. With
    // tolerant false the address is taken as already percent-encoded; with
    // true as typed unless it holds a "%" after its first character.
    int Download(const QString &surl, bool tolerant);

    // Files a finished record holding a reply that did not come over the
    // network (a saved reply); its id, never 0. Nothing is reported.
    int Insert(const QByteArray &data);

    const httpInfo *FindById(int id) const;
    const httpInfo *FindByHttpId(int httpId) const;
    void Remove(int id);
    // Ends the running request (reported with its error flag), reports
    // pending redirects as failed and forgets queued requests.
    void Abort();
    // Why the last request failed: the transfer's error, or its HTTP status.
    QString errorString() const { return m_lastError; }
    QString text(int id) const;
    bool hasError(int id) const;
    int recordCount() const { return m_requests.size(); }

    // Inactivity time-out of each transfer in milliseconds.
    void setTimeout(int ms) { m_http->setTimeout(ms); }
    void setCaCertificates(const QList<QSslCertificate> &certificates)
    {
        m_http->setCaCertificates(certificates);
    }

    // The request an address turns into (host, port, mode, target, headers).
    static HttpWire::Request buildRequest(const QString &address, bool tolerant, QUrl *parsed = nullptr);
    static QByteArray userAgent();

Q_SIGNALS:
    void sig_Finished(const CCoverArtHttp::httpInfo *info);
    void sig_coverArtFinished(int id, bool error);

public Q_SLOTS:
    void slot_readData(const BASS::HttpWire::Response &header);
    void slot_stateChanged(int state);
    void slot_requestStarted(int httpId);
    void slot_requestFinished(int httpId, bool error);
    void slot_readResponseHeader(const BASS::HttpWire::Response &header);
    void slot_Redirect();

private:
    httpInfo *findByHttpId(int httpId) const;
    int sendRequest(const QString &address, bool tolerant, QString *usedUrl);
    int nextId();
    void report(const QSharedPointer<httpInfo> &info);

    HttpWire *m_http;
    QQueue<int> m_pendingRedirects;   // HTTP ids whose redirect is due
    bool m_redirect = false;
    QString m_emptyText;
    QList<QSharedPointer<httpInfo>> m_requests;
    int m_lastId = 0;
    QString m_lastError;
};

} // namespace BASS
