#include "htmlviews/currentlyplayingframe.h"

#include "htmlviews/stationinfopanel.h"
#include "htmlviews/treebrowserframe.h"
#include "streams/appstream.h"

#include <QResizeEvent>

#include <algorithm>

CurrentlyPlayingFrame::CurrentlyPlayingFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("currentlyPlayingFrame"));
    m_infoPanel = new StationInfoPanel(this);
    m_infoPanel->setObjectName(QStringLiteral("stationInfoPanel"));
}

void CurrentlyPlayingFrame::setTrackPane(QWidget *pane)
{
    m_trackPane = pane;
    if (pane) {
        pane->setParent(this);
        pane->show();
    }
    resizeEvent(nullptr);
}

void CurrentlyPlayingFrame::refreshStreams(const QList<AppStream *> &streams)
{
    if (streams.isEmpty())
        clear();
}

void CurrentlyPlayingFrame::setCoverArt(AppStream *stream, const QPixmap &picture)
{
    if (auto *pane = qobject_cast<TreeBrowserFrame *>(m_trackPane))
        pane->setCoverArt(stream, picture);
}

void CurrentlyPlayingFrame::clear()
{
    m_infoPanel->clear();
}

void CurrentlyPlayingFrame::showStream(AppStream *stream)
{
    m_infoPanel->showStream(stream);
}

void CurrentlyPlayingFrame::setLogo(const QPixmap *picture)
{
    m_infoPanel->setLogo(picture);
}

int CurrentlyPlayingFrame::stationPaneWidth(int frameWidth)
{
    if (frameWidth <= 180)
        return std::max(frameWidth, 0);
    return std::clamp(frameWidth / 3, 180, 300);
}

void CurrentlyPlayingFrame::resizeEvent(QResizeEvent *event)
{
    if (event)
        QFrame::resizeEvent(event);
    const QRect area = rect();
    if (!m_trackPane) {
        m_infoPanel->setGeometry(area);
        return;
    }
    const int side = stationPaneWidth(area.width());
    m_infoPanel->setGeometry(0, 0, side, area.height());
    m_trackPane->setGeometry(side, 0, area.width() - side, area.height());
}
