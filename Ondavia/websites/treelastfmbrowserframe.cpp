/*
 * Shows pages of the Last.fm site in an embedded browser and turns some clicked links into program
 * actions. Addresses are built in open from the configured site address plus a path, and
 * initPanel, askUserName and searchMusic all go through it. A finished load may trigger the
 * one-time question for the user name, while a clicked link is either left to the browser or taken
 * over by setting accept to false. Dialogs and menus run their own event loops, so the frame
 * checks that it still exists after each of them.
 */
#include "websites/treelastfmbrowserframe.h"

#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "htmlviews/pageloadnotice.h"
#include "widgets/appwebbrowser.h"
#include "inputdialogs.h"
#include "menurunner.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"
#include "settings/serviceaddresses.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>

TreeLastFMBrowserFrame::TreeLastFMBrowserFrame(QWidget *parent)
    : TreeRefreshBrowserFrame(parent, 0)
{
    setObjectName(QStringLiteral("TreeLastFMBrowserFrame"));
    auto *view = new AppWebBrowser(this);
    view->enableStatusMessages();
    setMainWidget(view);
    setHeaderText(QStringLiteral("LastFM"));
    connect(view, &QWebView::loadFinished, this, &TreeLastFMBrowserFrame::slot_LoadFinished);
    connect(view, &AppWebBrowser::signal_linkClicked, this, &TreeLastFMBrowserFrame::slot_linkClicked);
    // A page of the site that does not come names the site's address; a
    // page elsewhere the link followed names itself.
    m_loadNotice = new PageLoadNotice(view, [](const QUrl &url) {
        // Hosts are compared, so a page at any path of the site matches. The setting is read at
        // each call and may change while the panel is open.
        return url.host() == QUrl(siteUrl()).host() ? QStringLiteral("LastFMWebUrl") : QString();
    });
}

AppWebBrowser *TreeLastFMBrowserFrame::webView() const
{
    return qobject_cast<AppWebBrowser *>(mainWidget());
}

QString TreeLastFMBrowserFrame::siteUrl()
{
    QString url = AppSettings::instance().GetLastFMWebUrl().trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

void TreeLastFMBrowserFrame::open(const QString &path)
{
    AppWebBrowser *view = webView();
    if (!view)
        return;
    // Without a site address the path alone would be a URL with no host, so a notice is shown in
    // place of a load.
    if (siteUrl().isEmpty()) {
        PageLoadNotice::show(view, ServiceAddresses::noticeText(QStringLiteral("LastFMWebUrl")));
        ServiceAddresses::reportMissing(QStringLiteral("LastFMWebUrl"));
        return;
    }
    view->load(QUrl(siteUrl() + path));
}

void TreeLastFMBrowserFrame::initPanel()
{
    // Later shows keep the page the user has reached instead of loading the start page again.
    if (isInitialized())
        return;
    QString user, password;
    AppSettings::instance().GetLastFMLogin(user, password);
    // Without a stored name the home page opens first; the name is asked for
    // once the site has answered, over its page (a site that cannot be
    // reached says so in the page and asks nothing).
    m_askUserName = user.isEmpty();
    open(user.isEmpty() ? QStringLiteral("/home") : QStringLiteral("/user/") + user);
    setInitialized(true);
}

void TreeLastFMBrowserFrame::askUserName()
{
    bool ok = false;
    // The input box runs an event loop in which the frame can be destroyed. The guarded pointer
    // turns null then, and no member is touched.
    QPointer<TreeLastFMBrowserFrame> self(this);
    const QString entered = QT_EXT::inputText(this, tr("Username"), tr("LastFM"), QString(), &ok);
    if (!self || !ok || entered.isEmpty())
        return;
    AppSettings::instance().SetLastFMLogin(entered, QString());
    open(QStringLiteral("/user/") + entered);
}

void TreeLastFMBrowserFrame::refresh()
{
    QString text;
    MainWindowApi *window = mainWindowApi();
    // Without a window or a current stream the text stays empty and the box opens blank.
    if (AppStream *stream = window ? window->currentStream() : nullptr)
        text = stream->GetCurrentSong().artistTitle();
    bool ok = false;
    QPointer<TreeLastFMBrowserFrame> self(this);
    const QString entered = QT_EXT::inputText(this, tr("Text"), tr("Enter search text"), text, &ok);
    if (self && ok)
        searchMusic(entered);
}

void TreeLastFMBrowserFrame::searchMusic(const QString &text)
{
    // "A - B" opens "/music/A/_/B", while "A" alone opens "/music/A". Parts after the second
    // separator are not used.
    const QStringList parts = text.split(QStringLiteral(" - "));
    if (parts.size() < 2)
        open(QStringLiteral("/music/") + text);
    else
        open(QStringLiteral("/music/") + parts.at(0) + QStringLiteral("/_/") + parts.at(1));
}

void TreeLastFMBrowserFrame::slot_LoadFinished(bool ok)
{
    AppWebBrowser *view = webView();
    if (!view || !view->page() || !view->page()->mainFrame())
        return;
    if (m_askUserName && ok && m_loadNotice->failure().isEmpty()) {
        // The flag is cleared before the question is queued, so another load finishing in between
        // cannot queue a second one.
        m_askUserName = false;
        // After this load's own work: the dialog runs an event loop.
        QTimer::singleShot(0, this, &TreeLastFMBrowserFrame::askUserName);
    }
    QString user, password;
    AppSettings::instance().GetLastFMLogin(user, password);
    // This runs after every load, so whenever a page has a "username" field it is prefilled with
    // the stored name.
    QWebElement field = view->page()->mainFrame()->findFirstElement(QStringLiteral("#username"));
    if (!field.isNull())
        field.setAttribute(QStringLiteral("value"), user);
}

void TreeLastFMBrowserFrame::slot_linkClicked(QUrl url, bool &accept)
{
    const QString link = url.toString();
    MainWindowApi *window = mainWindowApi();
    if (link.indexOf(QLatin1String("artist")) > 0) {
        const QStringList parts = link.split(QLatin1Char('/'));
        if (parts.size() > 5) {
            Preset station;
            const QString address = QStringLiteral("lastfm://artist/%1").arg(parts.at(5));
            station.setStationName(address);
            PresetStream stream;
            stream.setUrl(address);
            station.addStream(stream, true);
            if (window)
                window->connectPreset(station, true, true);
            accept = false;
        }
        return;
    }
    const bool track = link.contains(QLatin1String("/_/"));
    if (!track && !link.contains(QLatin1String("/music/")))
        return;

    QMenu menu(this);
    QAction *first = menu.addAction(track ? tr("Play") : tr("Play station"));
    menu.addSeparator();
    QAction *second = menu.addAction(track ? tr("Add to playlist") : tr("Find tracks"));
    menu.addSeparator();
    QAction *follow = menu.addAction(tr("Continue"));
    QPointer<TreeLastFMBrowserFrame> self(this);
    QAction *chosen = QT_EXT::execMenu(&menu, QCursor::pos());
    // If the frame is gone, it returns without touching accept or any member.
    if (!self)
        return;
    if (chosen == follow)
        return;
    // From here the browser does not follow the link, even when the menu was dismissed without a
    // choice. "Continue" has already returned above.
    accept = false;
    if (!chosen || !window)
        return;
    if (track) {
        // "+" is a blank before the percent-decoding, so an encoded "+" stays.
        QString text = link;
        // The order matters: after the music address is removed, "A+B/_/C%2B" becomes "A+B -
        // C%2B", then "A B - C%2B", and decoding last gives "A B - C+".
        text.remove(musicUrl());
        text.replace(QStringLiteral("/_/"), QStringLiteral(" - "));
        text.replace(QLatin1Char('+'), QLatin1Char(' '));
        text = QUrl::fromPercentEncoding(text.toLatin1());
        if (chosen == first)
            window->playOnDemand(text, 0);
        else
            window->addTrackToPlaylist(text);
        return;
    }
    QString text = QUrl::fromPercentEncoding(link.toUtf8());
    if (chosen == first) {
        text.replace(musicUrl(), QStringLiteral("lastfm://artist/"));
        text.replace(QLatin1Char('+'), QLatin1Char(' '));
        window->connectURL(text + QStringLiteral("/similarartists"));
    } else {
        text.replace(QLatin1Char('+'), QLatin1Char(' '));
        text.remove(musicUrl());
        window->showArtistTracks(text);
    }
}
