#pragma once

#include "browser/treebaseframe.h"
#include "settings/customwebsites.h"

#include <QMap>

class AppWebBrowser;
class QFrame;
class QMenu;
class QPixmap;
class QStackedWidget;
class QToolButton;
class TreeBrowserView;
class TreeLastFMBrowserFrame;
class TreeTuneInFrame;

namespace QT_EXT {
class QHttpExt;
}

// "Websites": a row of buttons over a stack of web pages. Google (0),
// YouTube (1, with video support), LastFM (2), "Podcasts" (3: any site of
// the user's web-site list, an address typed into Go, kept with Save) and
// TuneIn (6, reached from the window's TuneIn search). Back and Forward
// drive the page in front.
class TreeSearchBrowserFrame : public TreeBaseFrame
{
    Q_OBJECT
public:
    enum Page { GooglePage = 0, YouTubePage = 1, LastFMPage = 2, PodcastsPage = 3, TuneInPage = 6 };
    // The data of the directories menu's own entries.
    enum Entry { GoEntry = 1, SaveEntry = 2, EditEntry = 3, PreviousEntry = 4 };

    explicit TreeSearchBrowserFrame(QWidget *parent = nullptr);
    ~TreeSearchBrowserFrame() override;

    QWidget *pageById(int id) const;
    // The page of that id in front; none (nothing changed) for an id
    // without a page.
    QWidget *showPage(int id);
    // A track text ("artist" or "artist - title") on the Last.fm page.
    void openUrl(const QString &text);
    AppWebBrowser *currentWebView() const;
    void buildDirectoriesMenu();
    void fillPreviousMenu(const QString &addresses);

    QMenu *directoriesMenu() const { return m_directoriesMenu; }
    QMenu *previousMenu() const { return m_previousMenu; }
    QToolButton *podcastsButton() const { return m_podcastsButton; }
    TreeBrowserView *podcastsView() const;

    // The icon file of a site's host in the cache folder.
    static QString iconFileOf(const QString &host);

signals:
    // A video address chosen on the Google page for download.
    void signal_downloadVideo(const QString &url);

public slots:
    void slot_Google();
    void slot_YouTube();
    void slot_LastFM();
    void slot_OnlineDirectories();
    void slot_OnlineDirectories(QAction *action);
    void slot_Back();
    void slot_Forward();
    void slot_OnlineDirectoriesFinished(AppWebBrowser *view);
    void slot_OnlineDirectoriesTitleChanged(QString title);
    void slot_favIconReady(QString url, QPixmap *pixmap, QString error);

private:
    void saveSite();
    void load(const QString &address);
    TreeBaseFrame *frontFrame() const;

    QStackedWidget *m_stack = nullptr;
    QFrame *m_topBar = nullptr;
    QMap<int, QWidget *> m_pages;
    QMenu *m_previousMenu = nullptr;
    QMenu *m_directoriesMenu = nullptr;
    QToolButton *m_podcastsButton = nullptr;
    CustomWebSite m_site;
    QT_EXT::QHttpExt *m_http = nullptr;
};
