// The two roads of an asynchronous directory request.
#include "baseradioapi.h"

#include "qhttpext.h"
#include "weblog.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

namespace BASS {

bool BaseRadioAPI::getNetwork(BaseRadioXmlRequest *request, int)
{
    const QString text = request->url();
    QNetworkAccessManager *manager = request->networkManager();
    const QUrl url = text.indexOf(QLatin1Char('%')) > 0 ? QUrl::fromEncoded(text.toUtf8(), QUrl::TolerantMode)
                                                        : QUrl(text, QUrl::TolerantMode);
    QNetworkRequest networkRequest(url);
    const QString agent = userAgent().isEmpty() ? builtInAgent() : userAgent();
    networkRequest.setRawHeader("User-Agent", agent.toLatin1());
    // Asked for by the request itself, a compressed body reaches it as it
    // came and is inflated a piece at a time, each piece counted against the
    // reply's limit (left to the network layer, the whole body would be
    // inflated before anything could count it).
    networkRequest.setRawHeader("Accept-Encoding", "gzip, deflate");
    // Redirects are followed, but never from https to http.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QT_EXT::QHttpExt::applySslConfiguration(networkRequest);
    QNetworkReply *reply = manager->get(networkRequest);
    if (!reply) {
        programmingError("a network reply");
        return false;
    }
    // Connects and stalls end with a time-out (see BaseRadioXmlRequest).
    request->setNetworkReply(reply);
    request->connectTransport();
    request->setId(nextRequestId());
    return true;
}

namespace {

// Percent-encoding of the plain road: letters, digits, "-._~" and
// ":/&?!$'()*+,;=@" stay as they are.
QByteArray encodePlain(const QString &text)
{
    return text.toUtf8().toPercentEncoding(":/&?!$'()*+,;=@");
}

} // namespace

HttpWire::Request BaseRadioAPI::buildHttpRequest(const QString &text, const QString &agent, const QString &formHost)
{
    const QUrl url(text);
    HttpWire::Request request;
    request.secure = url.scheme().toLower() == QLatin1String("https");
    request.host = url.host();
    request.port = url.port() > 0 ? quint16(url.port()) : 0;
    request.user = url.userName();
    request.password = url.password();

    const bool formRoad = !agent.isEmpty() || (!formHost.isEmpty() && text.indexOf(formHost) > 0);
    if (!formRoad) {
        QByteArray target;
        if (text.contains(QLatin1Char('%')))
            target = text.toUtf8();
        else if (text.indexOf(QLatin1Char('?')) > 0)
            target = encodePlain(text);
        else
            target = encodePlain(url.path());
        if (target.isEmpty())
            target = "/";
        // Whatever cannot stand in a request line is escaped.
        request.target = HttpWire::safeTarget(target);
        return request;
    }

    QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    request.target = HttpWire::safeTarget(path.isEmpty() ? QByteArray("/") : path);
    qCDebug(lcDirectory) << "BaseRadioAPI::getHttp path " << request.target;
    QByteArray host = request.host.toUtf8();
    if (request.port != 0 && request.port != (request.secure ? 443 : 80))
        host += ':' + QByteArray::number(request.port);
    request.headers = {
        {"Host", host},
        {"Accept", "*/*"},
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"User-Agent", (agent.isEmpty() ? builtInAgent() : agent).toLatin1()},
    };
    const int mark = text.indexOf(QLatin1Char('?'));
    QString query = mark > 0 ? text.mid(mark + 1) : QString();
    const int hash = query.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        query.truncate(hash);
    if (query.contains(QLatin1Char('%'))) {
        request.body = query.toUtf8();
    } else {
        // Items with a value, form-encoded.
        QList<QByteArray> items;
        const auto pairs = QUrlQuery(query).queryItems(QUrl::FullyDecoded);
        for (const auto &pair : pairs) {
            if (pair.second.isEmpty())
                continue;
            items << pair.first.toUtf8().toPercentEncoding() + '=' + pair.second.toUtf8().toPercentEncoding();
        }
        request.body = items.join('&');
    }
    return request;
}

bool BaseRadioAPI::getHttp(BaseRadioXmlRequest *request, int)
{
    HttpWire *http = request->http();
    http->setCaCertificates(QT_EXT::QHttpExt::caCertificates());
    http->setTimeout(BaseRadioXmlRequest::transferTimeout());
    request->connectTransport();
    request->setId(0);
    const HttpWire::Request wire = buildHttpRequest(request->url(), userAgent(), formRequestHost());
    const int httpId = http->send(wire);
    if (httpId == 0)
        return false;
    request->setHttpId(httpId);
    request->setId(nextRequestId());
    return true;
}

} // namespace BASS
