/*
 * Ties a stack of category pages to a list of rows through shared maps: a category id leads to a
 * page index, and each list row stores that same index. The constructor lays out the panes and
 * reads the hidden ids, and createPanels() must follow to make the pages and rows. A click in the
 * list switches the page stack, whose change signal then reports the category and selects the row
 * with the list's signals blocked. Hiding a category takes its page and row out, keeps the page
 * for later and renumbers what follows; showing it appends both at the end.
 */
#include "categories/treetabsframe.h"

#include "browser/treebase.h"
#include "browser/treebasestations.h"
#include "online/treelastfm.h"
#include "presets/preset.h"
#include "presets/treestationitem.h"
#include "streams/appstream.h"
#include "core/mainwindowapi.h"
#include "htmlviews/treestationview.h"
#include "streams/schedulelist.h"
#include "schedules/treeschedulesframe.h"
#include "settings/appsettings.h"
#include "widgets/apptabwidget.h"
#include "widgets/librarytoppanel.h"
#include "settings/themestylesheet.h"

#include "menurunner.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QSplitter>

// A plain function at global scope because Q_INIT_RESOURCE declares an external function and
// cannot be used inside a namespace. The static flag makes a second frame skip the registration.
static void initBrowserResources()
{
    static bool done = false;
    if (!done) {
        done = true;
        Q_INIT_RESOURCE(ondavia_icons);
        Q_INIT_RESOURCE(mainwindow_icons);
        Q_INIT_RESOURCE(stationtree_icons);
        Q_INIT_RESOURCE(browser_icons);
    }
}

TreeTabsFrame::TreeTabsFrame(QWidget *parent)
    : TreeBaseFrame(parent, false)
{
    initBrowserResources();
    setObjectName(QStringLiteral("TreeTabsFrame"));
    applyStyleSheet(this);

    m_pages = new AppTabWidget(this, true);
    // May be null; the splitter then gets two panes and two sizes, so widgets and sizes must be
    // added in pairs.
    QWidget *libraryPane = createLibraryPane();
    auto *listFrame = new TreeListTabsFrame(this);

    if (TreeListTabs *list = listFrame->listTabs()) {
        // The list needs the frame to turn a row's page index into a category when it chooses a
        // context menu.
        list->setTabsFrame(this);
        connect(list, &QListWidget::currentRowChanged, this, &TreeTabsFrame::slot_listTabsCurrentRowChanged);
        connect(list, &TreeListTabs::signal_contextMenu, this, &TreeTabsFrame::slot_showTabsMenu);
    }
    connect(m_pages, &QTabWidget::currentChanged, this, &TreeTabsFrame::slot_currentChanged);

    createSplitter(QStringLiteral("TreeTabsFrameSplitter"), Qt::Horizontal);
    QList<int> sizes;
    // The list frame must go in first, because listTabs() finds it as widget 0 of the splitter.
    splitter()->addWidget(listFrame);
    sizes << 140;
    splitter()->addWidget(m_pages);
    sizes << 500;
    if (libraryPane) {
        splitter()->addWidget(libraryPane);
        sizes << 100;
    }
    setSplitterSizes(sizes);

    m_pages->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pages->setTabPosition(QTabWidget::North);
    connect(m_pages, &QWidget::customContextMenuRequested, this, &TreeTabsFrame::slot_ContextMenu);

    // The hidden categories: ids in decimal joined by ",", empty parts
    // dropped, a part that is no number counting as 0 (which has no page).
    m_disallowed.clear();
    // For example "4, 7,,x" gives 4, 7 and 0: the blank before 7 is trimmed, the empty part is
    // skipped and "x" fails to convert. This must be read before createPanels(), since the page
    // makers ask beginPanel() whether their id is in the list.
    const QString hidden = AppSettings::instance().GetTabsDisallowed();
    if (!hidden.isEmpty()) {
        for (const QString &part : hidden.split(QLatin1Char(','), Qt::SkipEmptyParts))
            m_disallowed.append(part.trimmed().toInt(nullptr, 10));
    }
}

TreeTabsFrame::~TreeTabsFrame() = default;

// The cast goes sideways from the interface to QObject, so it yields null for a window object that
// is no QObject, and the search then climbs the parents. Returns null when neither way finds a
// window; callers must check.
QObject *TreeTabsFrame::owningWindow() const
{
    // The installed window; while the window builds its panels (before
    // main() installs it) the one the frame sits in.
    if (auto *window = dynamic_cast<QObject *>(mainWindowApi()))
        return window;
    for (QObject *up = parent(); up; up = up->parent()) {
        if (dynamic_cast<MainWindowApi *>(up))
            return up;
    }
    return nullptr;
}

// Null until the constructor has built the splitter, and also if its first widget is of another
// type, so callers test the result.
TreeListTabs *TreeTabsFrame::listTabs() const
{
    auto *frame = qobject_cast<TreeListTabsFrame *>(splitter() ? splitter()->widget(0) : nullptr);
    return frame ? frame->listTabs() : nullptr;
}

// ---- making the pages ---------------------------------------------------------

void TreeTabsFrame::createPanels()
{
    // Painted once, when every page is in place: a web page that starts
    // loading lets pending events run, which would otherwise paint the
    // half-built browser again for every page.
    const bool updates = updatesEnabled();
    // The earlier state is put back at the end rather than simply true, so a caller that had
    // switched updates off keeps them off.
    setUpdatesEnabled(false);
    for (int id = 0; id <= BrowserCategory::Last; ++id)
        createPanel(id);
    if (TreeListTabs *list = listTabs()) {
        // Without the blocker, a current row change while the list fills would reach
        // slot_listTabsCurrentRowChanged() and switch pages.
        const QSignalBlocker quiet(list);
        for (int index = 0; index < m_pages->count(); ++index)
            addListRow(index);
    }
    // One report of the page shown at start, after every page is in place.
    const QSignalBlocker quiet(m_pages);
    // Page 0 may already be current, in which case setCurrentIndex() would signal nothing.
    // Blocking the signal and calling the slot by hand gives one report in either case.
    m_pages->setCurrentIndex(0);
    slot_currentChanged(0);
    setUpdatesEnabled(updates);
}

// Appends a row for the page at this index. As pages are appended to the stack too, the row number
// equals the page index, which hideCategory() relies on when it takes a row out by index. Callers
// block the list's signals first.
void TreeTabsFrame::addListRow(int index)
{
    TreeListTabs *list = listTabs();
    if (!list)
        return;
    QWidget *page = m_pages->widget(index);
    auto *row = new QListWidgetItem(m_titles.value(page));
    row->setData(Qt::UserRole, index);
    row->setIcon(m_pages->tabIcon(index));
    row->setToolTip(m_pages->tabToolTip(index));
    list->addItem(row);
}

void TreeTabsFrame::createPanel(int id)
{
    // Cleared so that a page without a station tree ends at the null test below. A pointer left
    // from the previous page would have its tree set up, connected and registered a second time.
    m_lastStationTree = nullptr;
    switch (id) {
    case BrowserCategory::Favorites: createFavoritesPanel(id); break;
    case BrowserCategory::Browse: createBrowsePanel(id); break;
    case BrowserCategory::NewStations: createNewStationsPanel(id); break;
    case BrowserCategory::Featured: createFeaturedPanel(id); break;
    case BrowserCategory::Recent: createRecentPanel(id); break;
    case BrowserCategory::TrackHistory: createTrackHistoryPanel(id); break;
    case BrowserCategory::CurrentlyPlaying: createCurrentlyPlayingPanel(id); break;
    case BrowserCategory::Websites: createWebsitesPanel(id); break;
    case BrowserCategory::Music: createMusicPanel(id); break;
    case BrowserCategory::Playlist: createPlaylistPanel(id); break;
    case BrowserCategory::Bookmarks: createBookmarksPanel(id); break;
    case BrowserCategory::Recordings: createRecordingsPanel(id); break;
    case BrowserCategory::Schedules: createSchedulesPanel(id); break;
    case BrowserCategory::LastFm: createLastFMPanel(id); break;
    case BrowserCategory::Keyboard: createKeyboardPanel(id); break;
    default: break;
    }

    TreeBase *tree = m_lastStationTree;
    if (!tree)
        return;
    // Gives each tree a name of its own by category, for example TreeBaseStations_5 for id 5.
    tree->setObjectName(QStringLiteral("%1_%2").arg(QStringLiteral("TreeBaseStations")).arg(id));
    tree->setupTree();
    const QByteArray state = AppSettings::instance().RestoreTreeState(tree);
    tree->setHeaderMenuEnabled(true);
    tree->restoreHeaderState(state);
    // The tree's menu, row and column news go to the window; its search
    // news have nobody to tell.
    if (auto *stations = qobject_cast<TreeBaseStations *>(tree)) {
        connect(stations, &TreeBaseStations::signal_menuActive, this, &TreeTabsFrame::signal_treeMenuActive);
        // The favourites lists learn of a favourite the tree added or
        // removed: the station goes on as the record the tree stored.
        auto stationOf = [](const TreeStationItem *item) {
            // Builds a record by value from the row, so receivers do not depend on the tree item.
            // The temporary lives until the emit returns, long enough for directly connected slots
            // that take it by reference.
            Preset station;
            station.setFromStationItem(*item);
            station.ensureIds();
            return station;
        };
        connect(stations, &TreeBaseStations::signal_favoriteAdded, this, [this, stationOf](TreeStationItem *item) {
            if (item)
                emit signal_treeFavoriteAdded(stationOf(item));
        });
        connect(stations, &TreeBaseStations::signal_favoriteRemoved, this, [this, stationOf](TreeStationItem *item) {
            if (item)
                emit signal_treeFavoriteRemoved(stationOf(item));
        });
    }
    // Connected after the header state is restored, so column changes made by the restoring are
    // not passed on to the window as if the user had made them.
    connect(tree, &TreeBase::signal_selectionChanged, this, &TreeTabsFrame::signal_treeSelectionChanged);
    connect(tree, &TreeBase::signal_columnResized, this, &TreeTabsFrame::signal_treeColumnResized);
    connect(tree, &TreeBase::signal_columnMoved, this, &TreeTabsFrame::signal_treeColumnMoved);
    m_stationTrees.append(tree);
    tree->setHeaderRestored();
}

// Files the title under the hidden or the shown titles. The shown title stays after the category
// is hidden, and hideCategory() and showCategory() read it back for the menu entry and the tab.
bool TreeTabsFrame::beginPanel(int id, const QString &title)
{
    if (isCategoryDisallowed(id)) {
        m_hiddenTitles.insert(id, title);
        return false;
    }
    m_shownTitles.insert(id, title);
    return true;
}

QWidget *TreeTabsFrame::pageParent() const
{
    return m_pages->pageHolder();
}

void TreeTabsFrame::addPanel(QWidget *page, const QString &title, int id, const QString &iconPath,
                             const QString &toolTip)
{
    if (!page)
        return;
    // The first tab added to an empty stack becomes current at once, so slot_currentChanged() can
    // run inside this call, before the maps below know the page.
    const int index = m_pages->addTab(page, QIcon(iconPath), title);
    m_pages->setTabToolTip(index, toolTip);
    m_categories.insert(id, index);
    m_titles.insert(page, title);
    m_pageLooks.insert(id, qMakePair(iconPath, toolTip));
}

bool TreeTabsFrame::isCategoryDisallowed(int id) const
{
    return !m_disallowed.isEmpty() && m_disallowed.contains(id);
}

// Searches the id-to-index map backwards, which works because each index belongs to one category.
// Returns -1 for an index no category holds, including the -1 of an empty stack.
int TreeTabsFrame::categoryOfIndex(int index) const
{
    for (auto it = m_categories.cbegin(); it != m_categories.cend(); ++it) {
        if (it.value() == index)
            return it.key();
    }
    return -1;
}

// ---- keeping list and pages in step ----------------------------------------------

void TreeTabsFrame::slot_currentChanged(int index)
{
    // While the map is empty no index has a category, as when the very first tab is being added,
    // so nothing is reported.
    if (!m_categories.isEmpty())
        emit signal_selectionChanged(uint(categoryOfIndex(index)), false);
    if (TreeListTabs *list = listTabs()) {
        // Selecting the row would otherwise signal back into slot_listTabsCurrentRowChanged() and
        // from there to the page stack.
        const QSignalBlocker quiet(list);
        list->setCurrentRow(index);
    }
    if (QWidget *page = m_pages->widget(index))
        page->setFocus();
}

// Follows the page index stored in the row. The report and the focus change come from
// slot_currentChanged(), which the page stack triggers if the page really changes; row -1, meaning
// no selection, has no item and is ignored.
void TreeTabsFrame::slot_listTabsCurrentRowChanged(int row)
{
    TreeListTabs *list = listTabs();
    if (!list)
        return;
    QListWidgetItem *item = list->item(row);
    if (!item)
        return;
    m_pages->setCurrentIndex(item->data(Qt::UserRole).toInt());
}

void TreeTabsFrame::slot_ContextMenu(const QPoint &pos)
{
    // The page stack has no menu of its own.
    Q_UNUSED(pos);
}

void TreeTabsFrame::changeEvent(QEvent *event)
{
    TreeBaseFrame::changeEvent(event);
    // Before the splitter exists listTabs() is null, and a font change then goes to the base class
    // alone.
    if (event->type() == QEvent::FontChange) {
        if (TreeListTabs *list = listTabs())
            list->setFont(font());
    }
}

// ---- hiding and showing categories -----------------------------------------------

void TreeTabsFrame::slot_showTabsMenu(const QPoint &globalPos)
{
    // Shown categories come first in page order, checked, then the hidden ones in id order,
    // unchecked. Every entry carries its category id, because page indexes change as soon as
    // something is hidden. The menu owns the actions, so the chosen one stays valid until this
    // method returns.
    QMenu menu(this);
    for (int index = 0; index < m_pages->count(); ++index) {
        QAction *action = menu.addAction(m_titles.value(m_pages->widget(index)));
        action->setCheckable(true);
        action->setChecked(true);
        action->setData(categoryOfIndex(index));
    }
    menu.addSeparator();
    for (auto it = m_hiddenTitles.cbegin(); it != m_hiddenTitles.cend(); ++it) {
        QAction *action = menu.addAction(it.value());
        action->setCheckable(true);
        action->setChecked(false);
        action->setData(it.key());
    }
    QAction *chosen = QT_EXT::execMenu(&menu, globalPos);
    if (!chosen)
        return;
    // The click has flipped the entry already.
    const int id = chosen->data().toInt();
    const bool checked = chosen->isChecked();
    if (checked)
        showCategory(id);
    else
        hideCategory(id);
    // Saved before the restart prompt, so that a restart reads the new choice.
    writeDisallowed();
    if (auto *window = dynamic_cast<MainWindowApi *>(owningWindow()))
        window->promptRestart(false, false);
}

void TreeTabsFrame::showCategory(int id)
{
    // Must come before createPanel(), whose maker would otherwise find the id still disallowed and
    // make no page.
    m_disallowed.removeAll(id);
    m_hiddenTitles.remove(id);
    // Null when the category was hidden from the start and its page was not made yet, or when the
    // kept page has since been deleted. In both cases a new page is made.
    const QPointer<QWidget> page = m_hiddenPages.take(id);
    if (page) {
        // The page made before goes back as it is: its views and wrappers
        // stay registered once.
        const QString title = m_shownTitles.value(id);
        const QPair<QString, QString> looks = m_pageLooks.value(id);
        addPanel(page, title, id, looks.first, looks.second);
    } else {
        createPanel(id);
    }
    // Looked up again because the page now sits at the end of the stack, not at its former place:
    // of three pages, one hidden from index 0 comes back at index 2. An id that produced no page
    // gets no row.
    const int index = m_categories.value(id, -1);
    if (index >= 0) {
        TreeListTabs *list = listTabs();
        const QSignalBlocker quiet(list);
        addListRow(index);
    }
}

// Takes the page off the stack without deleting it, then brings the id map, the row data and the
// selection in line with the shorter stack. Does nothing for a category that has no page at
// present.
void TreeTabsFrame::hideCategory(int id)
{
    const int index = m_categories.value(id, -1);
    if (index < 0)
        return;
    m_hiddenTitles.insert(id, m_shownTitles.value(id));
    QWidget *page = m_pages->widget(index);
    // Read before the removal, which moves the current index.
    const bool wasCurrent = index == m_pages->currentIndex();
    {
        // Removing the current page would signal at once, while the map still holds the old
        // indexes, and the wrong category could be reported. The report is made at the end
        // instead.
        const QSignalBlocker quiet(m_pages);
        m_pages->removeTab(index);
    }
    m_hiddenPages.insert(id, page);
    m_categories.remove(id);
    // Later pages have moved down by one. With categories 1, 2 and 5 at indexes 0, 1 and 2, hiding
    // 2 leaves 1 at 0 and moves 5 to 1.
    for (auto it = m_categories.begin(); it != m_categories.end(); ++it) {
        if (it.value() > index)
            --it.value();
    }
    if (TreeListTabs *list = listTabs()) {
        const QSignalBlocker quiet(list);
        // takeItem() hands over ownership, so the row is deleted here.
        delete list->takeItem(index);
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem *item = list->item(row);
            const int stored = item->data(Qt::UserRole).toInt();
            // The same shift as in the map; a row left with its old index would open the page
            // after its own, or none.
            if (stored > index)
                item->setData(Qt::UserRole, stored - 1);
        }
        list->setCurrentRow(m_pages->currentIndex());
    }
    if (!m_disallowed.contains(id))
        m_disallowed.append(id);
    // A page that takes the hidden one's place is reported as any switch is.
    if (wasCurrent)
        slot_currentChanged(m_pages->currentIndex());
}

// Writes the form the constructor reads, for example "3,7". An empty list gives an empty text,
// which is read back as nothing hidden.
void TreeTabsFrame::writeDisallowed()
{
    QStringList ids;
    for (int id : qAsConst(m_disallowed))
        ids << QString::number(id);
    AppSettings::instance().SetTabsDisallowed(ids.join(QLatin1Char(',')));
}

// ---- refresh -----------------------------------------------------------------------

void TreeTabsFrame::slot_refreshAction()
{
    refreshCurrent();
}

void TreeTabsFrame::refreshCurrent()
{
    switch (currentCategoryId()) {
    case BrowserCategory::Favorites:
        // The favourites' HTML list loads again; nothing here needs a
        // restart.
        if (TreeStationView *view = m_favoritesViewWrapper.view())
            view->loadList(true);
        break;
    case BrowserCategory::LastFm:
        // The Last.fm page loads its stations again.
        if (auto *page = qobject_cast<TreeLastFM *>(currentPanel()))
            page->refresh();
        break;
    case BrowserCategory::Schedules:
        if (auto *page = qobject_cast<TreeSchedulesFrame *>(currentPanel())) {
            // The page gets a freshly collected list of pointers to the schedules. Without a
            // schedule list it keeps what it shows.
            if (ScheduleList *list = WindowObjects::schedules()) {
                QList<Schedule *> schedules;
                list->schedules(schedules);
                page->setSchedules(schedules);
            }
        }
        break;
    default:
        break;
    }
}

// ---- the category list --------------------------------------------------------

TreeListTabs::TreeListTabs(QWidget *parent)
    : QListWidget(parent)
{
    applyStyleSheet(this);
    setViewMode(QListView::ListMode);
    setIconSize(QSize(22, 22));
}

void TreeListTabs::contextMenuEvent(QContextMenuEvent *event)
{
    QListWidgetItem *item = itemAt(event->pos());
    const QPoint globalPos = event->globalPos();
    // Stays -1 for a click beside the rows or before the frame is set, which leads to the general
    // category menu.
    const int category = item && m_frame ? m_frame->categoryOfIndex(item->data(Qt::UserRole).toInt()) : -1;
    // The favourites row has its own import and export menu and returns before the signal, so the
    // menu for hiding categories opens from the other rows or the empty area.
    if (category == BrowserCategory::Favorites) {
        QMenu menu;
        QAction *import = menu.addAction(tr("Import") + QStringLiteral("..."));
        QAction *exportAction = menu.addAction(tr("Export") + QStringLiteral("..."));
        if (TreeTabsFrame *frame = m_frame) {
            connect(import, &QAction::triggered, frame, &TreeTabsFrame::signal_importFavorites);
            connect(exportAction, &QAction::triggered, frame, &TreeTabsFrame::signal_exportFavorites);
        }
        // Runs until the menu closes, so the menu can live on the stack; its actions forward
        // straight to the frame's signals.
        QT_EXT::execMenu(&menu, globalPos);
        return;
    }
    emit signal_contextMenu(globalPos);
}

TreeListTabsFrame::TreeListTabsFrame(QWidget *parent)
    : TreeBaseFrame(parent, true)
{
    setHeaderText(tr("Library"));
    setHeaderHeight(24);
    setTopWidget(new LibraryTopPanel(this), 22);
    // The list must be the main widget, as listTabs() looks for it there. It is not yet tied to a
    // browser frame; the TreeTabsFrame constructor does that.
    setMainWidget(new TreeListTabs(this));
}

TreeListTabs *TreeListTabsFrame::listTabs() const
{
    return qobject_cast<TreeListTabs *>(mainWidget());
}
