/*
 * Shows a station's information above its logo and decides which view of a stream is in front.
 * StationInfoFrame stacks an information page and a track list; StationInfoPanel owns that frame
 * and the logo label and shares out the space between them. showStream() gives the stream to the
 * information page, then brings up either the track list or a search link for the stream's name.
 * An activated track travels the other way, from the tracks panel through the frame's own signal.
 */
#include "htmlviews/stationinfopanel.h"

#include "streams/appstream.h"
#include "htmlviews/trackspanel.h"
#include "widgets/logolabel.h"
#include "settings/themestylesheet.h"

#include <QPixmap>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QUrl>

// ---- information frame -------------------------------------------------------------

StationInfoFrame::StationInfoFrame(QWidget *parent)
    : TreeBaseFrame(parent, true)
{
    setHeaderHeight(18);
    setHeaderText(tr("Station Information"));
    m_stack = new QStackedWidget(this);
    m_infoPage = new WeatherBrowserPage(m_stack);
    m_infoPage->setObjectName(QStringLiteral("textStationInfo"));
    m_tracksPanel = new TracksPanel(m_stack);
    m_tracksPanel->setObjectName(QStringLiteral("trackInfo"));
    connect(m_tracksPanel, &TracksPanel::signal_trackActivated, this, &StationInfoFrame::slot_trackActivated);
    m_stack->addWidget(m_infoPage);
    m_stack->addWidget(m_tracksPanel);
    setMainWidget(m_stack);
    m_infoPage->enableStatusMessages();
}

void StationInfoFrame::clear()
{
    m_infoPage->showEmptyPage();
    m_tracksPanel->clearCurrentTrack();
}

void StationInfoFrame::slot_trackActivated(LastFMTracks::Track *track)
{
    setFocus();
    emit signal_trackActivated(track);
}

void StationInfoFrame::setCurrentTrack(const LastFMTracks::Track *track)
{
    m_tracksPanel->setCurrentTrack(track);
}

void StationInfoFrame::showTracks()
{
    m_stack->setCurrentWidget(m_tracksPanel);
}

void StationInfoFrame::showInfo(const QString &text)
{
    m_stack->setCurrentWidget(m_infoPage);
    if (text.startsWith(QLatin1String("http://")))
        m_infoPage->load(QUrl(text));
    else
        m_infoPage->showBody(text);
}

// ---- panel ---------------------------------------------------------------------------

StationInfoPanel::StationInfoPanel(QWidget *parent)
    : QFrame(parent)
{
    applyStyleSheet(this);
    m_infoFrame = new StationInfoFrame(this);
    m_logoLabel = new LogoLabel(this);
    m_logoLabel->setScaledContents(true);
    m_logoLabel->setAlignment(Qt::AlignCenter);
}

void StationInfoPanel::clear()
{
    m_infoFrame->clear();
    m_logoLabel->clear();
}

void StationInfoPanel::setLogo(const QPixmap *picture)
{
    if (!picture || picture->isNull()) {
        m_logoLabel->clear();
        return;
    }
    m_logoLabel->setPixmap(*picture);
}

QString StationInfoPanel::searchLink(const QString &name)
{
    const QString address = WeatherBrowserPage::webSearchUrl(name);
    // With no search address the name stands alone without a link, still escaped because it
    // becomes part of the page's markup.
    if (address.isEmpty())
        return name.toHtmlEscaped();
    return QStringLiteral("<a href=\"") + address.toHtmlEscaped() + QStringLiteral("\">") + name.toHtmlEscaped()
        + QStringLiteral("</a>");
}

void StationInfoPanel::showStream(AppStream *stream)
{
    if (!stream)
        return;
    // The information page belongs to the stream shown: its weather,
    // schedule and top tracks are the stream's.
    m_infoFrame->infoPage()->setStream(stream);
    // For these streams no search link is written; the information page has its stream but stays
    // behind the list.
    if (stream->isTrackList()) {
        m_infoFrame->showTracks();
        return;
    }
    m_infoFrame->showInfo(searchLink(stream->GetDisplayName()));
}

void StationInfoPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const int w = event->size().width();
    const int h = event->size().height();
    QRect area(0, 0, w, h);
    if (m_logoLabel) {
        // The logo is a square of half the width, centred at the bottom, and the frame takes the
        // height that is left. In a panel of 200 by 500 the side is 100, the frame fills rows 0 to
        // 399, and the logo starts at x 50 and y 401, which leaves one row free between them.
        const int side = w / 2;
        area = QRect(0, 0, w, h - side);
        m_logoLabel->setGeometry((w - side) / 2, area.top() + area.height() - 1 + 2, side, side);
    }
    m_infoFrame->setGeometry(area);
}
