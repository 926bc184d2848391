#include "htmlviews/currentlyplayingframe.h"

#include "htmlviews/stationinfopanel.h"

#include <QResizeEvent>

CurrentlyPlayingFrame::CurrentlyPlayingFrame(QWidget *parent)
    : QFrame(parent)
{
    m_infoPanel = new StationInfoPanel(this);
    m_infoPanel->setObjectName(QStringLiteral("stationInfoPanel"));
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

void CurrentlyPlayingFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_infoPanel->setGeometry(rect());
}
