#pragma once

#include "settings/downloadvideo.h"
#include "htmlviews/webbrowserpage.h"
#include "settings/video.h"

#include <QMap>
#include <QSharedPointer>

class QAction;
class YouTubeAPI;

// A list of videos as one HTML page: per video its thumbnail, title, upload
// date, a play button with the duration and, for bookmarked videos, a link
// that removes the bookmark. A click on a thumbnail or play button offers to
// play the video in the desktop's browser, VLC or the video player. The list
// fills itself from its own feed client, one row per video found; derived
// lists fill it from other sources (showVideos).
//
// Row links: the internal-link base, "&video_id=", the encoded id, "&" and a
// command: "cmd6" play, "cmd3" remove the bookmark, "cmd2" add it, "cmd4"
// download (signal_downloadVideo).
class TreeYouTube : public WebBrowserPage
{
    Q_OBJECT

public:
    explicit TreeYouTube(QWidget *parent = nullptr);
    ~TreeYouTube() override;

    void enableStatusMessages() override;
    void showEmptyPage() override;
    void showLoadingPage() override;
    void showNothingFound() override;
    void showPage(int page, bool force) override;

    // The play menu for a watch-page address (mode 0), or the player of mode
    // 1 (browser), 2 (video player) or 3 (VLC) half a second later; false for
    // an address that is no watch page.
    virtual bool openVideo(const QString &address, const QString &title, int mode);
    virtual void addVideo(const DownloadVideo &record);
    virtual void finishList(int requestId, bool error);
    virtual void setStatusText(const QString &text);
    virtual void pageTemplate(QString &out);
    virtual void fillTemplate(QString &text);
    virtual void videoAdded(const DownloadVideo &record);
    virtual void beforeShow(QString &page, int requestId, bool error);
    virtual void handleNavigation(const QString &address, bool &accept);
    virtual void beginList();

    void showVideos(const QList<Video *> &videos);
    void showVideosByTitle(QList<QSharedPointer<Video>> videos);

    QString currentTitle() const { return m_currentTitle; }
    QString currentVideoId() const { return m_currentVideoId; }
    YouTubeAPI *feed() const { return m_feed; }
    // The page last put into the view.
    QString shownHtml() const { return m_shownHtml; }
    // The internal link of a row's command.
    static QString rowLink(const QString &videoId, const QString &command);

signals:
    void signal_downloadVideo(QString watchUrl);
    void signal_updateStatusText(QWidget *list, QString text);

public slots:
    void slot_VideoFound(DownloadVideo video);
    void slot_VideosReady(int requestId, bool error);
    void slot_actionPlayer();
    void slot_actionVLCPlayer();
    void slot_actionBrowser();

protected:
    void linkClicked(const QUrl &url, bool &accept) override;
    void setCurrentVideo(const QString &videoId, const QString &title)
    {
        m_currentVideoId = videoId;
        m_currentTitle = title;
    }
    QString m_lastSearch;

private:
    // The page template with its list part filled in, shown.
    void showTemplateWith(const QString &videos);
    void showHtml(const QString &page);

    QString m_playButton;
    QString m_body;
    QString m_currentVideoId;
    QString m_currentTitle;
    YouTubeAPI *m_feed = nullptr;
    QMap<QString, QString> m_shownVideos;
    QAction *m_actionVLC = nullptr;
    QAction *m_actionBrowser = nullptr;
    QAction *m_actionPlayer = nullptr;
    QString m_shownHtml;
    bool m_statusOn = false;
};

// The videos found for a text; a search asked for before the page is ready
// runs once it is.
class TreeYouTubeSearch : public TreeYouTube
{
    Q_OBJECT

public:
    explicit TreeYouTubeSearch(QWidget *parent = nullptr);
    void search(const QString &text, bool runNow);
    virtual void startSearch(const QString &text);
    void handleNavigation(const QString &address, bool &accept) override;
    void loadFinished(bool ok) override;
    bool isSearchPending() const { return m_searchPending; }

private:
    bool m_searchPending = false;
};

// The videos related to one video (the window's current one by default).
class TreeYouTubeRelated : public TreeYouTube
{
    Q_OBJECT

public:
    explicit TreeYouTubeRelated(QWidget *parent = nullptr);
    void showRelated();
    virtual void openVideoMenu(const QString &address, const QString &title);
    virtual void setVideo(const QString &videoId, const QString &title);
};
