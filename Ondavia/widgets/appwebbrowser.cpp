/*
 * Lets a web view refuse navigation requests before the engine follows them, and shows load
 * progress and hovered links as status text. A request passes from the page's
 * acceptNavigationRequest() by signal to the view's slot, which asks linkClicked() and then the
 * receivers of signal_linkClicked. The answer comes back in one bool reference, so each hop has to
 * run synchronously. The engine's load signals keep the loaded and loading flags and call
 * loadStarted() and loadFinished(), which derived views can replace.
 */
#include "appwebbrowser.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QWebFrame>
#include <QWebSettings>
#include <QWheelEvent>

#include "bassqt.h"
#include "core/mainwindowapi.h"
#include "environment.h"
#include "widgets/newbrowserwindow.h"
#include "networkaccessmanager.h"
#include "settings/appsettings.h"
#include "webviewtools.h"

Q_LOGGING_CATEGORY(lcAppWebBrowser, "ondavia.htmlviews", QtInfoMsg)

namespace {

// The engine keeps decoded pictures, style sheets and scripts of pages gone
// without limit unless told: the program's pages are made in memory and
// rebuilt on every change, so little of them is worth keeping. No page
// cache either (the views show their pages with setHtml, never go back).
void limitWebCaches()
{
    // The static's initialiser runs once per process, however many views call this; the settings
    // belong to the whole engine.
    static const bool done = [] {
        // The capacities are bytes: objects no page uses any more get no guaranteed room and at
        // most 2 MiB, out of 16 MiB for the whole cache.
        QWebSettings::setObjectCacheCapacities(0, 2 * 1024 * 1024, 16 * 1024 * 1024);
        QWebSettings::setMaximumPagesInCache(0);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

// ---- the engine ------------------------------------------------------------

void AppWebBrowser::warmUpEngine(const QString &html)
{
    static bool warm = false;
    if (warm)
        return;
    // Set before any work, so a call that arrives while the view below is loading returns at the
    // check above.
    warm = true;
    limitWebCaches();
    QWebView view;
    view.setPage(new AppWebBrowserPage(&view));
    view.setUrl(QUrl(QStringLiteral("about:blank")));
    // A script too: the script engine starts on the first one.
    QString page = html;
    // HTML without a closing body tag in lower case gets no script, and the script engine is then
    // not started by this line.
    page.replace(QLatin1String("</body>"), QStringLiteral("<script>document.title = 'ready';</script></body>"));
    view.setHtml(page, QUrl());
}

// ---- the page -------------------------------------------------------------

AppWebBrowserPage::AppWebBrowserPage(QObject *parent)
    : QWebPage(parent)
{
    // Makes the engine hand over replies it can't show through unsupportedContent;
    // slot_unsupportedContent() then ends them.
    setForwardUnsupportedContent(true);
    setNetworkAccessManager(QT_EXT::networkAccessManager());
    connect(this, &QWebPage::unsupportedContent, this, &AppWebBrowserPage::slot_unsupportedContent);
    settings()->setAttribute(QWebSettings::PluginsEnabled, false);
    settings()->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
}

QString AppWebBrowserPage::artistPageAddress()
{
    const QString server = AppSettings::GetWebServerUrl();
    return server.isEmpty() ? QString() : server + QStringLiteral("?artist=");
}

bool AppWebBrowserPage::isOfferedToView(const QString &url, NavigationType type)
{
    if (type == NavigationTypeLinkClicked)
        return true;
    const QString artistPages = artistPageAddress();
    // Every string contains the empty string, so without the first test every request would be
    // offered while the web server has no address.
    if (!artistPages.isEmpty() && url.contains(artistPages, Qt::CaseInsensitive))
        return true;
    if (BASS::BassQt::IsPlaylistURL(url))
        return true;
    if (url.startsWith(QLatin1String("mms://")))
        return true;
    // Only the very end counts, and case matters: "a.mp3" matches here, "a.MP3" and "a.mp3?x=1"
    // don't.
    return url.endsWith(QLatin1String(".mp3")) || url.endsWith(QLatin1String(".ogg"))
        || url.endsWith(QLatin1String(".aac"));
}

bool AppWebBrowserPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request,
                                                NavigationType type)
{
    bool accept = true;
    const QString url = request.url().toString();
    if (isOfferedToView(url, type))
        emit signal_acceptNavigationRequest(frame, request, type, accept);
    // The base class is asked only while the view hasn't refused. With all links delegated it
    // emits linkClicked for a click and returns false, so the engine doesn't follow that link
    // itself.
    if (accept)
        accept = QWebPage::acceptNavigationRequest(frame, request, type);
    // The log keeps neither query nor fragment: they may carry keys.
    qCDebug(lcAppWebBrowser).noquote() << "AppWebBrowserPage::acceptNavigationRequest"
                                       << QT_EXT::urlForLog(request.url());
    return accept;
}

void AppWebBrowserPage::slot_unsupportedContent(QNetworkReply *reply)
{
    if (!reply)
        return;
    qCDebug(lcAppWebBrowser).noquote() << "AppWebBrowserPage::slot_unsupportedContent" << reply->errorString();
    // The reply is ours now; left running, a stream would download for ever.
    reply->abort();
    // Aborting makes the reply emit finished(), so it is left to the event loop to delete it after
    // those slots have run.
    reply->deleteLater();
}

// ---- the view -------------------------------------------------------------

AppWebBrowser::AppWebBrowser(QWidget *parent)
    : QWebView(parent)
{
    limitWebCaches();
    setAcceptDrops(false);
    setRenderHints(QPainter::SmoothPixmapTransform);
    auto *webPage = new AppWebBrowserPage(this);
    setPage(webPage);
    // Direct connections throughout: the answer of a navigation request is
    // passed by reference to every receiver.
    connect(webPage, &AppWebBrowserPage::signal_acceptNavigationRequest, this,
            &AppWebBrowser::slot_acceptNavigationRequest, Qt::DirectConnection);
    connect(this, &QWebView::loadFinished, this, &AppWebBrowser::slot_LoadFinished, Qt::DirectConnection);
    connect(this, &QWebView::loadStarted, this, &AppWebBrowser::slot_LoadStarted, Qt::DirectConnection);
    connect(this, &QWebView::linkClicked, this, &AppWebBrowser::slot_LinkClicked, Qt::DirectConnection);
    connect(this, &QWebView::loadProgress, this, &AppWebBrowser::slot_loadProgress, Qt::DirectConnection);
}

AppWebBrowser::~AppWebBrowser()
{
    // The page dies after this part of the view and may end a running load
    // on its way out: no slot of the view may hear of that.
    if (QWebPage *webPage = page())
        webPage->disconnect(this);
    disconnect(this, nullptr, this, nullptr);
}

void AppWebBrowser::enableStatusMessages()
{
    m_statusMessages = true;
    QWebPage *webPage = page();
    if (!webPage)
        return;
    // A unique connection keeps a second call from reporting each hover twice. Both connections
    // belong to the page of this moment; a page set later needs another call.
    connect(webPage, &QWebPage::statusBarMessage, this, &AppWebBrowser::slot_StatusBarMessage,
            Qt::UniqueConnection);
    connect(webPage, &QWebPage::linkHovered, this, &AppWebBrowser::slot_linkHovered, Qt::UniqueConnection);
}

void AppWebBrowser::loadStarted()
{
    // Keeps the interface answering while a page starts loading.
    QCoreApplication::processEvents();
}

// The default treats a failed load like a good one: it wipes the last hover or progress text, from
// the label if there is one, else from the main window.
void AppWebBrowser::loadFinished(bool)
{
    if (m_statusLabel) {
        m_statusLabel->clear();
        return;
    }
    if (MainWindowApi *window = mainWindowApi())
        window->clearStatusMessage();
}

// The default takes nothing: accept stays true, and slot_acceptNavigationRequest() goes on to emit
// signal_linkClicked.
void AppWebBrowser::linkClicked(const QUrl &, bool &)
{
}

void AppWebBrowser::showStatusText(const QString &text)
{
    if (m_statusLabel) {
        m_statusLabel->setText(text);
        return;
    }
    if (MainWindowApi *window = mainWindowApi())
        window->showStatusMessage(text, 0);
}

void AppWebBrowser::stopLoading()
{
    if (QAction *stop = pageAction(QWebPage::Stop))
        stop->trigger();
}

void AppWebBrowser::blurFocusedLink()
{
    QT_EXT::blurFocusedLink(page());
}

QWebElement AppWebBrowser::documentElement()
{
    // A missing page or frame gives a null element, which evaluateJavaScript() reads as no
    // document to run in.
    if (!page() || !page()->currentFrame())
        return m_emptyElement;
    return QT_EXT::currentDocumentElement(page());
}

bool AppWebBrowser::evaluateJavaScript(const QString &script)
{
    if (documentElement().isNull())
        return false;
    return QT_EXT::runScriptInCurrentFrame(page(), script);
}

void AppWebBrowser::slot_LoadStarted()
{
    // The mark from markContentFromProgram() silences only this signal; flags and loadStarted()
    // work as for any other load.
    if (!m_contentFromProgram)
        emit signal_PageLoadStarted(this);
    m_loaded = false;
    m_loading = true;
    // Called last because the default runs pending events: whatever they trigger already sees the
    // flags of the new load.
    loadStarted();
}

void AppWebBrowser::slot_LoadFinished(bool ok)
{
    // Cleared at every finish, failed or not, so a mark covers one load and the next has to be
    // marked anew.
    m_contentFromProgram = false;
    // Receivers hear of the end before the flags change: after a normal start isLoading() is still
    // true for them and isPageLoaded() still false.
    emit signal_PageLoadFinished(this);
    if (!page())
        return;
    // setDelegateAllLinks() only stores a flag; it reaches the page here, when the next load
    // finishes.
    if (m_delegateAllLinks)
        page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    // Loaded means that the load has ended, not that it succeeded; the result goes only to
    // loadFinished().
    m_loaded = true;
    m_loading = false;
    loadFinished(ok);
}

void AppWebBrowser::slot_LinkClicked(QUrl)
{
    // Delegated link clicks were offered through the page already.
}

void AppWebBrowser::slot_Cancel()
{
    stopLoading();
}

void AppWebBrowser::slot_StatusBarMessage(QString text)
{
    showStatusText(text);
}

void AppWebBrowser::slot_linkHovered(QString link, QString, QString)
{
    showStatusText(link);
}

void AppWebBrowser::slot_loadProgress(int progress)
{
    // 42 shows "Loading (42%)", while 100 writes nothing and leaves the clearing to
    // loadFinished().
    if (progress >= 0 && progress < 100)
        showStatusText(QStringLiteral("Loading (%1%)").arg(progress));
}

void AppWebBrowser::slot_acceptNavigationRequest(QWebFrame *, QNetworkRequest request, QWebPage::NavigationType,
                                                 bool &accept)
{
    // The reference leads back to the page's own variable. The hook of the derived view comes
    // first, and a request it takes is not announced; among several receivers of the signal, the
    // last to write accept decides.
    accept = true;
    const QUrl url = request.url();
    linkClicked(url, accept);
    if (accept)
        emit signal_linkClicked(url, accept);
}

void AppWebBrowser::wheelEvent(QWheelEvent *event)
{
    QWheelEvent copy(*event);
    // With Ctrl held the turn only zooms: the base class never gets it, so the page doesn't
    // scroll, and accepting it keeps it from the parent widget.
    if (QT_EXT::keyboardModifiers() & Qt::ControlModifier) {
        QT_EXT::zoomTextBySteps(this, QT_EXT::wheelZoomSteps(copy.angleDelta().y()));
        copy.accept();
        event->accept();
        return;
    }
    QWebView::wheelEvent(&copy);
    // The base class worked on the copy, so its verdict has to be carried back to the event that
    // Qt looks at.
    event->setAccepted(copy.isAccepted());
}

void AppWebBrowser::resizeEvent(QResizeEvent *event)
{
    QWebView::resizeEvent(event);
}

void AppWebBrowser::contextMenuEvent(QContextMenuEvent *event)
{
    QT_EXT::showReducedContextMenu(this, event->globalPos());
}

NewBrowserWindow *AppWebBrowser::hiddenNewWindow(std::function<void(const QString &)> onAddress)
{
    // A later call gets the existing window and its onAddress is ignored. The QPointer turns null
    // when the window is deleted, and the next call then builds a new one.
    if (m_newWindow)
        return m_newWindow;
    MainWindowApi *window = mainWindowApi();
    if (window)
        window->showStatusMessage(tr("Downloading") + QStringLiteral("..."), 0);
    // Kept by the main window; without one the view keeps it.
    QWidget *owner = dynamic_cast<QWidget *>(window);
    m_newWindow = new NewBrowserWindow(owner ? owner : this);
    m_newWindow->setGeometry(0, 0, 0, 0);
    // The view is the context object, so the connection ends with it even if the main window keeps
    // the new window longer.
    connect(m_newWindow->windowPage(), &NewWindowBrowserPage::signal_newWindow, this,
            [onAddress](const QString &url) {
                // Calling an empty std::function would throw.
                if (onAddress)
                    onAddress(url);
            });
    return m_newWindow;
}
