// The featured, new stations and recently played pages and the "Playing"
// list of open streams: the featured-station requests of the window
// (showFeaturedStations, showSimilarStations, showPopularStations), the
// stream switching the playing list asks for, the favourites requests of
// the result lists and the station whose chosen stream changed.
//
// The pages are the station browser's (categories 5, 6 and 9) and the
// playing list is its library pane; the window reaches them through the
// category list.

#include "mainwindow/vantrelo.h"

#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "categories/treewrapper.h"
#include "streams/appstream.h"
#include "core/programobjects.h"
#include "environment.h"
#include "messageboxes.h"
#include "panels/treefeaturedframe.h"
#include "panels/treefeaturedview.h"
#include "panels/treestations.h"
#include "presets/favoritestations.h"
#include "presets/presets.h"
#include "presets/presetstream.h"
#include "presets/recentstationlist.h"
#include "settings/appsettings.h"
#include "presets/stationfavoritesdatabase.h"

#include <QUrl>

namespace {

// The featured page of the station browser, when it is shown in the list.
TreeFeaturedFrame *featuredPage(const Vantrelo &window)
{
    return qobject_cast<TreeFeaturedFrame *>(window.categoryPanel(BrowserCategory::Featured));
}

} // namespace

// ---- featured stations ------------------------------------------------------------

void Vantrelo::showFeaturedStations(const QString &value, const QString &kind)
{
    TreeFeaturedFrame *page = featuredPage(*this);
    if (!page)
        return;
    TreeFeaturedView *view = page->featuredView();
    view->setQuery(value, kind);
    view->loadList(true);
    showPanel(BrowserCategory::Featured, false);
}

void Vantrelo::showFeaturedSearch(const QString &text, const QString &kind)
{
    showFeaturedStations(text, kind);
}

void Vantrelo::showSimilarStations()
{
    AppStream *stream = currentStream();
    if (!stream) {
        QT_EXT::msgInformation(tr("No active stream found"));
        return;
    }
    showFeaturedStations(stream->GetStation().genre(), QString());
}

void Vantrelo::showPopularStations()
{
    TreeFeaturedFrame *page = featuredPage(*this);
    if (!page)
        return;
    page->featuredView()->loadTopStations(true);
    showPanel(BrowserCategory::Featured, false);
}

// ---- the playing list ---------------------------------------------------------------

void Vantrelo::selectNextStream()
{
    AppStream *next = m_streams->nextStream();
    if (next && next != currentStream())
        setCurrentStream(next, false);
}

void Vantrelo::selectPreviousStream()
{
    AppStream *previous = m_streams->previousStream();
    if (previous && previous != currentStream())
        setCurrentStream(previous, false);
}

void Vantrelo::showRecentStationMenu(const QString &stationId, const QPoint &globalPos)
{
    // The station menu of a recent station is the favourites tree's menu
    // for the recent list's own record, held here while the menu is open.
    const PresetPtr station = g_recentStations.find(stationId);
    TreeWrapper *favorites = m_treeTabsFrame ? m_treeTabsFrame->wrapper(3) : nullptr;
    TreeStations *tree = favorites ? favorites->tree() : nullptr;
    if (!station || !tree)
        return;
    tree->showStationMenu(station.data(), globalPos);
}

// ---- station lists' requests ----------------------------------------------------------

void Vantrelo::slot_searchAddFavorite(Preset *preset)
{
    if (preset)
        addToFavoritesPrompt(*preset, true);
}

void Vantrelo::slot_searchRemoveFavorite(Preset *preset)
{
    if (preset)
        removeFromFavoritesPrompt(*preset);
}

namespace {

// The entry's current stream becomes the given one (added when the entry
// does not have it yet).
void takeStream(Preset &entry, const PresetStream &current)
{
    if (entry.findStream(current.streamId()))
        entry.updateStream(current, true);
    else
        entry.addStream(current, true);
}

// The entries of a list for the station take its current stream; the list
// is saved when one did.
void takeCurrentStream(Presets &list, const Preset &station)
{
    const PresetStreamPtr current = station.currentStream();
    if (!current || station.stationId().isEmpty())
        return;
    bool changed = false;
    for (const PresetPtr &entry : list.list()) {
        if (!entry || entry->stationId() != station.stationId())
            continue;
        takeStream(*entry, *current);
        changed = true;
    }
    if (changed)
        list.save();
}

} // namespace

void Vantrelo::slot_streamUpdated(const Preset *preset)
{
    if (!preset)
        return;
    takeCurrentStream(g_quickPresets, *preset);
    takeCurrentStream(g_toolbarPresets, *preset);
    takeCurrentStream(g_recentStations, *preset);
    FavoriteStations *favorites = favoriteStations();
    const QSharedPointer<Preset> favorite = favorites ? favorites->find(preset->stationId()) : nullptr;
    if (favorite && favorite.data() != preset) {
        if (const PresetStreamPtr current = preset->currentStream())
            takeStream(*favorite, *current);
    }
    // Every list of the station browser that shows the station.
    if (m_treeTabsFrame)
        m_treeTabsFrame->updateStation(*preset);
    if (favorite) {
        if (StationFavoritesDatabase *database = StationFavoritesDatabase::instance())
            database->updateStation(*favorite);
    }
}
