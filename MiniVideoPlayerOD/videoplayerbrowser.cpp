#include "videoplayerbrowser.h"

#include "scriptstring.h"

VideoPlayerBrowser::VideoPlayerBrowser(QWidget *parent) : AppBrowser(parent) {}

void VideoPlayerBrowser::onLoadFinished(bool ok)
{
    AppBrowser::onLoadFinished(ok);
    emit signal_NotifyServer(0);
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
    m_state = state;
    emit signal_statusChange(state, stateText(state));
    emit signal_NotifyServer(notifyValue(state));
}

void VideoPlayerBrowser::slot_PlayerError(int code)
{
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
