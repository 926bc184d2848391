/*
 * Sorts what a page is about to open: a link is either caught and turned into a look-up, a station
 * signal or a status text, or left to the base view to load. BrowserPage asks acceptNavigation
 * before a navigation and also for links its click script reports; false keeps the page where it
 * is. New windows get the page of one hidden view, made when first needed, whose own
 * acceptNavigation refuses to load anything.
 */
#include "appbrowser.h"

#include "desktophelpers.h"
#include "tuneinlookup.h"

#include <QLabel>

HiddenBrowserView::HiddenBrowserView(QWidget *parent) : BrowserView(parent, false)
{
    setObjectName(QStringLiteral("HiddenBrowserView"));
    hide();
}

bool HiddenBrowserView::acceptNavigation(const QUrl &url, bool isMainFrame)
{
    Q_UNUSED(isMainFrame)
    const QString scheme = url.scheme().toLower();
    if (isNewWindowTarget() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && LinkCatching::isOnDomain(url.host(), LinkCatching::Hosts::fromSettings().tuneInDirectory))
        QT_EXT::openUrl(url.toString());
    return false;
}

AppBrowser::AppBrowser(QWidget *parent) : BrowserView(parent, true), m_tuneIn(new TuneInLookup(this))
{
    setObjectName(QStringLiteral("AppBrowser"));
    connect(this, &BrowserView::statusText, this, &AppBrowser::showStatus);
    connect(m_tuneIn, &TuneInLookup::signal_statusText, this, &AppBrowser::showStatus);
    connect(m_tuneIn, &TuneInLookup::signal_station, this, &AppBrowser::signal_station);
}

AppBrowser::~AppBrowser()
{
    // The hidden view's parent is the window, so it could outlive this browser. If the window has
    // deleted it first, the QPointer is null and the delete does nothing.
    delete m_hidden;
}

void AppBrowser::setStatusLine(QLabel *label)
{
    m_statusLine = label;
    if (label)
        label->setTextFormat(Qt::PlainText);
}

void AppBrowser::showStatus(const QString &text)
{
    if (m_statusLine)
        m_statusLine->setText(text);
}

void AppBrowser::sendStreamUrl(const QString &url)
{
    StreamItem item;
    item.urls.append(url);
    emit signal_station(item);
}

bool AppBrowser::acceptNavigation(const QUrl &url, bool isMainFrame)
{
    switch (LinkCatching::classify(url, LinkCatching::Hosts::fromSettings())) {
    case LinkCatching::Action::TuneIn:
        // One look-up at a time: a link caught meanwhile is ignored.
        m_tuneIn->start(QUrl::fromPercentEncoding(url.toString().toUtf8()));
        return false;
    case LinkCatching::Action::Stream:
        sendStreamUrl(url.toString());
        return false;
    case LinkCatching::Action::Unplayable:
        // The main program would drop it: the user hears why here.
        showStatus(tr("Ondavia cannot play Octoshape streams: %1").arg(url.toString()));
        return false;
    case LinkCatching::Action::Browse:
        break;
    }
    // Caught links have returned by now, so the base class emits beforeNavigate just for links
    // that browse.
    return BrowserView::acceptNavigation(url, isMainFrame);
}

QWebEnginePage *AppBrowser::createWindow(QWebEnginePage::WebWindowType type)
{
    // Called for its newWindow signal; its null result is dropped, as the hidden view's page is
    // returned instead.
    BrowserView::createWindow(type);
    if (!m_hidden)
        m_hidden = new HiddenBrowserView(window());
    m_hidden->setNewWindowTarget(true);
    return m_hidden->page();
}
