/*
 * Hands each operation on one category's station list to an HTML view, a tree or both, through
 * guarded pointers, so calls made after the page is gone do nothing and queries answer null or
 * false. The view or tree is set first, then setUp prepares it, and loading and station updates
 * follow. Most changes go to both lists independently, whereas load and isLoaded turn to the tree
 * only when there is no view.
 */
#include "categories/treewrapper.h"

#include "htmlviews/treestationview.h"
#include "panels/treestations.h"
#include "presets/preset.h"

TreeWrapper::TreeWrapper(QObject *parent)
    : QObject(parent)
{
}

void TreeWrapper::setView(TreeStationView *view)
{
    m_view = view;
}

TreeStationView *TreeWrapper::view() const
{
    return m_view.data();
}

void TreeWrapper::setTree(TreeStations *tree)
{
    m_tree = tree;
}

TreeStations *TreeWrapper::tree() const
{
    return m_tree.data();
}

void TreeWrapper::setUp()
{
    if (m_view)
        m_view->enableStatusMessages();
    if (m_tree)
        m_tree->initHeader();
}

void TreeWrapper::load(bool force)
{
    // The force flag matters to the view alone; loadFavorites takes no argument.
    if (m_view)
        m_view->loadList(force);
    else if (m_tree)
        m_tree->loadFavorites();
}

bool TreeWrapper::isLoaded() const
{
    // With both lists set, the view's answer is final, whatever the tree holds.
    if (m_view)
        return m_view->isLoaded();
    if (m_tree)
        return m_tree->hasStations();
    return false;
}

bool TreeWrapper::hasStation(const QString &stationId) const
{
    return m_view && m_view->containsStation(stationId);
}

void TreeWrapper::addStation(const Preset &station, bool redraw)
{
    if (m_view)
        m_view->addStation(station, redraw);
    if (m_tree)
        m_tree->addStation(station);
}

void TreeWrapper::removeStation(const Preset &station, bool redraw)
{
    // One id for both lists (a record without its own id has the one of its
    // stream address).
    Preset withIds(station);
    // The ids are completed on a copy because the caller's record is const, and this must happen
    // before stationId() is read, or the lists could be searched with an empty id.
    withIds.ensureIds();
    const QString stationId = withIds.stationId();
    if (m_view)
        m_view->removeStation(stationId, redraw);
    if (m_tree)
        m_tree->removeStationById(stationId);
}

void TreeWrapper::setListenImage(const QString &stationId, int state)
{
    if (m_view)
        m_view->setListenImage(stationId, state);
    if (m_tree)
        m_tree->setRowState(stationId, state);
}

void TreeWrapper::setFavoriteState(const QString &stationId, bool favorite)
{
    if (m_view)
        m_view->updateFavoriteMark(stationId, favorite);
    if (m_tree)
        m_tree->setFavoriteFlag(stationId, favorite);
}

// The station trees show no play count, station details or schedule marks:
// these three reach the view only.
void TreeWrapper::updatePlayCount(const QString &stationId)
{
    if (m_view)
        m_view->updatePlayCount(stationId);
}

void TreeWrapper::updateStation(const Preset &station)
{
    if (m_view)
        m_view->updateStreamInfo(station);
}

void TreeWrapper::setScheduledState(const QString &stationId, bool scheduled)
{
    if (m_view)
        m_view->updateScheduleIcon(stationId, scheduled);
}

void TreeWrapper::refresh()
{
    if (m_view)
        m_view->refresh();
    if (m_tree)
        m_tree->reloadStations();
}

void TreeWrapper::refreshFavoriteData(const QString &stationId)
{
    if (m_view)
        m_view->updateFromFavorite(stationId);
    if (m_tree)
        m_tree->refreshStation(stationId);
}

void TreeWrapper::scrollToStation(const QString &stationId, bool flag)
{
    Q_UNUSED(flag);
    if (m_view)
        m_view->scrollToStation(stationId);
    if (m_tree) {
        // A station that is not in this tree gives null and leaves the selection as it is.
        if (Preset *station = m_tree->stationById(stationId))
            m_tree->selectStationRow(station, false);
    }
}
