/*
 * Follows a view's page loads and puts a text notice in place of a page that failed. The failure
 * is gathered in two steps: onReplyFinished() notes the address and error of the main frame's
 * reply, and onLoadFinished() makes the notice from them once the view reports the load as failed.
 * The notice is itself loaded into the same view, so m_noticeShown marks the next finished load as
 * the notice's own.
 */
#include "htmlviews/pageloadnotice.h"

#include "htmlviews/webbrowserpage.h"
#include "settings/serviceaddresses.h"
#include "widgets/appwebbrowser.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebFrame>
#include <QWebPage>

PageLoadNotice::PageLoadNotice(AppWebBrowser *view, std::function<QString(const QUrl &)> keyOf)
    : QObject(view), m_view(view), m_keyOf(std::move(keyOf))
{
    // The watch is tied to the manager the page has at this moment; one given to the page later is
    // not followed.
    if (QNetworkAccessManager *manager = view->page()->networkAccessManager())
        connect(manager, &QNetworkAccessManager::finished, this, &PageLoadNotice::onReplyFinished);
    connect(view, &QWebView::loadFinished, this, &PageLoadNotice::onLoadFinished);
}

void PageLoadNotice::show(AppWebBrowser *view, const QString &text)
{
    if (!view)
        return;
    QString body;
    for (const QString &paragraph : text.split(QStringLiteral("\n\n")))
        body += QStringLiteral("<p>") + paragraph.toHtmlEscaped() + QStringLiteral("</p>");
    QString page = WebBrowserPage::pageShell();
    page.replace(QLatin1String("{BODY}"), QStringLiteral("<div id=\"idServiceNotice\">") + body + QStringLiteral("</div>"));
    view->markContentFromProgram();
    view->setHtml(page, QUrl());
}

void PageLoadNotice::onReplyFinished(QNetworkReply *reply)
{
    if (!m_view || !reply || !m_view->page())
        return;
    // Only the page itself: a picture or a script of it that does not come
    // leaves the page standing.
    if (reply->request().originatingObject() != m_view->page()->mainFrame())
        return;
    // A cancelled load, as when another page is opened meanwhile, counts as no failure.
    if (reply->error() == QNetworkReply::NoError || reply->error() == QNetworkReply::OperationCanceledError)
        return;
    m_failedUrl = reply->url();
    m_error = reply->errorString();
}

void PageLoadNotice::onLoadFinished(bool ok)
{
    if (m_noticeShown) {
        // The notice itself has loaded.
        m_noticeShown = false;
        return;
    }
    if (ok) {
        m_failure.clear();
        m_failedUrl.clear();
        return;
    }
    // Without a noted main-frame error there is nothing to explain, so the view is left alone.
    if (m_failedUrl.isEmpty())
        return;
    const QUrl url = m_failedUrl;
    QString error = m_error;
    while (error.endsWith(QLatin1Char('.')))
        error.chop(1);
    m_failedUrl.clear();
    const QString key = m_keyOf ? m_keyOf(url) : QString();
    m_failure = key.isEmpty() ? tr("The page %1 could not be loaded: %2.")
                                    .arg(url.toString(QUrl::RemoveUserInfo), error)
                              : ServiceAddresses::unreachableText(key, error);
    // Set before show(), because the setHtml() in there leads to another loadFinished, which would
    // otherwise be handled as a page's.
    m_noticeShown = true;
    show(m_view, m_failure);
}
