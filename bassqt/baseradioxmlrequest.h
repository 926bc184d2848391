#pragma once

#include "baseradioxmlparser.h"
#include "httpwire.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QScopedPointer>
#include <QSslError>
#include <QString>
#include <QXmlStreamReader>

#include <memory>

class QNetworkAccessManager;
class QTimer;

namespace QT_EXT {
class ReplyInflater;
}

namespace BASS {

class BaseRadioAPI;
using QT_EXT::ReplyInflater;

// One web request of a directory client: its URL and parse kind, the reply
// text and the XML reader fed with it, the status read from the reply, and
// the transport that carries it (created on first use, owned).
class BaseRadioXmlRequest : public QObject
{
    Q_OBJECT
public:
    explicit BaseRadioXmlRequest(BaseRadioAPI *client = nullptr);
    ~BaseRadioXmlRequest() override;

    const QString &errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString &text) { m_errorMessage = text; }
    int resultCode() const { return m_resultCode; }
    void setResultCode(int code) { m_resultCode = code; }
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    bool isStopped() const { return m_stopped; }
    void setStopped(bool on) { m_stopped = on; }
    bool isRunning() const { return m_running; }
    void setRunning(bool on) { m_running = on; }
    int requestType() const { return m_requestType; }
    void setRequestType(int type) { m_requestType = type; }
    bool isFinished() const { return m_finished; }
    void markFinished(bool on = true) { m_finished = on; }
    BaseRadioXmlParser &parser() { return m_parser; }
    // The reply text received so far, up to its first KeptReplyBytes (a
    // status envelope is short; a long list is read as it comes, not kept).
    QString data() const { return QString::fromUtf8(m_received); }
    // The size of the whole reply text received so far.
    qint64 receivedBytes() const { return m_receivedBytes; }
    void setData(const QString &text);
    const QString &url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    QXmlStreamReader &reader() { return m_reader; }
    int kind() const { return m_kind; }
    BaseRadioAPI *client() const { return m_client; }
    void setClient(BaseRadioAPI *client) { m_client = client; }

    // A status-only reply was read: its envelope is read when it finishes.
    bool isEnvelopePending() const { return m_envelopePending; }
    void setEnvelopePending(bool on) { m_envelopePending = on; }

    // The most bytes read of one reply; reading stops past them.
    static constexpr int MaxReplyBytes = 32 * 1024 * 1024;
    static constexpr int KeptReplyBytes = 1024 * 1024;
    // Time-out of a request's connection and of a reply that stalls: the
    // time in which the first bytes must come, and then every further
    // ProgressBytes (a trickle counts as a stall). Program-wide; 30 s.
    static int transferTimeout();
    static void setTransferTimeout(int ms);
    static constexpr int ProgressBytes = 512;

    // The most station records read of this reply (0: no limit); reading
    // stops at the first record past them.
    void setMaxRecords(int count) { m_maxRecords = count; }
    // A record is about to be reported: true when it may be, false (and the
    // reading stops) when the reply already gave its maximum.
    bool admitRecord();
    void countRecord() { ++m_records; }
    // The reading goes on: not stopped and no limit reached.
    bool readsOn() const { return !m_stopped && !m_overLimit; }

    void clear();
    void prepare(int kind, bool clearFirst);
    // The transport's error text, or the text of the failure that ended the
    // request (a reply not in the correct format, too large, an HTTP
    // status, a time-out).
    QString errorString() const;
    void connectTransport();
    // The data path of an asynchronous reply: decode, append, parse. The
    // reader is fed up to the end of the last complete closing tag, so a
    // handler that reads an element's text never gets half of it; the rest
    // follows with the next piece or at the end of the transfer.
    void appendData(const QByteArray &bytes);
    // Feeds and parses what appendData held back.
    void flushData();

    HttpWire *http();
    int httpId() const { return m_httpId; }
    void setHttpId(int id) { m_httpId = id; }
    QNetworkAccessManager *networkManager();
    void setNetworkReply(QNetworkReply *reply);
    // Aborts the transport, keeping its objects.
    void abortTransport();

public Q_SLOTS:
    void slot_readyRead();
    void slot_replyFinished(QNetworkReply *reply);
    void slot_requestStarted(int httpId);
    void slot_readResponse(int httpId, bool error);
    void slot_readData(const BASS::HttpWire::Response &header);
    void slot_readProgress(qint64 done, qint64 total);
    void slot_downloadProgress(qint64 received, qint64 total);
    void slot_sslErrors(const QList<QSslError> &errors);

private:
    void onResponseHeader(const HttpWire::Response &header);
    QByteArray decodePiece(const QByteArray &bytes, bool last);
    // Keeps the text for data() while it fits in KeptReplyBytes; counts it all.
    void keepReceived(const QByteArray &text);
    void finishTransport(bool error);
    void feed(const QByteArray &text);
    // Ends the request as failed with the message (reported once).
    void fail(const QString &message);
    // Reads what the transport holds, a slice of work at a time.
    void readSlices();
    void startTimer();
    void onTimeout();
    // Refuses a reply whose status or type is no reply of the service.
    bool refusesReply(int status, const QByteArray &reason, const QByteArray &contentType);
    // The next piece of the network reply's body, inflated when it came
    // compressed; empty when nothing more is there yet. A compressed body
    // that cannot be read fails the request.
    QByteArray nextReplyPiece();
    // The whole body of a reply read at its end, inflated up to the limit;
    // false (the request failed) when it is larger or cannot be read.
    bool readWholeReply(QByteArray &body);
    void takeEncoding();

    QString m_errorMessage;
    int m_resultCode = 0;
    HttpWire *m_http = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;
    int m_id = 0;
    int m_httpId = 0;
    bool m_stopped = false;
    bool m_running = false;
    int m_requestType = 0;
    BaseRadioAPI *m_client = nullptr;
    bool m_finished = false;
    QXmlStreamReader m_reader;
    BaseRadioXmlParser m_parser;
    QByteArray m_received;            // the head of the reply as read, valid UTF-8
    qint64 m_receivedBytes = 0;
    QString m_url;
    int m_kind = 0;
    bool m_envelopePending = false;
    bool m_rejected = false;          // the server answered with a status we do not read
    bool m_headerSeen = false;
    QByteArray m_heldBack;            // received, not yet given to the reader
    int m_heldScanned = 0;            // how far m_heldBack was searched for tag ends
    int m_openEndTag = -1;            // a "</" in m_heldBack whose ">" has not come
    QByteArray m_undecoded;           // a UTF-8 sequence a piece ended inside
    bool m_started = false;           // the first bytes of the reply were decoded
    bool m_readerLocked = false;      // the reader reads UTF-8 whatever the reply says
    int m_maxRecords = 0;
    int m_records = 0;
    bool m_overLimit = false;
    QString m_failure;                // the text of the failure that ended the request
    QByteArray m_inbox;               // bytes of the HTTP road waiting for their slice
    bool m_sliceQueued = false;
    bool m_transportDone = false;     // the transport ended; the rest is read first
    bool m_transportError = false;
    QTimer *m_timer = nullptr;
    qint64 m_sinceProgress = 0;       // bytes received when the time-out last restarted
    // The body's inflater when the network reply came compressed (the
    // request asks for gzip and inflates it itself, counting what comes out).
    std::unique_ptr<ReplyInflater> m_inflater;
};

} // namespace BASS

Q_DECLARE_METATYPE(const BASS::BaseRadioXmlRequest *)
