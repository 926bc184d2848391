/*
 * Passes player commands to the page as script calls and turns the page's reports into signals.
 * openPlayerPage notes the address and clears the earlier error; the network reply for that
 * address may then set m_siteError, and onLoadFinished decides between normal handling and the
 * notice. m_showingNotice stays set until the next openPlayerPage, so the notice's own load is not
 * taken for the player's.
 */
#include "videoplayerbrowser.h"

#include "scriptstring.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebPage>

VideoPlayerBrowser::VideoPlayerBrowser(QWidget *parent) : AppBrowser(parent)
{
    // The player page's own reply says whether the site answered.
    connect(page()->networkAccessManager(), &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
        // Replies for scripts, images and other addresses are ignored: a failed picture does not
        // count as an unreachable site.
        if (m_playerPage.isEmpty() || reply->request().url() != m_playerPage)
            return;
        // The status is 0 when no HTTP answer came, as when the host is not found, and then Qt's
        // error text is used. A 404 is also a network error to Qt, but it goes to the second
        // branch and reads "the server answered 404 Not Found".
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError && status < 400)
            m_siteError = reply->errorString();
        else if (status >= 400)
            m_siteError = tr("the server answered %1 %2")
                              .arg(status)
                              .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    });
}

void VideoPlayerBrowser::openPlayerPage(const QString &url)
{
    // The address must be known before the load starts, because the reply handler compares against
    // it.
    m_playerPage = QUrl(url);
    m_siteError.clear();
    m_showingNotice = false;
    openUrl(url);
}

void VideoPlayerBrowser::onLoadFinished(bool ok)
{
    if (m_showingNotice)
        return;
    // Covers a load that failed without the reply handler having recorded a reason.
    if (!ok && m_siteError.isEmpty() && !m_playerPage.isEmpty())
        m_siteError = tr("the page did not load");
    if (!m_siteError.isEmpty() && !m_playerPage.isEmpty()) {
        showSiteNotice();
        return;
    }
    AppBrowser::onLoadFinished(ok);
    emit signal_NotifyServer(0);
}

void VideoPlayerBrowser::showSiteNotice()
{
    // Set before setHtml, whose load also ends in onLoadFinished and would otherwise build the
    // notice again.
    m_showingNotice = true;
    // Leaves scheme, host and port, which is enough to name the site.
    const QString site = m_playerPage.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    // The error text can contain words sent by the server, so the values are HTML-escaped. One arg
    // call with three values fills the places together, so a "%2" inside a value is not replaced
    // in turn.
    setHtml(QStringLiteral("<html><head><title>%1</title></head><body style=\"font-family: sans-serif; margin: 2em\">"
                           "<h3>%1</h3><p>%2</p><p>%3</p></body></html>")
                .arg(tr("The player site cannot be reached").toHtmlEscaped(),
                     tr("%1: %2.").arg(site, m_siteError).toHtmlEscaped(),
                     tr("Videos play once it answers again; its address is the setting PlayerSiteUrl.")
                         .toHtmlEscaped()));
    emit signal_siteNotReached(m_siteError);
}

void VideoPlayerBrowser::loadPlayer(const QString &videoId)
{
    runScript(QStringLiteral("loadPlayer(%1)").arg(QT_EXT::scriptLiteral(videoId)));
}

void VideoPlayerBrowser::startPlayer()
{
    runScript(QStringLiteral("startPlayer()"));
}

void VideoPlayerBrowser::pausePlayer()
{
    runScript(QStringLiteral("pausePlayer()"));
}

void VideoPlayerBrowser::stopPlayer()
{
    // Two separate script calls, in this order: playback is stopped before the player is cleared.
    runScript(QStringLiteral("stopPlayer()"));
    runScript(QStringLiteral("clearPlayer()"));
}

void VideoPlayerBrowser::setVolume(int volume)
{
    runScript(QStringLiteral("setVideoVolume(%1)").arg(volume));
}

void VideoPlayerBrowser::toggleMute()
{
    runScript(QStringLiteral("toggleMuteVideo()"));
}

void VideoPlayerBrowser::requestVideoTitle(const QString &videoId)
{
    runScript(QStringLiteral("getVideoTitle(%1)").arg(QT_EXT::scriptLiteral(videoId)));
}

void VideoPlayerBrowser::resizePlayer(int width, int height)
{
    runScript(QStringLiteral("resizePlayer(%1,%2)").arg(width).arg(height));
}

QString VideoPlayerBrowser::stateText(int state)
{
    switch (state) {
    case 1:
        return tr("Playing");
    case 2:
        return tr("Paused");
    case 3:
        return tr("Buffering...");
    case 5:
        return tr("Waiting");
    // States without a text, such as -1 and 0, give an empty string, and slot_PlayerStateChange
    // still emits the change.
    default:
        return QString();
    }
}

QString VideoPlayerBrowser::errorText(int code)
{
    switch (code) {
    case 2:
        return tr("Invalid video id");
    case 100:
        return tr("Video not found");
    case 101:
        return tr("Video not allowed");
    default:
        return QString();
    }
}

// Playing (1) becomes 3, paused (2) becomes 4 and ended (0) becomes 8; buffering, for one, gives
// 0.
uint VideoPlayerBrowser::notifyValue(int state)
{
    switch (state) {
    case 1:
        return 3;
    case 2:
        return 4;
    case 0:
        return 8;
    default:
        return 0;
    }
}

void VideoPlayerBrowser::slot_PlayerStateChange(int state)
{
    // Stored before the signals, so a slot that calls playerState() sees the new state.
    m_state = state;
    emit signal_statusChange(state, stateText(state));
    emit signal_NotifyServer(notifyValue(state));
}

void VideoPlayerBrowser::slot_PlayerError(int code)
{
    // An unknown code is still reported, with an empty text.
    emit signal_Error(code, errorText(code));
}

void VideoPlayerBrowser::slot_PlayerVolumeChanged(int volume)
{
    emit signal_volumeChanged(volume);
}

void VideoPlayerBrowser::slot_PlayerUrlChanged(QString url)
{
    emit signal_videoChangedUrl(url);
}

void VideoPlayerBrowser::slot_PlayerVideoChanged(QString video)
{
    emit signal_videoChanged(video);
}
