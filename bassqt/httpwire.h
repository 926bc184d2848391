#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQueue>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

class QTcpSocket;
class QTimer;

namespace BASS {

// A small HTTP/1.1 client over QTcpSocket / QSslSocket that sends exactly the
// request it is given: method, target, header fields in the order given and
// an optional body, also with GET. Requests of one object run one after the
// other, each on its own connection. The look-ups that need full control of
// the request line use it where QNetworkAccessManager would rewrite it.
//
// Certificate errors are reported through sslErrors() and never ignored: the
// request then ends with an error. Extra CA certificates may be added to the
// system ones.
class HttpWire : public QObject
{
    Q_OBJECT
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    struct Request
    {
        QString host;
        quint16 port = 0;           // 0: 80, or 443 when secure
        bool secure = false;
        QByteArray method = "GET";
        QByteArray target = "/";    // sent as it stands
        HeaderList headers;         // sent in this order
        QByteArray body;
        QString user;               // Basic authorisation when not empty
        QString password;
    };

    struct Response
    {
        bool valid = false;
        int status = 0;
        QByteArray reason;
        QByteArray version;
        HeaderList headers;

        QByteArray header(const QByteArray &name) const; // case-insensitive, first match
        bool hasHeader(const QByteArray &name) const;
    };

    explicit HttpWire(QObject *parent = nullptr);
    ~HttpWire() override;

    // Queues the request; returns its id (program-wide counter, never 0).
    int send(const Request &request);
    // Ends the running request with an error (reported) and drops the queued
    // ones without a report.
    void abort();

    int currentId() const { return m_current ? m_current->id : 0; }
    // True while the request waits behind the running one.
    bool isQueued(int id) const;
    QString errorString() const { return m_errorString; }
    // The header of the last response received (also while its body arrives).
    const Response &lastResponse() const { return m_response; }
    // Body bytes received and not yet read.
    qint64 bytesAvailable() const { return m_unread.size(); }
    QByteArray readAll();

    // Inactivity limit in milliseconds (default 30000); 0: none.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }
    // Largest header and body accepted (bytes).
    void setMaxBodySize(qint64 bytes) { m_maxBody = bytes; }
    void setCaCertificates(const QList<QSslCertificate> &certificates) { m_extraCas = certificates; }

    // The bytes that go over the wire for a request (header block and body).
    static QByteArray requestBytes(const Request &request);
    static quint16 effectivePort(const Request &request);
    // Percent-encodes the bytes that cannot stand in a request line (blanks,
    // controls, non-ASCII and a few unsafe signs); "%" escapes stay.
    static QByteArray safeTarget(const QByteArray &target);

Q_SIGNALS:
    void requestStarted(int id);
    void responseHeaderReceived(const BASS::HttpWire::Response &response);
    void readyRead(const BASS::HttpWire::Response &response);
    void dataReadProgress(qint64 done, qint64 total);
    void requestFinished(int id, bool error);
    void sslErrors(const QList<QSslError> &errors);
    void done(bool error);

private:
    struct Pending
    {
        int id = 0;
        Request request;
    };
    enum class Stage { StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };

    void startNext();
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onSocketError();
    void onTimeout();
    bool parseIncoming();       // false: the request ended (finished or failed)
    bool parseHeaderBlock();
    void appendBody(const QByteArray &bytes);
    void finish(bool error, const QString &errorText = QString());
    void dropSocket();
    void restartTimer();

    QQueue<Pending> m_queue;
    QScopedPointer<Pending> m_current;
    QPointer<QTcpSocket> m_socket;
    QTimer *m_timer = nullptr;
    QByteArray m_in;
    QByteArray m_unread;
    Response m_response;
    Stage m_stage = Stage::StatusLine;
    qint64 m_expected = -1;     // body bytes still to come; -1: until close
    qint64 m_received = 0;
    qint64 m_total = 0;
    qint64 m_chunkLeft = 0;
    bool m_bodyless = false;
    QString m_errorString;
    int m_timeoutMs = 30000;
    qint64 m_maxBody = 64 * 1024 * 1024;
    QList<QSslCertificate> m_extraCas;
    bool m_finishing = false;
};

} // namespace BASS

Q_DECLARE_METATYPE(BASS::HttpWire::Response)
