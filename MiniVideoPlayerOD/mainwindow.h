#pragma once

#include "appsettings.h"
#include "exceptionhandler.h"
#include "videoentry.h"
#include "videodownloadpanel.h"
#include "videohtmlinfo.h"

#include <QMainWindow>
#include <QSystemTrayIcon>

class MainSlots;
class QAction;
class QLineEdit;
class QMenu;
class QStackedWidget;
class VideoDownloadPanel;
class VideoListBrowser;
class VideoPlayerBrowser;

namespace QT_EXT {
class IPCSocket;
}

namespace Ui {
class MainWindow;
}

// The player's always-on-top window: the player page, the related, search
// and history lists and the download panel on one stack, the video actions
// on a toolbar at the right, Play, progress, status, Stop and Next below.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int ResizeDelayMs = 2000;
    static constexpr int VideoChangedDelayMs = 1000;
    static constexpr int ReadyDelayMs = 100;
    static constexpr int NextAfterEndMs = 2000;
    // How long the end waits for the last commands to leave.
    static constexpr int DrainMs = 2000;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    static QString videoIdFromUrl(const QString &url);

    // The window's parts, for the search menu's receiver and for tests.
    QMenu *searchMenu() const { return m_searchMenu; }
    VideoListBrowser *searchPage() const { return m_searchPage; }
    VideoPlayerBrowser *playerView() const { return m_playerView; }
    VideoDownloadPanel *downloadPanel() const { return m_downloadPanel; }
    QStackedWidget *pageStack() const;
    QLineEdit *searchBox() const;
    Ui::MainWindow *form() const { return ui; }
    const VideoHistory &history() const { return m_history; }
    VideoHtmlInfo &pageReader() { return m_pageReader; }
    QString recordingFolder() const { return m_recordingFolder; }
    QString currentVideoId() const { return m_currentVideoId; }
    QString currentVideoObject() const { return m_currentVideo; }
    QString currentTitle() const { return m_currentTitle; }
    QAction *automaticDownloadAction() const { return m_autoDownloadAction; }

    void processCommand(uint command, const QString &data);
    // Loads the video the main program asked for, or keeps the site notice.
    void loadRequestedVideo();
    // The Copy menu's "URL" and "Title".
    void copyUrl();
    void copyTitle();

    // The sites' addresses the main program hands over at a start.
    static QStringList siteKeys();

public slots:
    // A second start: the addresses it was handed are taken, the window
    // comes to the front.
    void slot_oneInstance(const QString &message);
    void slot_showMainWindow();
    void slot_iconActivated(QSystemTrayIcon::ActivationReason reason);
    void slot_exceptionHandler();
    void slot_resizePlayer();
    void slot_loadProgress(QString text);
    void slot_statusChange(int state, QString text);
    void slot_Error(int code, QString text);
    void slot_volumeChanged(int volume);
    void slot_downloadStarted();
    void slot_downloadProgress(QString text);
    void slot_downloadFinished(bool error);
    void slot_statusLinkActivated(QString link);
    // The command link.
    void slot_commandReceived(uint command, QString data);
    void slot_NotifyServer(uint value);
    void slot_sendCommand();
    void slot_browserReady();
    void slot_sendVideoChanged();
    // The current video and the video actions.
    void slot_videoChangedUrl(QString url);
    void slot_videoChanged(QString video);
    void slot_videoHtmlInfoReady();
    void slot_Play();
    void slot_Bookmark();
    void slot_Browser();
    void slot_autoDownload();
    void slot_videoClicked(QString videoId);

    void slot_minimizeToTray();
    void slot_showRelated();
    void slot_Search();
    void slot_showPlayer();
    void slot_showHistory();
    void slot_Download();
    void slot_pageChanged(int index);
    void slot_stopDownload();
    void slot_Next();
    void slot_searchReturn();
    void slot_searchButton();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;

private:
    void buildMenus();
    void showSiteNotice();
    // New sites' addresses: the player page from the new player site, the
    // notice of a missing address brought up to date.
    void takeSiteAddresses(const QString &playerSiteBefore);
    static QString siteNoticePrefix();
    void buildTray();
    void showFromCommand();
    void search();
    void automaticDownload();
    // A request for the current video in a format (false: not in the history).
    bool makeRequest(const VideoFormat &format, DownloadRequest &request) const;
    void setSearchText(const QString &text);

    AppSettings m_settings;
    Ui::MainWindow *ui;
    QString m_currentVideo;
    QString m_currentVideoId;
    QString m_requestedVideoId;
    QString m_currentTitle;
    QString m_currentVideoUrl;
    QString m_searchText;
    QString m_recordingFolder;
    VideoListBrowser *m_relatedPage = nullptr;
    VideoListBrowser *m_searchPage = nullptr;
    VideoListBrowser *m_historyPage = nullptr;
    VideoPlayerBrowser *m_playerView = nullptr;
    VideoHistory m_history;
    VideoDownloadPanel *m_downloadPanel = nullptr;
    VideoHtmlInfo m_pageReader;
    QWidget *m_rememberedPage = nullptr;
    QAction *m_autoDownloadAction = nullptr;
    QMenu *m_searchMenu = nullptr;
    bool m_resizePending = false;
    bool m_volumeRestored = false;
    bool m_hiddenToTray = false;
    bool m_autoDownload = false;
    uint m_pendingCommand = 0;
    MainSlots *m_mainSlots = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QMenu *m_trayMenu = nullptr;
    ExceptionHandler m_exceptionHandler;
    QT_EXT::IPCSocket *m_channel = nullptr;
};
