#pragma once
// The one road every reply from outside takes: a cap on its size, checked
// against what the server announces before a byte is read and against what
// arrives while it is read (the bytes on the wire and, for a compressed
// body, the inflated ones, which are inflated a slice at a time), time-outs,
// and for the web views a check of the size a picture claims before the
// engine decodes it. A reply that meets a bound ends at once with a notice
// that says which one; the bytes it holds never pass the cap.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>

#include <memory>

class QTimer;

namespace QT_EXT {

class ReplyInflater;

struct ReplyBounds
{
    // The most body bytes a reply may bring, counted on the wire and after
    // inflating; 0: no cap (a body written to a file as it comes).
    qint64 maxBodyBytes = 32 * 1024 * 1024;
    // At the cap the reply ends as a success with the bytes up to it (the
    // head of a playlist is all it gives) instead of failing.
    bool cutAtLimit = false;
    // Fails when no byte came for this long; 0: never.
    int idleTimeoutMs = 30000;
    // Fails when the whole reply took longer; 0: no limit.
    int totalTimeoutMs = 300000;
    // A body that is a picture is held whole and handed on only when the
    // size its header claims lies within the outside pictures' limits.
    bool checkPictures = false;

    // The bounds of the kinds of replies the program reads.
    static ReplyBounds pages();      // what the web views of the program fetch
    static ReplyBounds logos();      // station logos, covers, icons
    static ReplyBounds playlists();  // playlists and station pages
    static ReplyBounds files();      // a body written to a file as it comes
};

// What the road has seen since the counters were last reset (process-wide,
// GUI thread): the most bytes one reply held at once, and how many replies
// a bound ended.
struct ReplyRoadCounters
{
    qint64 largestHeldBytes = 0;
    int boundsMet = 0;
};

class BoundedReply : public QNetworkReply
{
    Q_OBJECT
public:
    // Slices in which the wire is read and a body inflated.
    static constexpr int SliceBytes = 64 * 1024;

    BoundedReply(QNetworkReply *inner, const ReplyBounds &bounds, QObject *parent = nullptr);
    ~BoundedReply() override;

    void abort() override;
    void close() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }
    void ignoreSslErrors() override;

    const ReplyBounds &bounds() const { return m_bounds; }
    // Why the road ended the reply; empty while no bound was met.
    QString boundNotice() const { return m_notice; }

    static ReplyRoadCounters counters();
    static void resetCounters();
    // The notice of a reply the road ended, else empty (any reply).
    static QString noticeOf(const QNetworkReply *reply);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    void ignoreSslErrorsImplementation(const QList<QSslError> &errors) override;

private:
    void copyMetaData();
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void pull();
    bool append(const QByteArray &bytes);
    void hit(const QString &notice);
    void fail(const QString &notice, NetworkError code);
    void complete();
    void release();
    bool checkPicture();
    bool holding() const;
    QString hostName() const;
    QString sizeText() const;

    QPointer<QNetworkReply> m_inner;
    ReplyBounds m_bounds;
    std::unique_ptr<ReplyInflater> m_inflater;
    QTimer *m_idle = nullptr;
    QTimer *m_total = nullptr;
    QByteArray m_held;          // bytes not yet read by the receiver
    QString m_notice;
    qint64 m_wire = 0;
    qint64 m_body = 0;
    qint64 m_peakHeld = 0;     // the most bytes held at once
    bool m_metaSeen = false;
    bool m_sniffed = false;     // the body's start was looked at for a picture
    bool m_picture = false;     // the body is a picture: held until it is whole
    bool m_done = false;
};

// A network manager whose http(s) replies go through the bounded road. It
// asks for compressed bodies itself so that they are inflated here, in
// slices, and never by the network stack in one piece.
class BoundedNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    // A request whose body is written to a file as it comes: no size cap
    // and no time limit for the whole, the other bounds stay.
    static constexpr QNetworkRequest::Attribute StreamedBodyAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 87);

    explicit BoundedNetworkAccessManager(QObject *parent = nullptr);
    explicit BoundedNetworkAccessManager(const ReplyBounds &bounds, QObject *parent = nullptr);

    void setBounds(const ReplyBounds &bounds) { m_bounds = bounds; }
    const ReplyBounds &bounds() const { return m_bounds; }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData = nullptr) override;

private:
    ReplyBounds m_bounds;
};

} // namespace QT_EXT
