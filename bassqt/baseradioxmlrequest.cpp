#include "baseradioxmlrequest.h"

#include "baseradioapi.h"
#include "qhttpext.h"
#include "weblog.h"

#include <QNetworkAccessManager>
#include <QTextCodec>
#include <QTextDecoder>

namespace BASS {

BaseRadioXmlRequest::BaseRadioXmlRequest(BaseRadioAPI *client)
    : QObject(nullptr)
    , m_client(client)
    , m_parser(&m_reader)
    , m_decoder(QTextCodec::codecForName("UTF-8")->makeDecoder())
{
}

BaseRadioXmlRequest::~BaseRadioXmlRequest()
{
    delete m_reply;
    m_reply = nullptr;
    delete m_http;
    m_http = nullptr;
    delete m_manager;
    m_manager = nullptr;
}

void BaseRadioXmlRequest::clear()
{
    m_requestType = 0;
    m_resultCode = 0;
    m_kind = 0;
    m_finished = false;
    m_stopped = false;
    m_running = false;
    m_envelopePending = false;
    m_rejected = false;
    m_headerSeen = false;
    m_errorMessage.clear();
    m_data.clear();
    m_heldBack.clear();
    m_reader.clear();
    m_parser.clear();
    m_decoder.reset(QTextCodec::codecForName("UTF-8")->makeDecoder());
}

void BaseRadioXmlRequest::prepare(int kind, bool clearFirst)
{
    if (clearFirst)
        clear();
    m_kind = kind;
}

namespace {

// The XML reader takes a NUL character for the end of its data and then
// misreads whatever follows, differently for each way the reply was cut.
// NUL is never part of XML: it reaches the reader as U+FFFD, as any other
// byte that is not text does.
QString readerText(const QString &text)
{
    if (!text.contains(QChar(0)))
        return text;
    QString out = text;
    out.replace(QChar(0), QChar(QChar::ReplacementCharacter));
    return out;
}

} // namespace

void BaseRadioXmlRequest::setData(const QString &text)
{
    m_data = text;
    m_reader.addData(readerText(text));
}

QString BaseRadioXmlRequest::errorString() const
{
    if (m_reply)
        return QT_EXT::QHttpExt::networkErrorText(m_reply->error());
    if (m_http)
        return m_http->errorString();
    qCWarning(lcDirectory) << "errorString: the request has no transport";
    return QString();
}

HttpWire *BaseRadioXmlRequest::http()
{
    if (!m_http)
        m_http = new HttpWire(nullptr);
    return m_http;
}

QNetworkAccessManager *BaseRadioXmlRequest::networkManager()
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(nullptr);
        connect(m_manager, &QNetworkAccessManager::finished, this, &BaseRadioXmlRequest::slot_replyFinished);
    }
    return m_manager;
}

void BaseRadioXmlRequest::setNetworkReply(QNetworkReply *reply)
{
    if (m_reply && m_reply != reply)
        m_reply->deleteLater();
    m_reply = reply;
}

void BaseRadioXmlRequest::connectTransport()
{
    if (m_reply) {
        connect(m_reply, &QNetworkReply::downloadProgress, this, &BaseRadioXmlRequest::slot_downloadProgress,
                Qt::UniqueConnection);
        connect(m_reply, &QNetworkReply::readyRead, this, &BaseRadioXmlRequest::slot_readyRead,
                Qt::UniqueConnection);
        connect(m_reply, &QNetworkReply::sslErrors, this, &BaseRadioXmlRequest::slot_sslErrors,
                Qt::UniqueConnection);
    }
    if (m_http) {
        connect(m_http, &HttpWire::requestStarted, this, &BaseRadioXmlRequest::slot_requestStarted,
                Qt::UniqueConnection);
        connect(m_http, &HttpWire::requestFinished, this, &BaseRadioXmlRequest::slot_readResponse,
                Qt::UniqueConnection);
        connect(m_http, &HttpWire::responseHeaderReceived, this, &BaseRadioXmlRequest::onResponseHeader,
                Qt::UniqueConnection);
        connect(m_http, &HttpWire::readyRead, this, &BaseRadioXmlRequest::slot_readData, Qt::UniqueConnection);
        connect(m_http, &HttpWire::dataReadProgress, this, &BaseRadioXmlRequest::slot_readProgress,
                Qt::UniqueConnection);
        connect(m_http, &HttpWire::sslErrors, this, &BaseRadioXmlRequest::slot_sslErrors, Qt::UniqueConnection);
    }
}

void BaseRadioXmlRequest::abortTransport()
{
    if (m_http)
        m_http->abort();
    if (m_reply)
        m_reply->abort();
}

void BaseRadioXmlRequest::appendData(const QByteArray &bytes)
{
    if (!m_client || bytes.isEmpty())
        return;
    const QString text = m_decoder->toUnicode(bytes);
    m_data += text;
    m_heldBack += text;
    const int close = m_heldBack.lastIndexOf(QLatin1String("</"));
    const int closeEnd = close >= 0 ? m_heldBack.indexOf(QLatin1Char('>'), close) : -1;
    const int selfClose = m_heldBack.lastIndexOf(QLatin1String("/>"));
    const int cut = qMax(closeEnd >= 0 ? closeEnd + 1 : 0, selfClose >= 0 ? selfClose + 2 : 0);
    feed(m_heldBack.left(cut));
    m_heldBack.remove(0, cut);
}

void BaseRadioXmlRequest::flushData()
{
    if (m_heldBack.isEmpty() || !m_client)
        return;
    const QString rest = m_heldBack;
    m_heldBack.clear();
    feed(rest);
}

void BaseRadioXmlRequest::feed(const QString &text)
{
    if (text.isEmpty())
        return;
    m_reader.addData(readerText(text));
    if (m_client->isErrorReply(this))
        m_client->emitErrorMessage(m_errorMessage, this);
    else
        m_client->parseReply(this);

    const QXmlStreamReader::Error error = m_reader.error();
    if (error == QXmlStreamReader::NoError || error == QXmlStreamReader::PrematureEndOfDocumentError)
        return;
    // Not well-formed: the request ends here, reported once as failed.
    const int id = m_id;
    const QString message = tr("The data returned from the server was not in the correct format.")
        + QLatin1String("<br><b>") + m_reader.errorString().toHtmlEscaped() + QLatin1String("</b>");
    m_running = false;
    m_stopped = false;
    m_resultCode = 2;
    m_errorMessage = message;
    BaseRadioAPI *client = m_client;
    if (id != 0)
        client->notifyRequestFinished(id, true);
    m_id = 0;
    m_finished = true;
    abortTransport();
    client->emitErrorMessage(message, this);
}

void BaseRadioXmlRequest::finishTransport(bool error)
{
    if (m_id == 0 || !m_client)
        return; // stopped, or already reported
    if (!error)
        flushData();
    if (m_id == 0)
        return; // the rest of the reply was not well-formed: reported
    m_running = false;
    const int id = m_id;
    m_finished = true;
    m_client->notifyRequestFinished(id, error);
}

// Network-manager road.

void BaseRadioXmlRequest::slot_readyRead()
{
    if (!m_reply || !m_client || !m_client->parseWhileReceiving() || m_id == 0)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 0 && (status < 200 || status > 299))
        return; // redirect and error bodies are no data
    appendData(m_reply->readAll());
}

void BaseRadioXmlRequest::slot_replyFinished(QNetworkReply *reply)
{
    if (reply != m_reply)
        return;
    m_running = false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool statusOk = status == 0 || (status >= 200 && status <= 299);
    const bool error = reply->error() != QNetworkReply::NoError || !statusOk;
    qCDebug(lcDirectory) << "BaseRadioAPI::replyFinished id,error " << m_id << error;
    if (m_id == 0) {
        qCDebug(lcDirectory) << "BaseRadioAPI::replyFinished canceled";
        return;
    }
    if (!error && m_client) {
        if (m_client->parseWhileReceiving()) {
            appendData(reply->readAll());
        } else {
            setData(QString::fromUtf8(reply->readAll()));
            m_client->parseReply(this);
        }
    }
    finishTransport(error);
}

void BaseRadioXmlRequest::slot_downloadProgress(qint64 received, qint64 total)
{
    qCDebug(lcDirectory) << "BaseRadioAPI::downloadProgress: " << received << total;
    if (total <= 0 || !m_client)
        return;
    m_client->emitNetworkProgress(received, total, int(received * 100 / total));
}

void BaseRadioXmlRequest::slot_sslErrors(const QList<QSslError> &errors)
{
    for (const QSslError &e : errors)
        qCDebug(lcDirectory) << "BaseRadioAPI::slot_sslErrors " << e.errorString();
    // Not ignored: the transfer fails and reports its error.
}

// HTTP road.

void BaseRadioXmlRequest::slot_requestStarted(int httpId)
{
    if (httpId != m_httpId || m_id == 0 || !m_client)
        return;
    m_running = true;
    m_stopped = false;
    m_client->notifyRequestStarted(m_id);
}

void BaseRadioXmlRequest::onResponseHeader(const HttpWire::Response &header)
{
    if (m_id == 0 || !m_client || m_headerSeen)
        return;
    m_headerSeen = true;
    if (header.status >= 200 && header.status <= 299)
        return;
    // Redirects are not followed, and neither their bodies nor error pages
    // are read as data; the request ends as failed when the transfer does.
    m_rejected = true;
    const QString message = tr("Error returned") + QLatin1String("<br>") + tr("Reason") + QLatin1String(": <b>")
        + tr(header.reason.constData()).toHtmlEscaped() + QLatin1String("</b>");
    m_errorMessage = message;
    m_client->emitErrorMessage(message, this);
}

void BaseRadioXmlRequest::slot_readData(const HttpWire::Response &)
{
    if (!m_http || m_id == 0 || m_rejected)
        return;
    appendData(m_http->readAll());
}

void BaseRadioXmlRequest::slot_readProgress(qint64 done, qint64 total)
{
    qCDebug(lcDirectory) << "BaseRadioAPI::readProgress: " << done << total;
    if (total <= 0 || !m_client)
        return;
    m_client->emitHttpProgress(int(done), int(total), int(done * 100 / total));
}

void BaseRadioXmlRequest::slot_readResponse(int httpId, bool error)
{
    qCDebug(lcDirectory) << "BaseRadioAPI::readResponse id,error " << httpId << error;
    if (httpId != m_httpId || m_id == 0)
        return;
    qCDebug(lcDirectory) << "BaseRadioAPI::readResponse not canceled";
    finishTransport(error || m_rejected);
}

} // namespace BASS
