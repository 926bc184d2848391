/*
 * Keeps the web view and its page's script in step. The load overrides switch m_pageLoaded, and
 * runScript goes by it: a script runs at once or joins the queue, which a timer started at the
 * load's end empties. The view is also put into the page's window object, so page script can call
 * its slots.
 */
#include "appbrowser.h"

#include <QTimer>
#include <QWebFrame>

AppBrowser::AppBrowser(QWidget *parent) : QT_EXT::WebBrowser(parent)
{
    initPage(new AppBrowserPage(this), true);
    connect(this, &QWebView::loadProgress, this, &AppBrowser::slot_loadProgress);
}

AppBrowser::~AppBrowser()
{
    disconnect(this, &QWebView::loadStarted, nullptr, nullptr);
    disconnect(this, &QWebView::loadFinished, nullptr, nullptr);
    disconnect(this, &QWebView::loadProgress, nullptr, nullptr);
    if (QWebPage *view = page())
        view->disconnect(this);
}

void AppBrowser::onLoadStarted()
{
    m_pageLoaded = false;
    emit signal_loadProgress(QStringLiteral("Loading..."));
}

void AppBrowser::slot_loadProgress(int percent)
{
    if (m_showLoadProgress)
        emit signal_loadProgress(QStringLiteral("Loading (%1%)").arg(percent));
}

void AppBrowser::onLoadFinished(bool ok)
{
    Q_UNUSED(ok)
    m_pageLoaded = true;
    slot_connectEvents();
    // Clearing the window object drops what was added to it, so the view is added again each time.
    // The unique connection keeps repeated loads from stacking up calls.
    connect(page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this, &AppBrowser::slot_connectEvents,
            Qt::UniqueConnection);
    QTimer::singleShot(QueuedScriptDelayMs, this, &AppBrowser::slot_execJavaScripts);
    emit signal_browserReady();
}

void AppBrowser::slot_connectEvents()
{
    page()->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("AppBrowserEvents"), this);
}

void AppBrowser::slot_NotifyServer(uint value)
{
    emit signal_NotifyServer(value);
}

void AppBrowser::runScript(const QString &script)
{
    if (m_pageLoaded)
        evaluateJavaScript(script);
    else
        m_pendingScripts.append(script);
}

void AppBrowser::slot_execJavaScripts()
{
    // Copied and emptied first, so a script that leads back into runScript cannot change the list
    // being walked.
    const QStringList scripts = m_pendingScripts;
    m_pendingScripts.clear();
    for (const QString &script : scripts)
        evaluateJavaScript(script);
}
