/*
 * Places the station panel, with its row of page buttons on top, beside an optional track pane,
 * and hands streams, covers and logos on to them. showStream() and clear() bring both sides to the
 * same station. The current stream is not stored here: the buttons and shownStream() ask the
 * panel's info page for it. The track pane may be any widget, but only a TreeBrowserFrame is given
 * streams and covers. Both sides are placed by hand in resizeEvent().
 */
#include "htmlviews/currentlyplayingframe.h"

#include "htmlviews/stationinfopanel.h"
#include "htmlviews/treebrowserframe.h"
#include "streams/appstream.h"

#include <QGridLayout>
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
    // One row of buttons where the pane is wide enough, two rows of two
    // where it is not (resizeEvent).
    auto *row = new QGridLayout(m_pageButtons);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    // The button actions keep this pointer, so the panel must hold on to the same page for as long
    // as the buttons can be clicked.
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
        // The count before adding is the next free column, 0 to 3 for the four buttons;
        // resizeEvent() deals them out anew.
        row->addWidget(button, 0, row->count());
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
    // Nothing shown, nothing to look up.
    m_pageButtons->setEnabled(false);
}

// Brings the info page to the front and returns its stream. With no stream, or with a track list,
// it returns null and leaves the stack as it is, which tells the button actions to do nothing
// more.
AppStream *CurrentlyPlayingFrame::showInfoPage()
{
    StationInfoFrame *frame = m_infoPanel->infoFrame();
    AppStream *stream = frame->infoPage()->currentStream();
    if (!stream || stream->isTrackList())
        return nullptr;
    frame->stack()->setCurrentWidget(frame->infoPage());
    return stream;
}

// Changing a widget's parent hides it, hence the show(). The null event asks resizeEvent() for a
// new layout without a real resize; with a null pane the station side then takes the full width.
void CurrentlyPlayingFrame::setTrackPane(QWidget *pane)
{
    m_trackPane = pane;
    if (pane) {
        pane->setParent(this);
        pane->show();
    }
    resizeEvent(nullptr);
}

// Only an empty list matters here; otherwise the shown station stays.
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

void CurrentlyPlayingFrame::endCoverSearch()
{
    if (auto *pane = qobject_cast<TreeBrowserFrame *>(m_trackPane))
        pane->endCoverSearch();
}

AppStream *CurrentlyPlayingFrame::shownStream() const
{
    return m_infoPanel->infoFrame()->infoPage()->currentStream();
}

void CurrentlyPlayingFrame::clear()
{
    m_infoPanel->clear();
    // The page's buttons act on no station, the track pane shows no track.
    m_infoPanel->infoFrame()->infoPage()->setStream(nullptr);
    m_pageButtons->setEnabled(false);
    if (auto *pane = qobject_cast<TreeBrowserFrame *>(m_trackPane))
        pane->showStream(nullptr, QPixmap());
}

// Null is accepted: it disables the buttons and gives the track pane an empty cover.
void CurrentlyPlayingFrame::showStream(AppStream *stream)
{
    m_infoPanel->showStream(stream);
    m_pageButtons->setEnabled(stream != nullptr);
    // The track pane starts from the stream's own song and cover.
    if (auto *pane = qobject_cast<TreeBrowserFrame *>(m_trackPane))
        pane->showStream(stream, stream ? stream->coverArt() : QPixmap());
}

void CurrentlyPlayingFrame::setLogo(const QPixmap *picture)
{
    m_infoPanel->setLogo(picture);
}

// The station side gets a third of the frame, held between 180 and 300: 450 gives 180, 600 gives
// 200, 1200 gives 300. A frame of 180 or less goes to it whole, leaving the track pane no width.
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
    // The size comes from the frame itself, since the event may be null.
    const QRect area = rect();
    const int side = m_trackPane ? stationPaneWidth(area.width()) : area.width();
    // The buttons' captions stay whole: two rows when one is too narrow.
    auto *grid = static_cast<QGridLayout *>(m_pageButtons->layout());
    const QList<QToolButton *> buttons = m_pageButtons->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    int oneRow = grid->contentsMargins().left() + grid->contentsMargins().right();
    // Each button adds one spacing, one more than there are gaps, so the test below takes one off.
    // Four buttons 60 wide make 4 + 4 * 62 = 252, so they need 250 for a single row; on a narrower
    // side they go two to a row.
    for (QToolButton *button : buttons)
        oneRow += button->sizeHint().width() + grid->spacing();
    const int perRow = oneRow - grid->spacing() <= side ? buttons.size() : (buttons.size() + 1) / 2;
    for (int index = 0; index < buttons.size(); ++index) {
        // Each button leaves its old cell before it gets the new one. With two to a row, index 3
        // lands in row 1, column 1.
        grid->removeWidget(buttons.at(index));
        grid->addWidget(buttons.at(index), index / perRow, index % perRow);
    }
    // Rounded up, so a part-filled row counts: 4 buttons at 2 to a row give 2 rows and a height of
    // 52. The test on perRow avoids dividing by zero when there are no buttons.
    const int rows = perRow > 0 ? (buttons.size() + perRow - 1) / perRow : 1;
    // Capped at the frame's height so that the panel below never gets a negative one: in a frame
    // 40 high, two rows take 40 and the panel 0.
    const int bar = std::min(PageButtonsHeight * rows, area.height());
    m_pageButtons->setGeometry(0, 0, side, bar);
    m_infoPanel->setGeometry(0, bar, side, area.height() - bar);
    // The track pane starts at the top edge, beside the buttons, and takes the width that is left.
    if (m_trackPane)
        m_trackPane->setGeometry(side, 0, area.width() - side, area.height());
}
