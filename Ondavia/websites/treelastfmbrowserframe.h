#pragma once

#include "htmlviews/treerefreshbrowserframe.h"

#include <QUrl>

class AppWebBrowser;
class PageLoadNotice;

// "LastFM": pages of the Last.fm web site. Its first show opens the user's
// page or the home page (asking for the user name once the site answered);
// a site that is not set or does not answer says so in the page, naming its
// address. Its artist and track links become the program's actions: an
// artist's station, the artist's tracks, a track played on demand or added
// to the playlist.
class TreeLastFMBrowserFrame : public TreeRefreshBrowserFrame
{
    Q_OBJECT
public:
    explicit TreeLastFMBrowserFrame(QWidget *parent = nullptr);

    void initPanel() override;
    // Asks for a text (the playing track first) and opens its page.
    void refresh() override;
    // "artist - title" opens the track's page, any other text the music
    // page of the whole text.
    void searchMusic(const QString &text);
    AppWebBrowser *webView() const;

    // The site's address without a final "/"; its music address.
    static QString siteUrl();
    static QString musicUrl() { return siteUrl() + QStringLiteral("/music/"); }

public slots:
    void slot_linkClicked(QUrl url, bool &accept);
    void slot_LoadFinished(bool ok);

private:
    void open(const QString &path);
    void askUserName();

    PageLoadNotice *m_loadNotice = nullptr;
    bool m_askUserName = false;
};
