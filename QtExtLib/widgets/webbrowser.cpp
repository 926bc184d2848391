/*
 * Wraps a QtWebKit view so that its owner gets load progress, link decisions and downloads as
 * signals and overridable hooks. initPage() connects the page to the slots once; the load slots
 * then update the shared flags and call virtual methods, which show their text through
 * showStatus(). Load signals, link delegation, busy cursor and event processing happen only when
 * switched on, and are looked at on load events. Script runs, zoom and the reduced context menu
 * are passed on to the functions of webviewtools. Call initPage() before loading, because the
 * network manager and the page's connections are set there.
 */
#include "webbrowser.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QNetworkReply>
#include <QTimer>
#include <QWebFrame>
#include <QWebSettings>
#include <QWheelEvent>

#include "environment.h"
#include "menurunner.h"
#include "networkaccessmanager.h"
#include "stringhelpers.h"
#include "webpage.h"
#include "webviewtools.h"

Q_LOGGING_CATEGORY(lcWebBrowser, "ondavia.webbrowser", QtInfoMsg)

namespace QT_EXT {

WebBrowser::WebBrowser(QWidget *parent)
    : QWebView(parent)
{
    statusLabel = new QLabel(this);
    statusLabel->setStyleSheet(QStringLiteral(
        "background:rgb(224,224,224); border-radius: 2px; color:black; "
        "font-family: \"Segoe UI\",tahoma,verdana,arial; font-size: 10px"));
    statusLabel->setMargin(2);
    statusLabel->move(0, height() - statusLabel->height());
    statusLabel->hide();
    connect(this, &QWebView::loadStarted, this, &WebBrowser::slot_LoadStarted);
    connect(this, &QWebView::loadFinished, this, &WebBrowser::slot_LoadFinished);
}

WebBrowser::~WebBrowser()
{
    // Override cursors are application-wide and stacked, so a view destroyed during a load has to
    // take its own off, or the busy cursor would stay.
    if (cursorPushed)
        QApplication::restoreOverrideCursor();
}

void WebBrowser::initPage(QWebPage *newPage, bool pluginsEnabled, bool javascriptCanOpenWindows)
{
    // The first call wins: a later one is ignored together with its page and flags, so the signals
    // are not connected twice.
    if (pageInitialized)
        return;
    QWebPage *p = newPage ? newPage : new WebPage(this);
    setPage(p);
    p->setNetworkAccessManager(networkAccessManager());
    p->setForwardUnsupportedContent(true);
    connect(p, &QWebPage::linkHovered, this, &WebBrowser::slot_linkHovered);
    connect(p, &QWebPage::downloadRequested, this,
            qOverload<QNetworkRequest>(&WebBrowser::slot_startDownload));
    connect(p, &QWebPage::unsupportedContent, this, qOverload<QNetworkReply *>(&WebBrowser::slot_startDownload));
    p->settings()->setAttribute(QWebSettings::PluginsEnabled, pluginsEnabled);
    p->settings()->setAttribute(QWebSettings::JavascriptCanOpenWindows, javascriptCanOpenWindows);
    pageInitialized = true;
}

void WebBrowser::setPluginsEnabled(bool on)
{
    page()->settings()->setAttribute(QWebSettings::PluginsEnabled, on);
}

void WebBrowser::setUserAgent(const QString &agent)
{
    // Works only with a WebPage, so a page of another class given to initPage() keeps its own
    // agent.
    if (auto *p = qobject_cast<WebPage *>(page()))
        p->setUserAgent(agent);
}

void WebBrowser::openUrl(const QString &text)
{
    url = text;
    load(QUrl(text));
}

void WebBrowser::stop()
{
    if (QAction *action = pageAction(QWebPage::Stop))
        action->trigger();
}

bool WebBrowser::evaluateJavaScript(const QString &script)
{
    return runScriptInCurrentFrame(page(), script);
}

QWebElement WebBrowser::documentElement()
{
    if (!page() || !page()->currentFrame())
        return nullElement;
    return currentDocumentElement(page());
}

void WebBrowser::blurFocusedLink()
{
    // The qualified name picks the free function; without it the name would resolve to this
    // member, which takes no argument.
    QT_EXT::blurFocusedLink(page());
}

void WebBrowser::showStatus(const QString &text, int timeoutMs)
{
    if (text.isEmpty()) {
        statusLabel->hide();
        update();
        return;
    }
    statusLabel->setText(text);
    const QSize natural = statusLabel->sizeHint();
    // The label is never wider than the view: a hint of 300 pixels in a view of 200 gives 200.
    const int w = qMin(natural.width() + 4, width());
    const int h = natural.height() + 2;
    statusLabel->resize(w, h);
    statusLabel->move(0, height() - h);
    statusLabel->show();
    statusLabel->raise();
    // A timeout of 0 leaves the text up until it is replaced or hidden.
    if (timeoutMs != 0)
        QTimer::singleShot(timeoutMs, this, &WebBrowser::slot_clearStatusBar);
}

void WebBrowser::onLoadStarted()
{
    qCDebug(lcWebBrowser) << "WebBrowser::onLoadStarted() " << urlForLog(QWebView::url());
    showStatus(tr("Loading..."), 50000);
}

void WebBrowser::onLoadFinished(bool)
{
    showStatus(tr("Finished"), 50000);
}

void WebBrowser::onLinkClicked(const QUrl &, bool &accept)
{
    accept = true;
}

void WebBrowser::showStatusText(const QString &text)
{
    showStatus(text);
}

void WebBrowser::slot_clearStatusBar()
{
    statusLabel->hide();
}

void WebBrowser::slot_acceptNavigationRequest(QWebFrame *, QNetworkRequest request, QWebPage::NavigationType,
                                              bool &accept)
{
    // accept refers to the caller's variable, so the hook's decision is back with the caller when
    // this slot returns, which needs a direct connection.
    onLinkClicked(request.url(), accept);
    if (accept)
        emit signal_linkClicked(request.url());
}

void WebBrowser::slot_LoadStarted()
{
    // One push per load at most: a second start before the finish would stack another cursor that
    // the single restore leaves behind.
    if (busyCursor && !cursorPushed) {
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        cursorPushed = true;
    }
    if (loadSignals)
        emit signal_PageLoadStarted(this);
    if (processEvents)
        QCoreApplication::processEvents();
    loaded = false;
    loading = true;
    onLoadStarted();
}

void WebBrowser::slot_LoadFinished(bool ok)
{
    if (cursorPushed) {
        QApplication::restoreOverrideCursor();
        cursorPushed = false;
    }
    if (loadSignals)
        emit signal_PageLoadFinished(this);
    if (processEvents)
        QCoreApplication::processEvents();
    if (!page())
        return;
    if (delegateLinks)
        page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    loaded = true;
    loading = false;
    onLoadFinished(ok);
}

void WebBrowser::slot_LinkClicked(QUrl link)
{
    bool accept = true;
    onLinkClicked(link, accept);
}

void WebBrowser::slot_Cancel()
{
    stop();
}

void WebBrowser::slot_StatusBarMessage(QString text)
{
    showStatusText(text);
}

void WebBrowser::slot_linkHovered(QString link, QString, QString)
{
    // An empty link, sent when the mouse leaves a link, reaches showStatus() as empty text and
    // hides the label.
    showStatusText(link);
}

void WebBrowser::slot_startDownload(QNetworkRequest request)
{
    emit signal_downloadRequested(request);
}

QString WebBrowser::attachmentName(const QByteArray &contentDisposition, bool *attachment)
{
    QString text = QString::fromLatin1(contentDisposition);
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    const bool isAttachment = text.startsWith(QLatin1String("attachment"));
    if (attachment)
        *attachment = isAttachment;
    if (!isAttachment)
        return QString();
    // With the spaces gone, 'attachment; filename="a.zip"' splits into 'attachment' and
    // 'filename="a.zip"'; dropping the 9 characters of 'filename=' and then the quotes gives
    // a.zip.
    const QStringList parts = text.split(QLatin1Char(';'));
    QString name;
    for (int i = 1; i < parts.size(); ++i) {
        if (parts.at(i).startsWith(QLatin1String("filename"))) {
            name = parts.at(i).mid(9);
            name.remove(QLatin1Char('"'));
            break;
        }
    }
    if (name.isEmpty())
        return name;
    // A name from the server: no folder part, no way out of the download folder.
    makeFileNameSafe(name);
    return name;
}

void WebBrowser::slot_startDownload(QNetworkReply *reply)
{
    if (!reply || !reply->header(QNetworkRequest::ContentTypeHeader).isValid())
        return;
    QString name;
    // Without a disposition header the reply is still handed over, with an empty name; a header
    // that says anything but attachment ends here.
    if (reply->hasRawHeader("Content-Disposition")) {
        bool attachment = false;
        name = attachmentName(reply->rawHeader("Content-Disposition"), &attachment);
        if (!attachment)
            return;
    }
    const qulonglong size = reply->header(QNetworkRequest::ContentLengthHeader).toULongLong();
    emit signal_downloadAttachment(reply, size, name);
    reply->deleteLater();
}

void WebBrowser::wheelEvent(QWheelEvent *event)
{
    // With Ctrl held, a delta of 240 gives two steps and adds 0.2 to the multiplier; one smaller
    // than 120 either way changes nothing but is still accepted, so the page does not scroll.
    if ((keyboardModifiers() | event->modifiers()) & Qt::ControlModifier) {
        zoomTextBySteps(this, wheelZoomSteps(event->angleDelta().y()));
        event->accept();
        return;
    }
    statusLabel->hide();
    QWebView::wheelEvent(event);
}

void WebBrowser::resizeEvent(QResizeEvent *event)
{
    QWebView::resizeEvent(event);
}

void WebBrowser::contextMenuEvent(QContextMenuEvent *event)
{
    if (!showReducedContextMenu(this, event->globalPos()))
        QWebView::contextMenuEvent(event);
}

} // namespace QT_EXT
