// The currently-playing frame: the station information of the playing
// stream and its logo.
#include "mainwindow/vantrelo.h"

#include "core/appstream.h"
#include "htmlviews/currentlyplayingframe.h"

#include <QPixmap>

void Vantrelo::setupPlayingFrame()
{
    m_playingFrame = new CurrentlyPlayingFrame(this);
    m_playingFrame->setObjectName(QStringLiteral("currentlyPlayingFrame"));
    m_playingFrame->hide();
}

void Vantrelo::showStreamInPlayingFrame(AppStream *stream)
{
    if (!m_playingFrame || !stream)
        return;
    m_playingFrame->clear();
    m_playingFrame->showStream(stream);
}

void Vantrelo::setPlayingFrameLogo(AppStream *stream, const QPixmap &picture)
{
    if (!m_playingFrame || !stream || stream != currentStream())
        return;
    m_playingFrame->setLogo(&picture);
}
