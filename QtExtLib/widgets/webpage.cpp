/*
 * Lets the owner of a page set its user agent and refuse clicked links; WebKit calls the two
 * overrides itself, and each falls back to the base class when the owner has no say.
 */
#include "webpage.h"
#include "webviewtools.h"

#include <QLoggingCategory>
#include <QNetworkReply>

Q_LOGGING_CATEGORY(lcWebPage, "ondavia.webpage", QtInfoMsg)

namespace QT_EXT {

WebPage::WebPage(QObject *parent)
    : QWebPage(parent)
{
    setForwardUnsupportedContent(true);
    connect(this, &QWebPage::unsupportedContent, this, &WebPage::slot_unsupportedContent);
}

QString WebPage::userAgentForUrl(const QUrl &url) const
{
    if (!userAgent.isEmpty())
        return userAgent;
    return QWebPage::userAgentForUrl(url);
}

bool WebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    bool accept = true;
    qCDebug(lcWebPage) << "WebPage::acceptNavigationRequest " << urlForLog(request.url());
    // accept goes by reference into the slots, so they must be connected directly; with none
    // connected it stays true and the click proceeds to the base class.
    if (type == NavigationTypeLinkClicked)
        emit signal_acceptNavigationRequest(frame, request, type, accept);
    if (accept)
        return QWebPage::acceptNavigationRequest(frame, request, type);
    return false;
}

void WebPage::slot_unsupportedContent(QNetworkReply *reply)
{
    qCDebug(lcWebPage) << "WebPage::slot_unsupportedContent " << (reply ? reply->errorString() : QString());
}

} // namespace QT_EXT
