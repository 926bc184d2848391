#include "websites/treelastfmbrowserframe.h"

#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "widgets/appwebbrowser.h"
#include "inputdialogs.h"
#include "menurunner.h"
#include "presets/preset.h"
#include "presets/presetstream.h"
#include "settings/appsettings.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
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
    if (siteUrl().isEmpty()) {
        view->markContentFromProgram();
        view->setHtml(tr("No Last.fm site is set (LastFMWebUrl)").toHtmlEscaped(), QUrl());
        return;
    }
    view->load(QUrl(siteUrl() + path));
}

void TreeLastFMBrowserFrame::initPanel()
{
    if (isInitialized())
        return;
    AppSettings &settings = AppSettings::instance();
    QString user, password;
    settings.GetLastFMLogin(user, password);
    if (user.isEmpty()) {
        bool ok = false;
        QPointer<TreeLastFMBrowserFrame> self(this);
        const QString entered = QT_EXT::inputText(this, tr("Username"), tr("LastFM"), QString(), &ok);
        if (!self)
            return;
        if (ok && !entered.isEmpty()) {
            user = entered;
            settings.SetLastFMLogin(user, QString());
        }
    }
    open(user.isEmpty() ? QStringLiteral("/home") : QStringLiteral("/user/") + user);
    setInitialized(true);
}

void TreeLastFMBrowserFrame::refresh()
{
    QString text;
    MainWindowApi *window = mainWindowApi();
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
    const QStringList parts = text.split(QStringLiteral(" - "));
    if (parts.size() < 2)
        open(QStringLiteral("/music/") + text);
    else
        open(QStringLiteral("/music/") + parts.at(0) + QStringLiteral("/_/") + parts.at(1));
}

void TreeLastFMBrowserFrame::slot_LoadFinished(bool ok)
{
    Q_UNUSED(ok)
    AppWebBrowser *view = webView();
    if (!view || !view->page() || !view->page()->mainFrame())
        return;
    QString user, password;
    AppSettings::instance().GetLastFMLogin(user, password);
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
    if (!self)
        return;
    if (chosen == follow)
        return;
    accept = false;
    if (!chosen || !window)
        return;
    if (track) {
        // "+" is a blank before the percent-decoding, so an encoded "+" stays.
        QString text = link;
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
