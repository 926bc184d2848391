#include "newbrowserwindow.h"

#include <QNetworkReply>

#include "messageboxes.h"

NewWindowBrowserPage::NewWindowBrowserPage(QObject *parent)
    : QWebPage(parent)
{
    setForwardUnsupportedContent(true);
    connect(this, &QWebPage::unsupportedContent, this, &NewWindowBrowserPage::slot_unsupportedContent);
}

bool NewWindowBrowserPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request,
                                                   NavigationType type)
{
    const QString url = request.url().toString();
    if (!url.contains(QLatin1String("about:blank"))) {
        // The hidden window only reports what it would have shown.
        emit signal_newWindow(url);
        return false;
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}

void NewWindowBrowserPage::slot_unsupportedContent(QNetworkReply *reply)
{
    if (!reply)
        return;
    // A password in the address stays out of the box.
    QT_EXT::msgInformation(reply->url().toString(QUrl::RemoveUserInfo));
    // The header names only: values may carry cookies or credentials.
    QString names;
    for (const QByteArray &name : reply->rawHeaderList())
        names += QString::fromUtf8(name) + QLatin1Char('\n');
    QT_EXT::msgInformation(names);
    reply->abort();
    reply->deleteLater();
}

NewBrowserWindow::NewBrowserWindow(QWidget *parent)
    : QWebView(parent)
    , m_page(new NewWindowBrowserPage(this))
{
    setPage(m_page);
}
