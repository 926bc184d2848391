/*
 * Runs GET, POST, download and icon requests for one client object. The public calls lead through
 * startRequest() to sendRequest(), which creates an httpInfo record; slot_replyFinished() later
 * finds that record, follows a redirect with it or delivers it through the finished signals and
 * clears it. The members postData and rangeValue carry a body and a range from the calling
 * function to sendRequest(), so they must be empty again after each start. Icons use a second
 * manager without records, and getSync() uses a manager of its own inside a nested event loop.
 */
#include "qhttpext.h"

#include <iterator>

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include "busycursor.h"
#include "messageboxes.h"
#include "qtextparse.h"
#include "ui_httpauthdialog.h"
#include "outsidepictures.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPixmap>

Q_LOGGING_CATEGORY(lcHttp, "ondavia.http", QtInfoMsg)

namespace QT_EXT {

namespace {

QHttpExt::AuthPromptHook &authPromptHookStorage()
{
    static QHttpExt::AuthPromptHook hook;
    return hook;
}

QString &globalAgentStorage()
{
    static QString agent;
    return agent;
}

// Other 3xx answers, such as 300 or 304, are treated as ordinary answers and delivered to the
// receiver.
bool isFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Gives 0 when the reply has no HTTP status, for example when the connection failed before any
// header came.
int httpStatus(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isFetchableScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

// ---------------------------------------------------------------- httpInfo

QHttpExt::httpInfo::~httpInfo()
{
    // The record owns its file, and deleting the file closes it. The reply is only scheduled for
    // deletion, because a record can be destroyed while a signal of that same reply is being
    // handled.
    delete file;
    if (reply)
        reply->deleteLater();
}

// Gives up the file and the reply and makes the record unfindable: with id 0 neither findRequest()
// nor releaseRequest(int) matches it.
void QHttpExt::httpInfo::clear()
{
    delete file;
    file = nullptr;
    if (reply)
        reply->deleteLater();
    reply = nullptr;
    id = 0;
    error = rawOnly = done = showErrors = false;
    url.clear();
    text.clear();
    errorText.clear();
    data.clear();
    redirectUrl.clear();
    resumeOffset = 0;
    resendBody.clear();
    visitedUrls.clear();
    wroteBody = false;
    keepPartialFile = false;
    failText.clear();
}

// ---------------------------------------------------------------- client

QHttpExt::QHttpExt(QObject *parent)
    : QObject(parent)
{
    // Both spellings of the record type, so queued receivers and spies work.
    static const bool registered = [] {
        qRegisterMetaType<const QHttpExt::httpInfo *>("const QHttpExt::httpInfo*");
        qRegisterMetaType<const QHttpExt::httpInfo *>("const QT_EXT::QHttpExt::httpInfo*");
        return true;
    }();
    Q_UNUSED(registered)
    connect(&manager, &QNetworkAccessManager::finished, this, &QHttpExt::slot_replyFinished);
    connect(&manager, &QNetworkAccessManager::authenticationRequired, this,
            &QHttpExt::slot_authenticationRequired);
    connect(&manager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &QHttpExt::slot_proxyAuthenticationRequired);
    connect(&manager, &QNetworkAccessManager::sslErrors, this, &QHttpExt::slot_NAM_sslErrors);
}

QHttpExt::~QHttpExt()
{
    // Requests still running end with the manager, without finished signals.
    manager.disconnect(this);
    if (imageManager)
        imageManager->disconnect(this);
    // The replies outlive this loop because their deletion is deferred. Each is disconnected
    // first, so none can call a slot of a client that is being destroyed.
    for (httpInfo *info : qAsConst(records)) {
        if (info->reply)
            info->reply->disconnect(this);
        delete info;
    }
    records.clear();
    delete presetCredentials;
}

QString QHttpExt::globalUserAgent()
{
    return globalAgentStorage();
}

void QHttpExt::setGlobalUserAgent(const QString &agent)
{
    globalAgentStorage() = agent;
}

QString QHttpExt::defaultUserAgent()
{
    return QStringLiteral(
        "Mozilla/5.0 (Windows; U; Windows NT 6.0; en-US; rv:1.9.2.3) Gecko/20100401 Firefox/3.6.3");
}

QList<QSslCertificate> &QHttpExt::caCertificates()
{
    static QList<QSslCertificate> list;
    return list;
}

// Null certificates and duplicates are dropped. The list is shared by all clients and read when a
// request is sent, so an addition affects later requests only.
void QHttpExt::addCaCertificate(const QSslCertificate &certificate)
{
    if (!certificate.isNull() && !caCertificates().contains(certificate))
        caCertificates().append(certificate);
}

// The client's own agent wins over the process-wide one, and the built-in one is the last resort.
// Setting an empty string therefore means falling back to the next level, not sending an empty
// header.
QString QHttpExt::effectiveUserAgent() const
{
    if (!m_userAgent.isEmpty())
        return m_userAgent;
    if (!globalUserAgent().isEmpty())
        return globalUserAgent();
    return defaultUserAgent();
}

void QHttpExt::setProxy(const QNetworkProxy &value)
{
    proxy = value;
    // A QNetworkProxy made with the default constructor has the type DefaultProxy, which would
    // ignore its host and port; it is taken as an HTTP proxy. sendRequest() applies the proxy only
    // when it has a host name, so an empty one leaves the manager's current proxy in place.
    if (proxy.type() == QNetworkProxy::DefaultProxy)
        proxy.setType(QNetworkProxy::HttpProxy);
}

// Keeps its own copy and replaces the earlier one. With an empty host, sendRequest() binds the
// credentials to the host of the next new request.
void QHttpExt::setAuthenticator(const QAuthenticator &auth, const QString &host)
{
    delete presetCredentials;
    presetCredentials = new QAuthenticator(auth);
    presetCredentialsHost = host;
}

void QHttpExt::setCredentials(const QString &user, const QString &password, const QString &host)
{
    QAuthenticator auth;
    auth.setUser(user);
    auth.setPassword(password);
    setAuthenticator(auth, host);
}

// ---------------------------------------------------------------- helpers

int QHttpExt::urlHash(const QString &text)
{
    // Works from the last character to the first, multiplying by 33. "ab" gives 98 * 33 + 97 =
    // 3331. The unsigned type makes overflow wrap in a defined way; the final cast can yield a
    // negative number.
    quint32 h = 0;
    for (int i = text.size() - 1; i >= 0; --i)
        h = h * 33u + text.at(i).unicode();
    return static_cast<int>(h);
}

// Escapes only these two characters: "a&b?c" becomes "a%26b%3Fc". parseUrl() looks for exactly
// these two escapes and then reads the whole text as readable, not as already encoded.
QString QHttpExt::encodeParam(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("%26"));
    out.replace(QLatin1Char('?'), QLatin1String("%3F"));
    return out;
}

QByteArray QHttpExt::encodeForm(const QMap<QString, QString> &fields)
{
    // The exact bytes the service reads: keys as they stand (they are the
    // program's own field names), values percent-encoded, empty values left
    // out, and an "&" before every entry that follows with a value, so a
    // first entry without a value leaves a leading "&".
    QByteArray body;
    // The map is walked in key order, which fixes the order of the fields. With a empty, b = "x y"
    // and c = "&" the result is "&b=x%20y&c=%26".
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        if (!it.value().isEmpty()) {
            body += it.key().toUtf8();
            body += '=';
            body += QUrl::toPercentEncoding(it.value());
        }
        // Looks one entry ahead, so an empty value in the middle does not double the separator: a
        // = "1", b empty, c = "2" gives "a=1&c=2".
        auto next = std::next(it);
        if (next != fields.constEnd() && !next.value().isEmpty())
            body += '&';
    }
    return body;
}

// The numbers are QNetworkReply::NetworkError values, not HTTP status codes. A code outside the
// table gives an empty string, which replyErrorText() takes as the sign to use Qt's own text.
QString QHttpExt::networkErrorText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("No error condition. Note: When the HTTP protocol returns a redirect no "
                              "error will be reported. You can check if there is a redirect with the "
                              "QNetworkRequest::RedirectionTargetAttribute attribute.");
    case 1:
        return QStringLiteral("The remote server refused the connection (the server is not accepting requests)");
    case 2:
        return QStringLiteral("The remote server closed the connection prematurely, before the entire reply "
                              "was received and processed");
    case 3:
        return QStringLiteral("The remote host name was not found (invalid hostname)");
    case 4:
        return QStringLiteral("The connection to the remote server timed out");
    case 5:
        return QStringLiteral("The operation was canceled via calls to abort() or close() before it was finished.");
    case 6:
        return QStringLiteral("The SSL/TLS handshake failed and the encrypted channel could not be "
                              "established. The sslErrors() signal should have been emitted.");
    case 99:
        return QStringLiteral("An unknown network-related error was detected");
    case 101:
        return QStringLiteral("The connection to the proxy server was refused (the proxy server is not "
                              "accepting requests)");
    case 102:
        return QStringLiteral("The proxy server closed the connection prematurely, before the entire reply "
                              "was received and processed");
    case 103:
        return QStringLiteral("The proxy host name was not found (invalid proxy hostname)");
    case 104:
        return QStringLiteral("The connection to the proxy timed out or the proxy did not reply in time to "
                              "the request sent");
    case 105:
        return QStringLiteral("The proxy requires authentication in order to honour the request but did not "
                              "accept any credentials offered (if any)");
    case 199:
        return QStringLiteral("An unknown proxy-related error was detected");
    case 201:
        return QStringLiteral("The access to the remote content was denied (similar to HTTP error 401)");
    case 202:
        return QStringLiteral("The operation requested on the remote content is not permitted");
    case 203:
        return QStringLiteral("The remote content was not found at the server (similar to HTTP error 404)");
    case 204:
        return QStringLiteral("The remote server requires authentication to serve the content but the "
                              "credentials provided were not accepted (if any)");
    case 205:
        return QStringLiteral("The request needed to be sent again, but this failed for example because the "
                              "upload data could not be read a second time.");
    case 299:
        return QStringLiteral("An unknown error related to the remote content was detected");
    case 301:
        return QStringLiteral("The Network Access API cannot honor the request because the protocol is not known");
    case 302:
        return QStringLiteral("The requested operation is invalid for this protocol");
    case 399:
        return QStringLiteral("A breakdown in protocol was detected (parsing error, invalid or unexpected "
                              "responses, etc.)");
    default:
        return QString();
    }
}

QString QHttpExt::replyErrorText(const QNetworkReply *reply)
{
    // A bound of the road that ended the reply says which one it was.
    const QString notice = BoundedReply::noticeOf(reply);
    if (!notice.isEmpty())
        return notice;
    // Falls back to errorString() for codes without a fixed text, such as 401, Qt's internal
    // server error.
    const QString text = networkErrorText(reply->error());
    return text.isEmpty() ? reply->errorString() : text;
}

QUrl QHttpExt::parseUrl(const QString &text) const
{
    QUrl url;
    if (detectEncodedUrls && text.indexOf(QLatin1Char('%'), 1) >= 0
        && !text.contains(QLatin1String("%26")) && !text.contains(QLatin1String("%3F"))) {
        url = QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
        // Not valid as an encoded URL after all: take it as readable text.
        if (!url.isValid())
            url = QUrl(text, QUrl::TolerantMode);
    } else {
        url = QUrl(text, QUrl::TolerantMode);
    }
    if (detectEncodedUrls && url.toString() == QLatin1String("?"))
        url = QUrl(text, QUrl::TolerantMode);
    return url;
}

void QHttpExt::applySslConfiguration(QNetworkRequest &request)
{
    if (request.url().scheme().toLower() != QLatin1String("https") || caCertificates().isEmpty())
        return;
    // The extra authorities are added to the system's; errors are never ignored.
    QSslConfiguration config = request.sslConfiguration();
    // setCaCertificates() replaces the whole list, so the system's authorities must be put in
    // first; otherwise only the added ones would be accepted.
    QList<QSslCertificate> cas = QSslConfiguration::systemCaCertificates();
    for (const QSslCertificate &cert : qAsConst(caCertificates())) {
        if (!cas.contains(cert))
            cas.append(cert);
    }
    config.setCaCertificates(cas);
    request.setSslConfiguration(config);
}

// Compares with the reply a record holds now. After a redirect the previous hop's reply no longer
// finds the record, and icon replies have none at all.
QHttpExt::httpInfo *QHttpExt::findRecord(const QNetworkReply *reply) const
{
    for (httpInfo *info : records) {
        if (info->reply == reply)
            return info;
    }
    return nullptr;
}

void QHttpExt::reportError(bool show) const
{
    if (show && !errorText.isEmpty())
        msgCritical(errorText);
}

bool QHttpExt::confirmOverwrite(const QString &path)
{
    MessageBoxRequest request;
    request.kind = MessageBoxRequest::Question;
    request.title = tr("Download");
    request.text = tr("There already exists a file called %1 in the current directory. Overwrite?").arg(path);
    request.buttons = MsgOk | MsgCancel;
    // Cancel is the default, so pressing Return keeps the existing file.
    request.defaultButton = MsgCancel;
    // Any answer of the hook other than MsgOk counts as a refusal, and download() then returns 0
    // with the file untouched.
    if (const MessageBoxAnswerHook hook = messageBoxAnswerHook())
        return hook(request) == MsgOk;

    QMessageBox box(QMessageBox::Question, request.title, request.text, QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

// ---------------------------------------------------------------- starting

int QHttpExt::get(const QString &url, bool showErrors)
{
    // A return value of 0 means that no request was started, so no finished signal will follow for
    // this call. The caller has to handle that case at once.
    resetError();
    const QUrl parsed(url);
    if (!parsed.isValid() || url.isEmpty()) {
        errorText = tr("Invalid URL: %1").arg(url);
        if (showErrors)
            msgError(errorText);
        return 0;
    }
    return startRequest(url, nullptr, showErrors, nullptr);
}

int QHttpExt::post(const QString &url, const QMap<QString, QString> &fields, bool showErrors)
{
    return post(url, encodeForm(fields), showErrors);
}

int QHttpExt::post(const QString &url, const QByteArray &body, bool showErrors)
{
    // sendRequest() reads the body from this member and chooses POST because it is not empty. An
    // empty body, also one from a form whose values are all empty, therefore goes out as a GET.
    postData = body;
    const int id = get(url, showErrors);
    // A body that could not be sent must not ride along with a later request.
    postData.clear();
    return id;
}

int QHttpExt::getWithParams(const QString &url, const QMap<QString, QString> &params, bool showErrors)
{
    // An invalid address is passed on unchanged, so that get() reports it in the usual way.
    QString text = url;
    const QByteArray query = encodeForm(params);
    if (!query.isEmpty()) {
        QUrl parsed = parseUrl(url);
        if (parsed.isValid() && !url.isEmpty()) {
            QString existing = parsed.query(QUrl::FullyEncoded);
            if (!existing.isEmpty() && !existing.endsWith(QLatin1Char('&')))
                existing += QLatin1Char('&');
            parsed.setQuery(existing + QString::fromLatin1(query), QUrl::StrictMode);
            text = parsed.toString(QUrl::FullyEncoded);
        }
    }
    return get(text, showErrors);
}

int QHttpExt::download(const QString &url, const QString &filePath, bool showErrors, bool overwrite,
                       qint64 resumeOffset)
{
    if (url.isEmpty() || filePath.isEmpty())
        return 0;

    QFileInfo fi(filePath);
    // An offset counts only when there is a file to continue. For a missing file or a negative
    // offset the download starts from byte 0.
    qint64 offset = fi.exists() ? resumeOffset : 0;
    if (offset < 0)
        offset = 0;
    if (offset == 0 && fi.exists()) {
        if (!overwrite && !confirmOverwrite(filePath))
            return 0;
        QFile::remove(filePath);
    }

    auto *file = new QFile(filePath);
    bool opened = false;
    if (offset > 0) {
        // Append mode keeps the bytes already there. With a file of 1000 bytes and an offset of
        // 600 the file is cut to 600 and "bytes=600-" is asked for; with only 400 bytes the offset
        // becomes 400. An empty file ends with offset 0 and no range.
        opened = file->open(QIODevice::WriteOnly | QIODevice::Append);
        if (opened) {
            // Resume right after the bytes the file really holds up to the offset.
            if (file->size() > offset)
                file->resize(offset);
            offset = file->size();
            if (offset > 0)
                rangeValue = QStringLiteral("bytes=%1-").arg(offset);
        }
    } else {
        QFile::remove(filePath);
        opened = file->open(QIODevice::WriteOnly | QIODevice::Truncate);
    }

    if (!opened) {
        // The reason is copied because the file object is deleted before the function returns.
        const QString reason = file->errorString();
        if (showErrors) {
            msgInformation(tr("Unable to save file.") + QLatin1String("<br><br>") + filePath
                           + QLatin1String("<br><br><b>") + reason + QLatin1String("</b>"));
        }
        errorText = reason;
        delete file;
        rangeValue.clear();
        return 0;
    }

    // Once an id comes back, the file belongs to the record. With 0 it still belongs to this
    // function, which deletes the object and removes a freshly created file, but leaves a resumed
    // one on disk.
    const int id = startRequest(url, file, showErrors, nullptr);
    if (id == 0) {
        delete file;
        if (offset == 0)
            QFile::remove(filePath);
        return 0;
    }
    // The record is made inside startRequest(), so the offset can be entered only now. Receivers
    // of sig_Started have therefore seen it as 0.
    for (httpInfo *info : qAsConst(records)) {
        if (info->id == id && info->file == file)
            info->resumeOffset = offset;
    }
    return id;
}

// Sends the request with the caller's own headers: the user agent, cache and accept headers of
// startRequest() are not added. The copy is needed because sendRequest() changes its argument.
int QHttpExt::request(const QNetworkRequest &req, bool showErrors)
{
    QNetworkRequest copy(req);
    return sendRequest(copy, nullptr, showErrors, nullptr);
}

int QHttpExt::post(const QNetworkRequest &req, const QByteArray &body, bool showErrors)
{
    resetError();
    postData = body;
    QNetworkRequest copy(req);
    const int id = sendRequest(copy, nullptr, showErrors, nullptr);
    postData.clear();
    return id;
}

// A null info starts a new request; a record passed in continues that one, which is how
// followRedirect() keeps the id and the file over several hops.
int QHttpExt::startRequest(const QString &urlText, QFile *file, bool showErrors, httpInfo *info)
{
    QNetworkRequest req(parseUrl(urlText));
    req.setRawHeader("User-Agent", effectiveUserAgent().toLatin1());
    if (browserHeaders) {
        req.setRawHeader("Accept-Charset", "ISO-8859-1,utf-8;q=0.7,*;q=0.7");
        req.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    }
    req.setRawHeader("Cache-Control", "no-cache");
    if (!rangeValue.isEmpty())
        req.setRawHeader("Range", rangeValue.toLatin1());
    return sendRequest(req, file, showErrors, info);
}

int QHttpExt::sendRequest(QNetworkRequest &req, QFile *file, bool showErrors, httpInfo *info)
{
    // The signal goes out before the redirect policy, the streaming mark and the TLS configuration
    // are set, so those hold whatever a receiver does.
    emit sig_Initializing(req);
    // The range is already in the header at this point. Left set, it would go out with the next
    // request too.
    rangeValue.clear();

    // Redirects are followed by this client, so they stay bounded and visible.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A body written to a file as it comes is held by nobody: no size cap.
    req.setAttribute(BoundedNetworkAccessManager::StreamedBodyAttribute, file != nullptr);
    applySslConfiguration(req);
    if (!proxy.hostName().isEmpty())
        manager.setProxy(proxy);

    QNetworkReply *reply = nullptr;
    // Kept as a copy, because postData is cleared below while the record needs the body in case a
    // 307 or 308 asks for it again.
    const QByteArray body = postData;
    if (postData.isEmpty()) {
        reply = manager.get(req);
    } else {
        // A request that names its own content type keeps it.
        if (!req.hasRawHeader("Content-Type"))
            req.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded;charset=UTF-8"));
        req.setHeader(QNetworkRequest::ContentLengthHeader, postData.size());
        reply = manager.post(req, postData);
    }
    if (!reply)
        return 0;
    postData.clear();

    // These are the signals of the single reply. Its end is not connected here, since it arrives
    // through the manager's finished signal.
    connect(reply, &QNetworkReply::readyRead, this, &QHttpExt::slot_ReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &QHttpExt::slot_readProgress64);
    connect(reply, &QNetworkReply::errorOccurred, this, &QHttpExt::slot_Error);
    connect(reply, &QNetworkReply::sslErrors, this, &QHttpExt::slot_SSLErrors);

    const QString fullUrl = req.url().toString();
    // Credentials given without a host are tied to the host of the first new request. A redirect
    // hop comes with a record and skips this, so it cannot tie them to another host.
    if (!info && presetCredentials && presetCredentialsHost.isEmpty())
        presetCredentialsHost = req.url().host();
    if (!info) {
        // The record enters the list before the started signals, so a receiver can already look it
        // up by its id. The id 0 is never given out because it stands for a failed start. The list
        // of visited addresses begins with the first one.
        info = new httpInfo;
        info->rawOnly = rawOnly;
        info->showErrors = showErrors;
        info->file = file;
        // Ids count up per client, so two requests never share one.
        if (++nextId <= 0)
            nextId = 1;
        info->id = nextId;
        info->reply = reply;
        info->url = fullUrl;
        info->resendBody = body;
        info->visitedUrls.append(fullUrl);
        records.append(info);
        emit sig_Started(info);
        emit signal_Started(info);
    } else if (info->reply && info->reply != reply) {
        // On a redirect hop the previous reply is cut off before it is scheduled for deletion, so
        // its remaining signals do not reach this client.
        info->reply->disconnect(this);
        info->reply->deleteLater();
    }
    // The next relative redirect is resolved against this address, so it has to follow each hop.
    info->url = fullUrl;
    info->reply = reply;
    // Makes writeToFile() judge the new reply's status afresh before its first byte is written.
    info->wroteBody = false;
    runningReplies.insert(info->id, reply);
    return info->id;
}

// ---------------------------------------------------------------- replies

void QHttpExt::slot_ReadyRead()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    httpInfo *info = reply ? findRecord(reply) : nullptr;
    // Without a file the bytes stay in the reply, and slot_replyFinished() reads them in one
    // piece.
    if (!info || !info->file)
        return;
    writeToFile(info);
}

bool QHttpExt::writeToFile(httpInfo *info)
{
    QNetworkReply *reply = info->reply;
    // After a first failure nothing more is written, and the first reason is kept.
    if (!reply || !info->failText.isEmpty())
        return false;
    const int status = httpStatus(reply);
    // Only a successful answer goes into the file; redirect and error pages
    // stay in the reply, so a partial download is never spoilt.
    if (status != 0 && (status < 200 || status >= 300))
        return false;
    // Runs once per reply. The file was opened in append mode, so after it is emptied the next
    // write lands at byte 0. Setting the offset to 0 also makes slot_replyFinished() treat a later
    // failure as that of a fresh download.
    if (!info->wroteBody) {
        info->wroteBody = true;
        if (info->resumeOffset > 0 && status != 206) {
            // The server sent the whole body: start the file over.
            info->file->resize(0);
            info->resumeOffset = 0;
        }
    }
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty())
        return true;
    qCDebug(lcHttp) << "QHttpExt::slot_ReadyRead writing to file...";
    // A short write, as on a full disk, stops the transfer. The reason must be stored before
    // abort(), which runs slot_replyFinished() at once and may clear the record; for that reason
    // the record is not touched afterwards.
    if (info->file->write(bytes) != bytes.size()) {
        info->failText = info->file->errorString();
        reply->abort();
        return false;
    }
    return true;
}

int QHttpExt::defaultPort(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
}

// Asked by followRedirect() when a redirect leads from https to http; a true answer stops the
// redirect.
bool QHttpExt::carriesSecrets(const QUrl &url) const
{
    // A password in the address, credentials given for its host, or cookies
    // the jar sends to it.
    if (!url.password().isEmpty())
        return true;
    if (presetCredentials && url.host().compare(presetCredentialsHost, Qt::CaseInsensitive) == 0)
        return true;
    const QNetworkCookieJar *jar = manager.cookieJar();
    return jar && !jar->cookiesForUrl(url).isEmpty();
}

// True means that the next hop is running with the same record. False has two meanings, told apart
// by failText: empty when there was nothing to follow, filled when the redirect was refused, which
// slot_replyFinished() then reports as the failure.
bool QHttpExt::followRedirect(httpInfo *info)
{
    QNetworkReply *reply = info->reply;
    if (!reply || reply->error() != QNetworkReply::NoError)
        return false;
    const int status = httpStatus(reply);
    if (!isFollowedRedirect(status))
        return false;
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isEmpty())
        return false;

    const QUrl resolved = QUrl(info->url).resolved(target);
    const QString targetText = resolved.toString(QUrl::FullyEncoded);
    if (!isFetchableScheme(resolved)) {
        info->failText = tr("Refused redirect to %1").arg(targetText);
        return false;
    }
    // What the request carries (a body, a password, cookies) never goes on
    // from https to plain http, and a body is never sent on to another host.
    const QUrl from(info->url);
    // After 301, 302 and 303 the body is dropped, so the test on the host below concerns only 307
    // and 308.
    const bool repeatsBody = (status == 307 || status == 308) && !info->resendBody.isEmpty();
    const bool lowered = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
        && resolved.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
    // A held body blocks this step even for a 302, which would not have repeated it.
    if (lowered && (!info->resendBody.isEmpty() || carriesSecrets(from))) {
        info->failText = tr("Refused redirect to %1").arg(targetText);
        return false;
    }
    if (repeatsBody && (from.host().compare(resolved.host(), Qt::CaseInsensitive) != 0
                        || from.port(defaultPort(from)) != resolved.port(defaultPort(resolved)))) {
        info->failText = tr("Refused redirect to %1").arg(targetText);
        return false;
    }
    // The list holds the readable form of each address; the encoded form is compared as well,
    // since the two can differ for the same target.
    if (info->visitedUrls.contains(resolved.toString()) || info->visitedUrls.contains(targetText)) {
        info->failText = tr("Redirect loop at %1").arg(targetText);
        return false;
    }
    // The list holds the first address plus one per followed hop. With a limit of 5 the fifth
    // redirect sees 5 entries and is followed, the sixth sees 6 and is refused.
    if (info->visitedUrls.size() > maxRedirects) {
        info->failText = tr("Too many redirects (more than %1)").arg(maxRedirects);
        return false;
    }

    info->redirectUrl = targetText;
    // 307 and 308 repeat the request as it was; the others continue with a GET.
    postData = (status == 307 || status == 308) ? info->resendBody : QByteArray();
    // Once a hop has turned the request into a GET, a later 307 must not bring the body back.
    if (postData.isEmpty())
        info->resendBody.clear();
    // sendRequest() cleared the range after the previous hop, so it is set again; otherwise the
    // final server would send the whole file.
    if (info->file && info->resumeOffset > 0)
        rangeValue = QStringLiteral("bytes=%1-").arg(info->resumeOffset);

    const int id = startRequest(targetText, info->file, info->showErrors, info);
    postData.clear();
    rangeValue.clear();
    if (id == 0) {
        info->failText = tr("Invalid URL: %1").arg(targetText);
        return false;
    }
    // By now info->url is the new hop's address, set by sendRequest(), and it joins the list for
    // the next loop test.
    info->visitedUrls.append(info->url);
    return true;
}

void QHttpExt::slot_replyFinished(QNetworkReply *reply)
{
    httpInfo *info = findRecord(reply);
    // A reply without a record still produces the finished signals, but with a null pointer, so
    // receivers must test the argument.
    if (!info) {
        qCDebug(lcHttp) << "QHttpExt::slot_replyFinished - failed to find reply";
        releaseFinished();
        emit sig_Finished(nullptr);
        emit signal_Finished(nullptr);
        return;
    }
    if (runningReplies.value(info->id) == reply)
        runningReplies.remove(info->id);

    // A followed redirect ends here without any signal to the receivers; they hear of the request
    // again when its last hop is finished.
    if (followRedirect(info))
        return;

    qCDebug(lcHttp) << "QHttpExt::slot_replyFinished " << info->id;

    bool failed = false;
    if (info->file) {
        // Writes what arrived since the last readyRead before the file is closed. This write can
        // fail too and set failText, which is why failText is examined only after this block.
        if (info->failText.isEmpty() && reply->error() == QNetworkReply::NoError) {
            writeToFile(info);
        }
        info->file->close();
    }

    // failText goes first: a failed write aborts the reply, whose own error would only say that
    // the operation was canceled.
    if (!info->failText.isEmpty()) {
        errorText = info->failText;
        failed = true;
    } else if (reply->error() != QNetworkReply::NoError) {
        errorText = replyErrorText(reply);
        failed = true;
    }

    // A fresh download that failed is removed from disk. It stays when it was a resumed one or
    // when abortAll() stopped it quietly; a resume that the server answered with the whole body
    // has offset 0 by now and counts as fresh.
    if (failed) {
        reportError(info->showErrors);
        // A partial body of a resumed download is kept for the next try.
        if (info->file && info->resumeOffset == 0 && !info->keepPartialFile)
            info->file->remove();
    } else if (!info->file) {
        // The raw bytes are kept in both modes; with rawOnly the text stays empty and the
        // conversion is saved.
        info->data = reply->readAll();
        if (!info->rawOnly)
            info->text = QString::fromUtf8(info->data);
    }
    info->errorText = errorText;
    info->error = failed;

    finishRecord(info);
}

void QHttpExt::finishRecord(httpInfo *info)
{
    // A receiver may delete this client in its slot. The guard turns null then, and no member may
    // be touched any more.
    QPointer<QHttpExt> self(this);
    emit sig_Finished(info);
    if (!self)
        return;
    emit signal_Finished(info);
    if (!self)
        return;

    // Called before the current record is marked, so it deletes only records finished earlier. The
    // current one is emptied but stays allocated until the next request finishes or the client is
    // destroyed.
    releaseFinished();
    // A receiver may have released the record during the signals.
    if (records.contains(info)) {
        // clear() resets done as well, so the mark has to be set after it.
        info->clear();
        info->done = true;
    }
}

void QHttpExt::releaseFinished()
{
    for (int i = 0; i < records.size();) {
        httpInfo *info = records.at(i);
        // The index moves on only when nothing was removed, because removal shifts the next record
        // into the same place.
        if (info->done) {
            qCDebug(lcHttp) << "Deleting HttpInfo - remaining: " << records.size();
            records.removeAt(i);
            delete info;
        } else {
            ++i;
        }
    }
}

const QHttpExt::httpInfo *QHttpExt::findRequest(int id) const
{
    // Emptied records also carry the id 0, so searching for it would be meaningless. A pointer
    // found here is good only until the record is finished or released.
    if (id == 0)
        return nullptr;
    for (const httpInfo *info : records) {
        if (info->id == id && !info->done)
            return info;
    }
    return nullptr;
}

void QHttpExt::releaseRequest(int id)
{
    if (id == 0)
        return;
    for (httpInfo *info : qAsConst(records)) {
        if (info->id == id) {
            // The call changes the list being walked, so the loop must end right after it.
            releaseRequest(info);
            return;
        }
    }
}

void QHttpExt::releaseRequest(const httpInfo *info)
{
    // The pointer is only compared until it is found in the list, so null or a record already
    // deleted is ignored without being read.
    const int index = records.indexOf(const_cast<httpInfo *>(info));
    if (index < 0)
        return;
    httpInfo *record = records.takeAt(index);
    if (record->id != 0 && runningReplies.value(record->id) == record->reply)
        runningReplies.remove(record->id);
    // The record's destructor schedules the reply for deletion; disconnected first, the reply can
    // no longer report data or progress for a record that is gone.
    if (record->reply)
        record->reply->disconnect(this);
    delete record;
}

int QHttpExt::abortAll(bool quietly)
{
    // Collected before anything is aborted. The guarded pointers turn null if a receiver causes a
    // reply to be deleted meanwhile, and the findRecord() test below skips replies whose record
    // was released.
    QList<QPointer<QNetworkReply>> toAbort;
    for (httpInfo *info : qAsConst(records)) {
        if (!info->done && info->reply) {
            toAbort.append(info->reply);
            // A quiet abort shows no error box and leaves a partial file on disk, where it can be
            // resumed later.
            if (quietly) {
                info->showErrors = false;
                info->keepPartialFile = true;
            }
        }
    }
    // Aborting finishes the request at once, which may change the list.
    for (const QPointer<QNetworkReply> &reply : qAsConst(toAbort)) {
        if (reply && findRecord(reply))
            reply->abort();
    }
    // Counts the records still in the list, including emptied ones that wait for their deletion,
    // so it can be above 0 with nothing running.
    return records.size();
}

void QHttpExt::showReplyHeaders(const httpInfo *info)
{
    // The headers can be read only while the record holds its reply. After the finished signals
    // the record is emptied and nothing is shown.
    if (!info || !info->reply)
        return;
    QString text;
    const auto pairs = info->reply->rawHeaderPairs();
    for (const auto &pair : pairs) {
        text += QString::fromUtf8(pair.first) + QLatin1String(": ") + QString::fromUtf8(pair.second)
                + QLatin1String("<br>");
    }
    msgInformation(text);
}

void QHttpExt::slot_Error(QNetworkReply::NetworkError code)
{
    // Only a log entry; the failure is reported and the record completed in slot_replyFinished().
    qCDebug(lcHttp) << "QHttpExt::slot_Error " << code;
}

void QHttpExt::slot_NAM_sslErrors(QNetworkReply *, const QList<QSslError> &)
{
    // Never ignored: the reply fails with the handshake error and is reported.
}

void QHttpExt::slot_SSLErrors(const QList<QSslError> &errors)
{
    for (const QSslError &error : errors)
        qCDebug(lcHttp) << "QHttpExt::slot_sslErrors " << error.errorString();
}

// Returns the previous hook, so a caller can put it back afterwards. The hook serves server and
// proxy prompts of all clients.
QHttpExt::AuthPromptHook QHttpExt::setAuthPromptHook(AuthPromptHook hook)
{
    AuthPromptHook previous = authPromptHookStorage();
    authPromptHookStorage() = std::move(hook);
    return previous;
}

bool QHttpExt::askCredentials(const AuthPrompt &prompt, QAuthenticator *auth)
{
    QString user;
    QString password;
    bool accepted = false;
    // An empty hook tests as false and leads to the dialog. With a hook set no dialog is built.
    if (const AuthPromptHook &hook = authPromptHookStorage()) {
        accepted = hook(prompt, user, password);
    } else {
        QDialog dialog;
        Ui_HttpAuthDialog form;
        form.setupUi(&dialog);
        QObject::connect(form.buttonBox, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(form.buttonBox, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        dialog.adjustSize();
        // The realm comes from the server: shown as plain text, never as markup.
        form.siteDescription->setTextFormat(Qt::PlainText);
        form.siteDescription->setText(QCoreApplication::translate("Dialog", "%1 at %2").arg(prompt.realm, prompt.site));
        if (dialog.exec() == QDialog::Accepted) {
            accepted = true;
            user = form.userEdit->text();
            password = form.passwordEdit->text();
        }
    }
    // The authenticator is written only after acceptance. A refusal leaves it as it came, and the
    // request goes on without new credentials.
    if (!accepted)
        return false;
    auth->setUser(user);
    auth->setPassword(password);
    return true;
}

void QHttpExt::slot_authenticationRequired(QNetworkReply *reply, QAuthenticator *auth)
{
    if (!auth)
        return;
    // Credentials given in advance go only to the host they were given for.
    const QString host = reply ? reply->url().host() : QString();
    // For the matching host the user is not asked. For another host, such as one reached by a
    // redirect, the prompt below appears instead.
    if (presetCredentials && host.compare(presetCredentialsHost, Qt::CaseInsensitive) == 0) {
        auth->setUser(presetCredentials->user());
        auth->setPassword(presetCredentials->password());
        return;
    }
    AuthPrompt prompt;
    prompt.realm = auth->realm();
    prompt.site = reply ? reply->url().toString() : QString();
    // Cancelled: the authenticator stays empty and the request fails (204).
    askCredentials(prompt, auth);
}

void QHttpExt::slot_proxyAuthenticationRequired(const QNetworkProxy &proxyAsking, QAuthenticator *auth)
{
    if (!auth)
        return;
    // The credentials given in advance are not used for a proxy; the user or the hook is asked,
    // and the proxy flag lets the hook tell the two cases apart.
    AuthPrompt prompt;
    prompt.realm = auth->realm();
    prompt.site = proxyAsking.hostName();
    prompt.proxy = true;
    askCredentials(prompt, auth);
}

void QHttpExt::slot_readProgress64(qint64 received, qint64 total)
{
    // The numbers concern the current reply only. A download resumed at byte 600 of 1000 counts up
    // to 400, not to 1000.
    emit sig_ReadProgress(received, total);
}

void QHttpExt::slot_downloadImage()
{
}

QNetworkAccessManager *QHttpExt::iconManager()
{
    if (!imageManager) {
        // A manager apart from the main one, because slot_replyFinished() would find no record for
        // a picture and emit the finished signals with null. It is made on first use and is a
        // child of this client.
        imageManager = new BoundedNetworkAccessManager(ReplyBounds::logos(), this);
        connect(imageManager, &QNetworkAccessManager::sslErrors, this, &QHttpExt::slot_NAM_sslErrors);
    }
    return imageManager;
}

QString QHttpExt::favIconUrl(const QString &pageText, const QUrl &pageUrl)
{
    const QString quote = QStringLiteral("\"");
    QtTextParse parse(pageText);
    QString href;
    // The marker expects rel as the first attribute of the link tag, with double quotes. A page
    // that writes the tag in another order ends with the default icon address.
    const QString iconMarker = QStringLiteral("<link rel=") + quote + QStringLiteral("icon") + quote;
    parse.find(iconMarker, true, false);
    if (parse.isAt(iconMarker, false)) {
        parse.skipPast(QStringLiteral("href=") + quote, true, false);
        href = parse.readUpTo(quote, false);
    }
    if (href.isEmpty()) {
        // The first search has moved the reading position, so the second one must start from the
        // top again.
        parse.rewind();
        const QString shortcutMarker = QStringLiteral("<link rel=") + quote + QStringLiteral("shortcut icon") + quote;
        parse.find(shortcutMarker, true, false);
        if (parse.isAt(shortcutMarker, false)) {
            parse.skipPast(QStringLiteral("href=") + quote, true, false);
            href = parse.readUpTo(quote, false);
        }
    }
    href = href.trimmed();
    if (href.isEmpty())
        href = QStringLiteral("/favicon.ico");
    // Resolved against the page: a relative name stays in the page's folder,
    // and the page's scheme (https) is kept.
    const QUrl resolved = pageUrl.resolved(QUrl(href));
    // An icon embedded in the page as a data address has no http scheme, so the default address on
    // the page's host is used in its place.
    const QString scheme = resolved.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return pageUrl.resolved(QUrl(QStringLiteral("/favicon.ico"))).toString();
    return resolved.toString();
}

// The first of two requests: this one fetches the page, and slot_downloadFavIconFinished() then
// fetches the icon named in it. The result arrives by signal, so true means only that the page
// request was started.
bool QHttpExt::downloadFavIcon(const QString &pageUrl)
{
    QNetworkReply *reply = iconManager()->get(QNetworkRequest(parseUrl(pageUrl)));
    if (!reply)
        return false;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { slot_downloadFavIconFinished(reply); });
    return true;
}

void QHttpExt::slot_downloadFavIconFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // Latin-1 maps each byte to one character and so accepts pages in any encoding; the markers
    // searched for are plain ASCII. A failed page with no text still leads to a try at the default
    // icon address.
    const QString text = QString::fromLatin1(reply->readAll());
    // Made here and handed on through imageReplies to the ready signals. This client does not
    // delete it, so it passes to the receiver.
    auto *pixmap = new QPixmap;
    downloadImage(favIconUrl(text, reply->url()), pixmap);
}

bool QHttpExt::downloadImage(const QString &imageUrl, QPixmap *pixmap)
{
    BusyCursor busy;
    QNetworkReply *reply = iconManager()->get(QNetworkRequest(parseUrl(imageUrl)));
    if (!reply)
        return false;
    // The client only remembers the pointer, so a pixmap given by a caller must live until the
    // ready signals have been sent.
    imageReplies.insert(reply, pixmap);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { slot_downloadImageFinished(reply); });
    return true;
}

void QHttpExt::slot_downloadImageFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // Taking the entry out of the map ends the client's hold on the pointer. When no pixmap was
    // given, the request ends without a signal.
    QPixmap *pixmap = imageReplies.take(reply);
    if (!pixmap)
        return;
    // An empty error means only that the transfer worked. A picture that was refused or could not
    // be decoded leaves the pixmap as it was, so receivers must test the pixmap too.
    QString error;
    if (reply->error() != QNetworkReply::NoError)
        error = reply->errorString();
    else
        loadOutsidePixmap(*pixmap, reply->readAll());
    const QString url = reply->url().toString();
    // Both signals are sent for each picture, whether it was asked for as an icon or as an image.
    emit signal_imageReady(url, pixmap, error);
    emit signal_favIconReady(url, pixmap, error);
}

// ---------------------------------------------------------------- getSync

void QHttpExt::slot_getSyncFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    const QByteArray body = reply->readAll();
    // The text ends at the first zero byte: five bytes "ab", zero, "cd" with the zero in the third
    // place give "ab".
    const int zero = body.indexOf('\0');
    syncResult = QString::fromUtf8(zero >= 0 ? body.left(zero) : body);
}

// Blocks the caller while a nested event loop keeps handling other events. syncResult is shared by
// the whole object, so calls on one client must not overlap. When false is returned, result holds
// the error text and not a body.
bool QHttpExt::getSync(const QString &url, QString &result)
{
    BoundedNetworkAccessManager syncManager;
    connect(&syncManager, &QNetworkAccessManager::finished, this, &QHttpExt::slot_getSyncFinished);

    QString current = url;
    QStringList visited;
    for (;;) {
        QNetworkRequest req(parseUrl(current));
        req.setRawHeader("User-Agent", effectiveUserAgent().toLatin1());
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        applySslConfiguration(req);
        visited.append(req.url().toString());

        // Each hop fills this member through slot_getSyncFinished(); the text of a redirect page
        // must not remain for the next one.
        syncResult.clear();
        QNetworkReply *reply = syncManager.get(req);
        // A request can fail before get() returns. There would be no later signal to wait for, so
        // it is answered at once.
        if (reply->isFinished() && reply->error() != QNetworkReply::NoError) {
            result = reply->errorString();
            return false;
        }

        QEventLoop loop;
        bool timedOut = false;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, [&]() {
            timedOut = true;
            loop.quit();
        });
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Zero or less means no time limit from here. The timer is made anew for each hop, so with
        // 3000 ms and two redirects the call can take up to 9 seconds.
        if (syncTimeoutMs > 0)
            timer.start(syncTimeoutMs);
        // A reply that has already finished sends no further signal, and the loop would then wait
        // without end or until the timer fires.
        if (!reply->isFinished())
            loop.exec();

        if (timedOut) {
            // abort() would otherwise run slot_getSyncFinished() for an answer nobody waits for.
            // The reply is a child of the local manager and goes with it on return.
            reply->disconnect(this);
            syncManager.disconnect(this);
            reply->abort();
            result = networkErrorText(QNetworkReply::TimeoutError);
            return false;
        }
        if (reply->error() != QNetworkReply::NoError) {
            result = replyErrorText(reply);
            return false;
        }

        const int status = httpStatus(reply);
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (isFollowedRedirect(status) && !target.isEmpty()) {
            // Resolved against the address of this hop, so a relative target works at any point of
            // the chain.
            const QUrl resolved = req.url().resolved(target);
            if (!isFetchableScheme(resolved)) {
                result = tr("Refused redirect to %1").arg(resolved.toString());
                return false;
            }
            if (visited.contains(resolved.toString())) {
                result = tr("Redirect loop at %1").arg(resolved.toString());
                return false;
            }
            // Counts as followRedirect() does: the first address is in the list, so a limit of 5
            // allows five hops.
            if (visited.size() > maxRedirects) {
                result = tr("Too many redirects (more than %1)").arg(maxRedirects);
                return false;
            }
            // The next pass runs with a new request, loop and timer, while the list of visited
            // addresses carries over.
            current = resolved.toString(QUrl::FullyEncoded);
            continue;
        }
        result = syncResult;
        return true;
    }
}

} // namespace QT_EXT
