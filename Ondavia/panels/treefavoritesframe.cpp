// The favourites page: its list and grid pages and what the window asks of
// it.
#include "panels/treefavoritesframe.h"

#include "core/mainwindowapi.h"
#include "htmlviews/stationpanel.h"
#include "panels/stationsmodel.h"
#include "panels/treefavorites.h"
#include "panels/treefavoritesview.h"
#include "presets/favoritestations.h"
#include "presets/preset.h"
#include "settings/appsettings.h"
#include "presets/favoritesindex.h"
#include "widgets/apptabwidget.h"
#include "widgets/favoritestabwidget.h"
#include "settings/themestylesheet.h"

#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

static void initFavoritesPanelResources()
{
    // Q_INIT_RESOURCE has to be expanded outside any namespace, so this function stands at file
    // level and not with the constants below.
    Q_INIT_RESOURCE(mainwindow_icons);
}

namespace {

// Each icon serves twice: on the tab of its own page and on the button of the other page that
// leads there.
const char kListIcon[] = ":/Vantrelo/Resources/Tree.ico";
const char kGridIcon[] = ":/Vantrelo/Resources/Database.ico";
// Ctrl+Q quits, as File -> Exit says, on this page too.
const char kSwitchKey[] = "Ctrl+G";

} // namespace

// ---- the list page ------------------------------------------------------------

TreeFavoritesListFrame::TreeFavoritesListFrame(QWidget *parent)
    : TreeStationsFrame(parent, new TreeFavorites(nullptr))
{
    setObjectName(QStringLiteral("TreeFavoritesListFrame"));
    applyStyleSheet(this);
}

TreeFavorites *TreeFavoritesListFrame::favoritesTree() const
{
    // The cast gives null when the main widget is of another type, so callers test the result.
    return qobject_cast<TreeFavorites *>(mainWidget());
}

void TreeFavoritesListFrame::clearFilter()
{
    if (TreeFavorites *tree = favoritesTree()) {
        tree->clearFilter();
        // The keyboard moves on to the tree, so the arrow keys work in the full list at once.
        tree->setFocus();
    }
}

void TreeFavoritesListFrame::applyFilter(const QString &text)
{
    if (TreeFavorites *tree = favoritesTree())
        tree->filterFavorites(text);
}

// ---- the grid page -----------------------------------------------------------

TreeFavoritesLogoFrame::TreeFavoritesLogoFrame(QWidget *parent)
    : TreeBaseFavoritesFrame(parent, QStringLiteral("TreeFavoritesLogoFrame"))
{
    applyStyleSheet(this);
    gridView = new TreeFavoritesView(this);
    gridView->setObjectName(QStringLiteral("TreeFavoritesView"));
    gridView->setListLayout(false);
    setMainWidget(gridView);
    // Folders and groups are the tree's.
    if (folderButtonWidget)
        folderButtonWidget->hide();
    if (groupByButtonWidget)
        groupByButtonWidget->hide();

    // The menu belongs to the grid view; the button only borrows it and its title.
    QMenu *menu = gridView->sortMenu();
    sortMenuButton = new QToolButton(topWidget());
    sortMenuButton->setMinimumHeight(22);
    sortMenuButton->setText(menu->title());
    sortMenuButton->setMenu(menu);
    sortMenuButton->setPopupMode(QToolButton::MenuButtonPopup);
    // columnCount is one past the last column, so the button gets a column of its own: with
    // columns 0 to 3 in use it goes into column 4.
    topGrid->addWidget(sortMenuButton, 0, topGrid->columnCount());
}

void TreeFavoritesLogoFrame::clearFilter()
{
    if (gridView)
        gridView->clearFilterState(true);
}

void TreeFavoritesLogoFrame::applyFilter(const QString &text)
{
    if (!gridView)
        return;
    // The earlier filter is dropped first, so the new text applies by itself and not on top of the
    // old one.
    gridView->clearFilterState(false);
    gridView->applyTextFilter(text, TreeStationView::FilterAny);
}

// ---- the page -----------------------------------------------------------------

TreeFavoritesFrame::TreeFavoritesFrame(QWidget *parent)
    : TreeStationFrame(parent)
{
    initFavoritesPanelResources();
    setObjectName(QStringLiteral("TreeFavoritesFrame"));
    setHeaderText(tr("Favorites"));

    tabs = new FavoritesTabWidget(this);
    setMainWidget(tabs);

    // Both pages are made where the tabs keep them, so that they are
    // styled once.
    auto *list = new TreeFavoritesListFrame(AppTabWidget::pageHolderOf(tabs));
    list->initPanel();
    // Only the list page reports its selection here; the grid page below gets the history and view
    // switching connections but not this one.
    connect(list, &TreeStationsFrame::signal_timerSelChanged, this, &TreeFavoritesFrame::slot_selChanged);
    connect(list, &TreeBaseFavoritesFrame::signal_searchHistorySaved, this, &TreeFavoritesFrame::slot_searchHistorySaved);
    connect(list, &TreeBaseFavoritesFrame::signal_nextView, this, &TreeFavoritesFrame::slot_nextView);
    // The button shows the page it leads to, not the one it sits on: the list offers the grid, and
    // further down the grid offers the list.
    list->setActionButton(QIcon(QLatin1String(kGridIcon)), tr("Grid"),
                          QStringLiteral("%1 - %2").arg(tr("Grid View"), QLatin1String(kSwitchKey)), false);
    // The order of the two addTab calls matters: listFrame and logoFrame find their pages by the
    // fixed positions ListPage and GridPage, and would return null if the pages were swapped.
    int index = tabs->addTab(list, tr("List View"));
    tabs->setTabIcon(index, QIcon(QLatin1String(kListIcon)));
    tabs->setTabToolTip(index, QLatin1String(kSwitchKey));

    auto *grid = new TreeFavoritesLogoFrame(AppTabWidget::pageHolderOf(tabs));
    connect(grid, &TreeBaseFavoritesFrame::signal_searchHistorySaved, this, &TreeFavoritesFrame::slot_searchHistorySaved);
    connect(grid, &TreeBaseFavoritesFrame::signal_nextView, this, &TreeFavoritesFrame::slot_nextView);
    index = tabs->addTab(grid, tr("Grid View"));
    grid->setActionButton(QIcon(QLatin1String(kListIcon)), tr("List"),
                          QStringLiteral("%1 - %2").arg(tr("List View"), QLatin1String(kSwitchKey)), false);
    tabs->setTabIcon(index, QIcon(QLatin1String(kGridIcon)));
    tabs->setTabToolTip(index, QLatin1String(kSwitchKey));

    // Restoring the grid page at start does not fill it.
    tabs->setCurrentIndex(AppSettings::instance().GetFavsView());
    // Connecting after setCurrentIndex is what keeps the restored page from being filled. The grid
    // then waits for reloadFavorites or for the next switch to its tab.
    connect(tabs, &QTabWidget::currentChanged, this, &TreeFavoritesFrame::slot_tabWidgetCurrentChanged);

    applyStyleSheet(this);
}

TreeFavoritesListFrame *TreeFavoritesFrame::listFrame() const
{
    // The result is null without tabs or with another type of widget at that position, and the
    // methods below rely on testing it.
    return tabs ? qobject_cast<TreeFavoritesListFrame *>(tabs->widget(ListPage)) : nullptr;
}

TreeFavoritesLogoFrame *TreeFavoritesFrame::logoFrame() const
{
    return tabs ? qobject_cast<TreeFavoritesLogoFrame *>(tabs->widget(GridPage)) : nullptr;
}

QWidget *TreeFavoritesFrame::listTree() const
{
    TreeFavoritesListFrame *page = listFrame();
    return page ? page->mainWidget() : nullptr;
}

QWidget *TreeFavoritesFrame::gridView() const
{
    TreeFavoritesLogoFrame *page = logoFrame();
    return page ? page->mainWidget() : nullptr;
}

int TreeFavoritesFrame::reloadFavorites(bool force)
{
    if (auto *tree = qobject_cast<TreeStations *>(listTree()))
        tree->loadFavorites(force);
    loadedPages[ListPage] = true;
    // The grid is filled now only if it is in front. Otherwise it is left alone, and the first
    // switch to its tab loads it.
    if (tabs && tabs->currentIndex() == GridPage) {
        loadGridView(WindowObjects::favorites(), force);
        return 0;
    }
    return tabs ? tabs->currentIndex() : 0;
}

void TreeFavoritesFrame::loadGridView(FavoriteStations *favorites, bool force)
{
    auto *view = qobject_cast<TreeFavoritesView *>(gridView());
    // Without force the grid is filled once; later visits skip this block and only move the focus.
    if (view && favorites && (force || !isPageLoaded(GridPage))) {
        MainWindowApi *window = mainWindowApi();
        if (window)
            window->showStatusMessage(tr("Loading ") + tr("favorites") + QStringLiteral("..."), 0);
        QList<Preset *> presets;
        favorites->toList(presets, false);
        view->clearStations();
        view->showLoadingPage();
        for (Preset *preset : qAsConst(presets)) {
            if (!preset)
                continue;
            // The flag is set on the store's record before the copy is made, so the grid's copy
            // carries it too.
            preset->setFavorite(true);
            // The grid gets copies of its own, so a station dropped from the store stays valid
            // here. The other side is that a later change to the store's record doesn't show in
            // the grid by itself.
            view->addStationEntry(PresetPtr::create(*preset), true);
        }
        // The first page is shown only after every entry is in.
        view->showFirstPage(true);
        loadedPages[GridPage] = true;
        if (window)
            window->clearStatusMessage();
    }
    if (view)
        view->setFocus();
}

void TreeFavoritesFrame::showNextView()
{
    // The slot doesn't use its button argument, so null will do.
    slot_nextView(nullptr, true);
}

void TreeFavoritesFrame::addStation(Preset *station)
{
    auto *view = qobject_cast<TreeFavoritesView *>(gridView());
    // Only the grid is given the station here; for the list, this method just checks whether the
    // chosen folder hides it.
    if (view && station)
        view->addStation(*station, true);
    // A new favourite that the chosen folder hides would seem lost: the
    // list shows every favourite again.
    TreeFavoritesListFrame *page = listFrame();
    TreeFavorites *tree = page ? page->favoritesTree() : nullptr;
    // With the folder "Jazz" chosen, a new station filed under "News" is missing from the model,
    // so all folders are shown. If the model already contains the station, the chosen folder
    // stays.
    if (station && tree && !page->shownFolder().isEmpty() && tree->stationsModel()
        && !tree->stationsModel()->containsStation(station->stationId()))
        page->showAllFolders();
}

void TreeFavoritesFrame::removeStation(Preset *station)
{
    auto *view = qobject_cast<TreeFavoritesView *>(gridView());
    // Only the grid loses the station here; the list's tree has its own removeStationById.
    if (view && station)
        view->removeStation(station->stationId(), true);
}

int TreeFavoritesFrame::updateStationLogo(const QString &stationId, bool redraw)
{
    auto *view = qobject_cast<TreeFavoritesView *>(gridView());
    // The result tells whether the grid holds the station: 1 after an update, 0 when there was
    // nothing to update.
    if (!view || !view->findStation(stationId))
        return 0;
    view->updateLogo(stationId, redraw);
    return 1;
}

void TreeFavoritesFrame::refreshFolderMenus()
{
    if (TreeFavoritesListFrame *page = listFrame())
        page->fillFolderMenu();
    if (TreeFavoritesLogoFrame *page = logoFrame())
        page->fillFolderMenu();
}

void TreeFavoritesFrame::showDetailsPanel(bool show)
{
    if (TreeFavoritesListFrame *page = listFrame())
        page->showDetailsPanel(show);
}

StationPanel *TreeFavoritesFrame::showStationDetails(Preset *station)
{
    TreeFavoritesListFrame *page = listFrame();
    return page ? page->showStationInPanel(station) : nullptr;
}

// ---- slots ---------------------------------------------------------------------

void TreeFavoritesFrame::slot_tabWidgetCurrentChanged(int index)
{
    // Only the grid is filled on demand, so switching to the list needs no work here.
    if (index == GridPage)
        loadGridView(WindowObjects::favorites(), false);
}

void TreeFavoritesFrame::slot_nextView(QPushButton *, bool next)
{
    if (!next || !tabs || tabs->count() == 0)
        return;
    const int following = tabs->currentIndex() + 1;
    // The views go round in a circle: with two tabs, index 0 leads to 1, and from 1 the next would
    // be 2, which wraps to 0.
    tabs->setCurrentIndex(following >= tabs->count() ? 0 : following);
}

void TreeFavoritesFrame::slot_searchHistorySaved(TreeBaseFrame *frame)
{
    TreeFavoritesListFrame *list = listFrame();
    TreeFavoritesLogoFrame *grid = logoFrame();
    // The page that saved the history is up to date already, so only the other one reads it again.
    // The null test matters because a null frame would otherwise equal a page that isn't there.
    if (frame && frame == list) {
        if (grid)
            grid->reloadSearchHistory();
    } else if (frame && frame == grid) {
        if (list)
            list->reloadSearchHistory();
    }
}

void TreeFavoritesFrame::slot_selChanged(Preset *station)
{
    if (!station)
        return;
    // The logo is loaded before the details are shown and before a copy may be made, so both can
    // use it.
    station->loadLogo();
    TreeFavoritesListFrame *page = listFrame();
    if (!page)
        return;
    page->showStationDetails(station);
    if (StationPanel *panel = page->stationPanel()) {
        // The panel wants a shared owner, but the signal brings a plain pointer. The index's owner
        // serves only if it holds this very object; otherwise a copy is made, since wrapping the
        // plain pointer in a second owner would delete the record twice.
        PresetPtr shared = findFavoriteStation(station->stationId());
        if (!shared || shared.data() != station)
            shared = PresetPtr::create(*station);
        panel->requestOnNow(shared);
    }
}

void TreeFavoritesFrame::slot_streamChanged(Preset *)
{
    // Whichever station the stream changed to, the keyboard focus goes to the list's tree.
    if (QWidget *tree = listTree())
        tree->setFocus();
}

// ---- events ------------------------------------------------------------------------

void TreeFavoritesFrame::changeEvent(QEvent *event)
{
    TreeBaseFrame::changeEvent(event);
    // The frame's new font is handed to the tabs explicitly, after the base class has handled the
    // event.
    if (event->type() == QEvent::FontChange && tabs)
        tabs->setFont(font());
}

void TreeFavoritesFrame::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    // The frame has no use for the focus itself and passes it to the page in front.
    if (tabs && tabs->currentWidget())
        tabs->currentWidget()->setFocus();
}

void TreeFavoritesFrame::resizeEvent(QResizeEvent *event)
{
    TreeBaseFrame::resizeEvent(event);
}
