// What the HTML station list does with its own link commands, its menus, the
// replies of its station-service client and its look-ups. The station
// commands, the menus, the request follow-up and the batch look-ups come
// with the playing-from-lists work; until then these keep the page's own
// links (paging, sort, filter) working and leave everything else alone.

#include "htmlviews/treestationview.h"

#include "presets/preset.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>

void TreeStationView::loadStarted() {}

void TreeStationView::loadFinished(bool) {}

void TreeStationView::linkClicked(const QUrl &url, bool &accept)
{
    WebBrowserPage::linkClicked(url, accept);
    if (!accept)
        return;
    // The view never navigates away from its own page.
    accept = false;
}

void TreeStationView::showStatusText(const QString &) {}

void TreeStationView::pageTitle(int, QString &) {}

void TreeStationView::contextMenuEvent(QContextMenuEvent *event)
{
    if (event)
        event->accept();
}

void TreeStationView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event)
        event->ignore();
}

void TreeStationView::refreshContents() {}

void TreeStationView::requestStarted(int) {}

void TreeStationView::searchFinished(int, bool)
{
    m_searchRequestId = 0;
}

bool TreeStationView::searchGenre(const QString &)
{
    return true;
}

bool TreeStationView::searchTag(const QString &)
{
    return true;
}

bool TreeStationView::searchCountry(const QString &)
{
    return true;
}

void TreeStationView::showStationMenu(Preset &) {}

void TreeStationView::runSearch(LumetraAPI *, const QString &, bool) {}

void TreeStationView::fillStreamsMenu(QMenu *, Preset &, bool) {}

void TreeStationView::startTuneInIdUpdates() {}

void TreeStationView::startTuneInOnNowUpdates() {}

void TreeStationView::nextTuneInLookUp(bool) {}

void TreeStationView::slot_lmAPIStarted(int) {}

void TreeStationView::slot_lmAPIFinished(int, bool) {}

void TreeStationView::slot_lmAPIProgress(qint64, qint64, int) {}

void TreeStationView::slot_stationFound(const BASS::Station *station)
{
    addFoundStation(station);
}

void TreeStationView::slot_presetFound(const PresetPtr &preset)
{
    addEntry(preset);
}

void TreeStationView::slot_StreamsMenu(QAction *) {}

void TreeStationView::slot_browserReload() {}

void TreeStationView::slot_loadFirstPageSort()
{
    showFirstPage(true);
}

void TreeStationView::slot_loadFirstPageNoSort()
{
    showFirstPage(false);
}

void TreeStationView::slot_contextMenu(QAction *) {}

void TreeStationView::slot_lmAPI_httpReady(const QT_EXT::QHttpExt::httpInfo *) {}

void TreeStationView::slot_showToolTip() {}
