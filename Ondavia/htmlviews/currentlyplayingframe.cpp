#include "htmlviews/currentlyplayingframe.h"

#include "htmlviews/stationinfopanel.h"
#include "htmlviews/treebrowserframe.h"
#include "streams/appstream.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {
// The height of the button row over the station panel.
constexpr int PageButtonsHeight = 26;
} // namespace

CurrentlyPlayingFrame::CurrentlyPlayingFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("currentlyPlayingFrame"));
    m_infoPanel = new StationInfoPanel(this);
    m_infoPanel->setObjectName(QStringLiteral("stationInfoPanel"));

    m_pageButtons = new QFrame(this);
    m_pageButtons->setObjectName(QStringLiteral("stationPageButtons"));
    auto *row = new QHBoxLayout(m_pageButtons);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    WeatherBrowserPage *page = m_infoPanel->infoFrame()->infoPage();
    auto addButton = [this, row](const QString &name, const QString &text, const QString &tip,
                                 std::function<void()> act) {
        auto *button = new QToolButton(m_pageButtons);
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(tip);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(button, &QToolButton::clicked, this, std::move(act));
        row->addWidget(button);
    };
    addButton(QStringLiteral("btStationArtist"), tr("Artist"), tr("Show top artist tracks"), [this, page] {
        if (AppStream *stream = showInfoPage())
            page->showArtistLink(stream);
    });
    addButton(QStringLiteral("btStationWeather"), tr("Weather"),
              tr("The weather where the station broadcasts from"), [this, page] {
                  if (showInfoPage())
                      page->showWeather();
              });
    addButton(QStringLiteral("btStationSchedule"), tr("Schedule"), tr("The station's schedule"), [this, page] {
        if (AppStream *stream = showInfoPage())
            page->scheduleSearch(stream);
    });
    addButton(QStringLiteral("btStationRefresh"), tr("Refresh"), tr("Look the weather up again"), [this, page] {
        // The weather pages go even while a track list is in front.
        showInfoPage();
        page->refreshPage();
    });
}

AppStream *CurrentlyPlayingFrame::showInfoPage()
{
    StationInfoFrame *frame = m_infoPanel->infoFrame();
    AppStream *stream = frame->infoPage()->currentStream();
    if (!stream || stream->isTrackList())
        return nullptr;
    frame->stack()->setCurrentWidget(frame->infoPage());
    return stream;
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
    const int side = m_trackPane ? stationPaneWidth(area.width()) : area.width();
    const int bar = std::min(PageButtonsHeight, area.height());
    m_pageButtons->setGeometry(0, 0, side, bar);
    m_infoPanel->setGeometry(0, bar, side, area.height() - bar);
    if (m_trackPane)
        m_trackPane->setGeometry(side, 0, area.width() - side, area.height());
}
