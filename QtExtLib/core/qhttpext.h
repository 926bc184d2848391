#pragma once

#include <QAuthenticator>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QStringList>

#include <functional>

#include "boundedreply.h"

class QFile;
class QPixmap;

namespace QT_EXT {

// Asynchronous HTTP client. Start a request with get(), post(),
// getWithParams() or download(), keep the id it returns and match it against
// httpInfo::id in sig_Finished / signal_Finished. The record handed to those
// signals is only valid during the signal: copy what you need, and accept a
// null record (a reply whose record was released while it ran).
class QHttpExt : public QObject
{
    Q_OBJECT
public:
    struct httpInfo
    {
        QFile *file = nullptr;      // owned; body streams into it
        int id = 0;
        bool error = false;
        bool rawOnly = false;
        bool done = false;
        bool showErrors = false;
        QString url;
        QString text;
        QString errorText;
        QByteArray data;
        QString redirectUrl;
        QNetworkReply *reply = nullptr;

        // Bookkeeping of this client (not part of what receivers read).
        qint64 resumeOffset = 0;    // > 0: the file holds a partial body
        QByteArray resendBody;      // body re-sent on a 307/308 redirect
        QStringList visitedUrls;    // URLs of the redirect chain so far
        bool wroteBody = false;     // the current reply has started the file
        QString failText;           // why the request failed on our side
        bool keepPartialFile = false; // aborted to go on later: the file stays

        httpInfo() = default;
        httpInfo(const httpInfo &) = delete;
        httpInfo &operator=(const httpInfo &) = delete;
        ~httpInfo();
        void clear();
    };

    explicit QHttpExt(QObject *parent = nullptr);
    ~QHttpExt() override;

    int get(const QString &url, bool showErrors = false);
    int post(const QString &url, const QMap<QString, QString> &fields, bool showErrors = false);
    int post(const QString &url, const QByteArray &body, bool showErrors = false);
    int getWithParams(const QString &url, const QMap<QString, QString> &params, bool showErrors = false);
    int download(const QString &url, const QString &filePath, bool showErrors = false,
                 bool overwrite = false, qint64 resumeOffset = 0);
    int request(const QNetworkRequest &request, bool showErrors = false);
    // A POST of the body with the request's own headers (its Content-Type
    // stays; without one the body goes as a form).
    int post(const QNetworkRequest &request, const QByteArray &body, bool showErrors = false);
    bool getSync(const QString &url, QString &result);

    // Ends every running request. Quietly: no error box, and a download
    // keeps the part of its file it has written (to go on from later).
    int abortAll(bool quietly = false);
    int abort() { return abortAll(); }
    bool isBusy() const { return !runningReplies.isEmpty(); }

    QString errorString() const { return errorText; }
    void setErrorString(const QString &text) { errorText = text; }

    void releaseRequest(int id);
    void releaseRequest(const httpInfo *info);
    void showReplyHeaders(const httpInfo *info);

    // The records this client holds (reported ones wait for the next finish).
    int recordCount() const { return records.size(); }
    // The record of a request the client still knows (until it is released
    // after its finished signals); null otherwise.
    const httpInfo *findRequest(int id) const;

    static QString encodeParam(const QString &text);
    static QByteArray encodeForm(const QMap<QString, QString> &fields);
    static int urlHash(const QString &text);
    static QString networkErrorText(int code);

    void setRawOnly(bool on) { rawOnly = on; }
    void setBrowserHeaders(bool on) { browserHeaders = on; }
    void setDetectEncodedUrls(bool on) { detectEncodedUrls = on; }
    void setUserAgent(const QString &agent) { m_userAgent = agent; }
    QString userAgent() const { return m_userAgent; }
    void setProxy(const QNetworkProxy &proxy);
    // Credentials offered to a server that asks for them, bound to one host:
    // the given one, or else the host of the next request this client starts.
    // They are never offered to another host (a redirect elsewhere prompts).
    void setAuthenticator(const QAuthenticator &auth, const QString &host = QString());
    void setCredentials(const QString &user, const QString &password, const QString &host = QString());
    const QAuthenticator *credentials() const { return presetCredentials; }
    QString credentialsHost() const { return presetCredentialsHost; }

    // The sign-in prompt. Tests answer it through a process-wide hook: it gets
    // what the prompt would show and returns true to sign in with the user and
    // password it fills in, false to cancel. The test suites install a
    // default hook that fails the running test for a prompt it did not answer.
    struct AuthPrompt
    {
        QString realm;
        QString site;           // the reply's URL, or the proxy's host
        bool proxy = false;
    };
    using AuthPromptHook = std::function<bool(const AuthPrompt &prompt, QString &user, QString &password)>;
    static AuthPromptHook setAuthPromptHook(AuthPromptHook hook);

    // The icon of a web page: the page names it in a link, else it is
    // "/favicon.ico" of the page's host. Reported by signal_favIconReady.
    bool downloadFavIcon(const QString &pageUrl);
    // Fetches an image into the picture, which the receiver of
    // signal_imageReady and signal_favIconReady owns from then on.
    bool downloadImage(const QString &imageUrl, QPixmap *pixmap);
    // The icon URL a page names (href resolved against the page's URL).
    static QString favIconUrl(const QString &pageText, const QUrl &pageUrl);

    // The bounds of every reply this client reads (size, time-outs); a
    // download to a file has no size cap and no time limit for the whole.
    void setReplyBounds(const ReplyBounds &bounds) { manager.setBounds(bounds); }

    // Redirect hops one request may take before it fails.
    void setMaxRedirects(int hops) { maxRedirects = hops; }
    // Time limit of getSync() in milliseconds (0: none).
    void setSyncTimeout(int ms) { syncTimeoutMs = ms; }

    // The User-Agent this client sends: its own, else the global one, else
    // the built-in one.
    QString effectiveUserAgent() const;

    static QString globalUserAgent();
    static void setGlobalUserAgent(const QString &agent);
    static QString defaultUserAgent();
    static QList<QSslCertificate> &caCertificates();
    static void addCaCertificate(const QSslCertificate &certificate);
    // An https request trusts the added authorities beside the system's
    // (errors are never ignored); any other request is left as it is.
    static void applySslConfiguration(QNetworkRequest &request);

signals:
    void sig_Initializing(QNetworkRequest &request);
    void sig_Started(const QHttpExt::httpInfo *info);
    void sig_Finished(const QHttpExt::httpInfo *info);
    void signal_Started(const QT_EXT::QHttpExt::httpInfo *info);
    void signal_Finished(const QT_EXT::QHttpExt::httpInfo *info);
    void sig_ReadProgress(qint64 received, qint64 total);
    void signal_favIconReady(QString url, QPixmap *pixmap, QString name);
    void signal_imageReady(QString url, QPixmap *pixmap, QString name);

protected slots:
    void slot_getSyncFinished(QNetworkReply *reply);
    void slot_replyFinished(QNetworkReply *reply);
    void slot_ReadyRead();
    void slot_Error(QNetworkReply::NetworkError code);
    void slot_NAM_sslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    void slot_SSLErrors(const QList<QSslError> &errors);
    virtual void slot_authenticationRequired(QNetworkReply *reply, QAuthenticator *auth);
    virtual void slot_proxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *auth);
    void slot_readProgress64(qint64 received, qint64 total);
    void slot_downloadImage();
    void slot_downloadFavIconFinished(QNetworkReply *reply);
    void slot_downloadImageFinished(QNetworkReply *reply);

protected:
    QUrl parseUrl(const QString &text) const;
    int startRequest(const QString &url, QFile *file, bool showErrors, httpInfo *info);
    int sendRequest(QNetworkRequest &request, QFile *file, bool showErrors, httpInfo *info);
    bool followRedirect(httpInfo *info);
    // The request to the address carries a password or cookies.
    bool carriesSecrets(const QUrl &url) const;
    static int defaultPort(const QUrl &url);
    void releaseFinished();
    void resetError() { errorText.clear(); }
    httpInfo *findRecord(const QNetworkReply *reply) const;
    void reportError(bool show) const;
    virtual bool confirmOverwrite(const QString &path);
    void finishRecord(httpInfo *info);
    bool writeToFile(httpInfo *info);
    static QString replyErrorText(const QNetworkReply *reply);

    BoundedNetworkAccessManager manager;
    QMap<int, QNetworkReply *> runningReplies;
    QString errorText;
    QByteArray postData;
    QString rangeValue;
    QString syncResult;
    bool rawOnly = false;
    bool browserHeaders = false;
    bool detectEncodedUrls = true;
    QList<httpInfo *> records;
    QString m_userAgent;
    QMap<QNetworkReply *, QPixmap *> imageReplies;
    QNetworkProxy proxy;
    QAuthenticator *presetCredentials = nullptr;
    QString presetCredentialsHost;
    // One manager for every icon and image fetch of this client.
    BoundedNetworkAccessManager *imageManager = nullptr;
    QNetworkAccessManager *iconManager();
    bool askCredentials(const AuthPrompt &prompt, QAuthenticator *auth);

    int nextId = 0;
    int maxRedirects = 10;
    int syncTimeoutMs = 30000;
    int syncDepth = 0;
    bool syncTimedOut = false;
};

} // namespace QT_EXT
