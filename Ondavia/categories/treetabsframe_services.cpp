// What the main window asks of the station browser once its pages are
// there: pages by category, the wrappers, and the broadcasts that reach
// every station list (the station views first, then the registered
// wrappers, each list front to back).
#include "categories/treetabsframe.h"

#include "browser/treebase.h"
#include "browser/treebasestations.h"
#include "browser/treelibrary.h"
#include "streams/appstream.h"
#include "htmlviews/treestationview.h"
#include "presets/preset.h"
#include "widgets/apptabwidget.h"

// ---- look-ups -------------------------------------------------------------------

int TreeTabsFrame::indexOfCategory(int id)
{
    // A category without an entry gives -1, which leaves the current page alone and goes back to
    // the caller. An id mapped to page 3 makes page 3 current and returns 3.
    const int index = m_categories.value(id, -1);
    if (index >= 0)
        m_pages->setCurrentIndex(index);
    return index;
}

// Unlike indexOfCategory, this look-up does not switch pages; an id without an entry gives null.
QWidget *TreeTabsFrame::panelWidget(int id) const
{
    const int index = m_categories.value(id, -1);
    return index < 0 ? nullptr : m_pages->widget(index);
}

QWidget *TreeTabsFrame::currentPanel() const
{
    return m_pages->currentWidget();
}

int TreeTabsFrame::currentPanelIndex() const
{
    return m_pages->currentIndex();
}

int TreeTabsFrame::currentCategoryId() const
{
    return categoryOfIndex(m_pages->currentIndex());
}

// Appends in page order without clearing the caller's list, so anything already in it stays in
// front.
void TreeTabsFrame::allPanels(QList<QWidget *> &pages) const
{
    for (int index = 0; index < m_pages->count(); ++index)
        pages.append(m_pages->widget(index));
}

void TreeTabsFrame::setCurrentIndex(int index)
{
    m_pages->setCurrentIndex(index);
}

// The pointers lead to members of this frame, so the caller must not delete them. They are valid
// even before a category's page is made; the wrapper then has neither view nor tree and its calls
// do nothing. Favorites answers with the wrapper of the tree, not the one of the HTML view.
TreeWrapper *TreeTabsFrame::wrapper(int id)
{
    switch (id) {
    case BrowserCategory::Favorites: return &m_favoritesTreeWrapper;
    case BrowserCategory::NewStations: return &m_newStationsWrapper;
    case BrowserCategory::Featured: return &m_featuredWrapper;
    case 7: return &m_stationListWrapper;
    default: return nullptr;
    }
}

QWidget *TreeTabsFrame::findStationTree(QWidget *widget) const
{
    // Only addresses are compared, so the widget handed in is never dereferenced; entries whose
    // tree has been destroyed read as null and are passed over.
    for (const QPointer<TreeBase> &tree : m_stationTrees) {
        if (tree && tree.data() == widget)
            return widget;
    }
    return nullptr;
}

// ---- registries -----------------------------------------------------------------

void TreeTabsFrame::registerWrapper(TreeWrapper *wrapper)
{
    // A wrapper listed twice would get each broadcast twice. The check also limits setUp to one
    // call per wrapper, and setUp reaches only the view or tree already set, so these must be in
    // place before registration, as in createFavoritesPanel.
    if (!wrapper || m_registeredWrappers.contains(wrapper))
        return;
    wrapper->setUp();
    m_registeredWrappers.append(wrapper);
}

void TreeTabsFrame::addStationView(TreeStationView *view)
{
    // Adding a view twice would also double its connections: one finished download would then emit
    // signal_downloadFinished twice.
    if (!view || m_stationViews.contains(view))
        return;
    m_stationViews.append(view);
    connect(view, &TreeStationView::signal_downloadStarted, this, &TreeTabsFrame::signal_downloadStarted);
    connect(view, &TreeStationView::signal_downloadFinished, this, &TreeTabsFrame::signal_downloadFinished);
}

QList<TreeStationView *> TreeTabsFrame::stationViews() const
{
    // A fresh list of the views still alive. The broadcasts loop over this copy, so a view
    // registered while one is running cannot upset the iteration.
    QList<TreeStationView *> views;
    for (const QPointer<TreeStationView> &view : m_stationViews) {
        if (view)
            views.append(view.data());
    }
    return views;
}

QList<TreeBase *> TreeTabsFrame::stationTrees() const
{
    QList<TreeBase *> trees;
    for (const QPointer<TreeBase> &tree : m_stationTrees) {
        if (tree)
            trees.append(tree.data());
    }
    return trees;
}

// ---- broadcasts -----------------------------------------------------------------

void TreeTabsFrame::notifyViewsText(const QString &stationId, int state)
{
    // The two loops do not overlap for the lists made by the page makers: addListView enters its
    // view here without registering the wrapper, while createFavoritesPanel registers both its
    // wrappers and keeps its view out of m_stationViews. A page set up both ways would be told
    // twice.
    for (TreeStationView *view : stationViews())
        view->setListenImage(stationId, state);
    // qAsConst keeps the range loop from detaching the implicitly shared list.
    for (TreeWrapper *wrapper : qAsConst(m_registeredWrappers))
        wrapper->setListenImage(stationId, state);
}

void TreeTabsFrame::notifyViews(const QString &stationId, bool favorite)
{
    for (TreeStationView *view : stationViews())
        view->updateFavoriteMark(stationId, favorite);
    for (TreeWrapper *wrapper : qAsConst(m_registeredWrappers))
        wrapper->setFavoriteState(stationId, favorite);
}

void TreeTabsFrame::updatePlayCount(const QString &stationId)
{
    for (TreeStationView *view : stationViews())
        view->updatePlayCount(stationId);
    for (TreeWrapper *wrapper : qAsConst(m_registeredWrappers))
        wrapper->updatePlayCount(stationId);
}

void TreeTabsFrame::updateStation(const Preset &station)
{
    for (TreeStationView *view : stationViews())
        view->updateStreamInfo(station);
    for (TreeWrapper *wrapper : qAsConst(m_registeredWrappers))
        wrapper->updateStation(station);
}

void TreeTabsFrame::markStation(const Preset &station, bool scheduled)
{
    markStations(QStringList{station.stationId()}, scheduled);
}

void TreeTabsFrame::markStations(const QStringList &stationIds, bool scheduled)
{
    // Works station by station: with ids A and B, all views and wrappers hear of A before any
    // hears of B.
    for (const QString &stationId : stationIds) {
        for (TreeStationView *view : stationViews())
            view->updateScheduleIcon(stationId, scheduled);
        for (TreeWrapper *wrapper : qAsConst(m_registeredWrappers))
            wrapper->setScheduledState(stationId, scheduled);
    }
}

void TreeTabsFrame::filterViews(const QString &stationId)
{
    // An empty id stands for the whole list and leads to refresh(); any other id leads to the call
    // that takes just that station. The wrappers below follow the same rule.
    for (TreeStationView *view : stationViews()) {
        if (stationId.isEmpty())
            view->refresh();
        else
            view->updateFromFavorite(stationId);
    }
    for (TreeWrapper *wrapper : qAsConst(m_registeredWrappers)) {
        if (stationId.isEmpty())
            wrapper->refresh();
        else
            wrapper->refreshFavoriteData(stationId);
    }
}

void TreeTabsFrame::scrollToStation(const QString &stationId, bool flag)
{
    for (TreeStationView *view : stationViews())
        view->scrollToStation(stationId);
    for (TreeWrapper *wrapper : qAsConst(m_registeredWrappers))
        wrapper->scrollToStation(stationId, flag);
}

void TreeTabsFrame::setViewColors(const ColorSet &colors)
{
    for (TreeStationView *view : stationViews())
        view->setColors(colors, true);
    // The favourites' HTML view is not in the list but takes the colours too.
    if (TreeStationView *favorites = m_favoritesViewWrapper.view()) {
        // Keeps the favourites' view from taking the colours twice should it also have been added
        // through addStationView.
        if (!m_stationViews.contains(favorites))
            favorites->setColors(colors, true);
    }
}

void TreeTabsFrame::setViewsFont(const QFont &font)
{
    for (TreeStationView *view : stationViews())
        view->setFont(font);
}

void TreeTabsFrame::readShowLogosSetting()
{
    for (TreeStationView *view : stationViews())
        view->readShowLogosSetting();
}

void TreeTabsFrame::releaseBusyCursors()
{
    for (TreeStationView *view : stationViews())
        view->clearBusyCursors();
}

// The station trees that take stream states (the Last.fm page's) come with
// their pages; each finds the stream's station row itself. The stream's
// card in the "Playing" list is drawn from the stream's state as well.
void TreeTabsFrame::showStreamState(AppStream *stream)
{
    if (!stream)
        return;
    // Streams can change state before createLibraryPane has set the library tree, hence the check.
    if (m_library)
        m_library->refreshStreamItem(stream);
    for (TreeBase *tree : stationTrees()) {
        // The list holds plain TreeBase pointers; the cast picks the trees that can show stream
        // states and skips the others.
        if (auto *stations = qobject_cast<TreeBaseStations *>(tree))
            stations->showStreamState(stream);
    }
}

void TreeTabsFrame::showPlayingStation(AppStream *stream)
{
    if (!stream)
        return;
    // Goes to the station trees only; unlike showStreamState it does not refresh the stream's card
    // in the library.
    for (TreeBase *tree : stationTrees()) {
        if (auto *stations = qobject_cast<TreeBaseStations *>(tree))
            stations->showPlayingStation(stream);
    }
}
