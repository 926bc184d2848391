#pragma once

#include "appbrowser.h"

#include <QUrl>

// The player page: the program's calls become script calls on the page, the
// page's reports through "AppBrowserEvents" become signals.
//
// Player states: -1 not started, 0 ended, 1 playing, 2 paused, 3 buffering,
// 5 cued. Errors: 2 invalid id, 100 not found, 101 not allowed.
class VideoPlayerBrowser : public AppBrowser
{
    Q_OBJECT
public:
    explicit VideoPlayerBrowser(QWidget *parent = nullptr);

    void onLoadFinished(bool ok) override;

    // Opens the player site's page. When the site cannot be reached or
    // answers with an error, a notice that says so is shown in its place
    // (signal_siteNotReached), never the server's own error page.
    void openPlayerPage(const QString &url);
    bool siteReached() const { return m_siteError.isEmpty(); }
    QString siteError() const { return m_siteError; }

    void loadPlayer(const QString &videoId);
    void startPlayer();
    void pausePlayer();
    void stopPlayer();
    void setVolume(int volume);
    void toggleMute();
    void requestVideoTitle(const QString &videoId);
    void resizePlayer(int width, int height);
    int playerState() const { return m_state; }

    static QString stateText(int state);
    static QString errorText(int code);
    // The value told to the main program for a state (0: nothing to tell).
    static uint notifyValue(int state);

signals:
    void signal_videoChangedUrl(QString url);
    void signal_videoChanged(QString video);
    void signal_statusChange(int state, QString text);
    void signal_Error(int code, QString text);
    void signal_volumeChanged(int volume);
    void signal_siteNotReached(QString reason);

public slots:
    void slot_PlayerVolumeChanged(int volume);
    void slot_PlayerStateChange(int state);
    void slot_PlayerError(int code);
    void slot_PlayerUrlChanged(QString url);
    void slot_PlayerVideoChanged(QString video);

private:
    void showSiteNotice();

    int m_state = -1;
    QUrl m_playerPage;
    QString m_siteError;
    bool m_showingNotice = false;
};
