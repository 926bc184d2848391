#pragma once

#include "widgets/appwebbrowser.h"
#include "htmlviews/treerefreshbrowserframe.h"

#include <QNetworkRequest>

class QAction;

// The web search page (google_wide.html): web, video, image and blog
// results of the search service's script for a text. Video links offer a
// menu: the desktop's browser, VLC, the video player, the video bookmarks
// (and, with openHere, the view itself). The script's address and key are
// the settings "WebSearchApiUrl" and "WebSearchApiKey"; without the address,
// or when its script does not come, the page says so in place of results
// that would never come, naming the address to change.
class TreeGoogle : public AppWebBrowser
{
    Q_OBJECT

public:
    TreeGoogle(QWidget *parent, bool openHere);
    ~TreeGoogle() override;

    // Once per view: status texts on, the search page loaded (a notice in
    // its place while the script's address is not set, tried again on the
    // next call).
    void enableStatusMessages() override;
    void loadStarted() override;
    void loadFinished(bool ok) override;
    void linkClicked(const QUrl &url, bool &accept) override;
    virtual void runSearchScript(const QString &text);

    // A text to search; asked for before the page is there, it runs when the
    // page has loaded (the first such text wins).
    void search(const QString &text, bool run);
    QString searchText() const { return m_searchText; }
    // The search page with the script's address filled in.
    static QString searchPageHtml();

public slots:
    void slot_actionOpen();
    void slot_actionPlayer();
    void slot_actionVLCPlayer();
    void slot_actionBrowser();
    void slot_actionBookmark();
    void slot_downloadRequested(QNetworkRequest request);

private:
    QAction *m_actionOpen;
    QAction *m_actionBrowser;
    QAction *m_actionPlayer;
    QAction *m_actionVLC;
    QAction *m_actionBookmark;
    QString m_searchText;
    QString m_videoUrl;
    bool m_openHere;
    // The search page is loading: its load tells whether the script came.
    bool m_searchPageLoading = false;
};

// The "Google" page of the station browser: the web search for the track
// that plays (Ctrl, or nothing playing: for a text the user types).
class TreeGoogleFrame : public TreeRefreshBrowserFrame
{
    Q_OBJECT

public:
    explicit TreeGoogleFrame(QWidget *parent = nullptr);
    void initPanel() override;
    void refresh() override;
    void search(const QString &text, bool run);

signals:
    void signal_downloadVideo(QString url);

public slots:
    void slot_LinkClicked(QUrl url);
    void slot_downloadVideo(QString url);

private:
    TreeGoogle *m_view;
};

// The "YouTube" page: the video site's own pages in a view that follows
// their links, the search results for the playing track or the home page.
class TreeYouTubeFrame : public TreeRefreshBrowserFrame
{
    Q_OBJECT

public:
    explicit TreeYouTubeFrame(QWidget *parent = nullptr);
    void initPanel() override;
    void refresh() override;
    // The first call refreshes, later ones do nothing.
    void refreshOnce();
    // The results page for a text, the home page for an empty text; the
    // same text twice loads once.
    void search(const QString &text, bool flag = false);

public slots:
    void slot_searchPressed(QString text);
    void slot_relatedPressed(QString text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shownOnce = false;
    QString m_lastSearch;
    TreeGoogle *m_view;
};
