// The favourites tree, the favourites HTML view and the favourites page:
// the list from the store and the external favourites (one row per
// station), favourites added and removed one by one, its filter fields, grouping, first-row selection and status
// texts; the grid filled only when its page is shown, page switching,
// saved filters kept in step between the pages, the stored sort, the
// filters of both pages, and loads that overlap.
#include "fixturefile.h"
#include "fakemainwindow.h"
#include "htmlviews/treestationview.h"
#include "lineeditex.h"
#include "lineeditfilter.h"
#include "mainwindow/vantrelo.h"
#include "panels/treefavorites.h"
#include "panels/treefavoritesframe.h"
#include "panels/treefavoritesview.h"
#include "presets/favoritestations.h"
#include "panels/stationsmodel.h"
#include "settings/appsettings.h"
#include "settings/clangmanager.h"
#include "presets/stationfavoritesdatabase.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "presets/favoritesindex.h"
#include "settings/searchhistory.h"
#include "stationservice/lumetraapi.h"
#include "widgets/favoritestabwidget.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

#include <memory>

using namespace TestSupport::StationListFixture;

namespace {

FavoriteStations &store()
{
    return *Vantrelo::favoriteStations();
}

void addFavorites(const QStringList &lines)
{
    for (const QString &line : lines)
        store().add(*record(line));
}

QStringList idsOf(const QList<Preset *> &list)
{
    QStringList ids;
    for (const Preset *p : list)
        ids << p->stationId();
    return ids;
}

QStringList idsOf(const QList<PresetPtr> &list)
{
    QStringList ids;
    for (const PresetPtr &p : list)
        ids << p->stationId();
    return ids;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QList<QVariantList> statusTexts(const TestSupport::FakeMainWindow &window)
{
    return window.calls("showStatusMessage");
}

} // namespace

class TestFavoritesPanel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<TestSupport::FakeMainWindow> m_window;

private slots:
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        m_settings->installDatabaseTemplates(databaseTemplateDir());
        m_window = std::make_unique<TestSupport::FakeMainWindow>();
    }
    void cleanup()
    {
        store().stations().clear();
        m_window.reset();
        m_settings.reset();
    }

    // ---- the tree ----------------------------------------------------------------

    void treeListsStoreAndExternalStationsOnce()
    {
        addFavorites({"Alpha;id=A", "Bravo;id=B"});
        // The favourites database's external stations: one also in the store.
        for (const QString &line : {QStringLiteral("Bravo;id=B"), QStringLiteral("Outside;id=X")}) {
            auto external = record(line);
            external->setExternal(true);
            QVERIFY(StationFavoritesDatabase::instance()->saveStation(*external, 1));
        }
        TreeFavorites tree;
        tree.initHeader();
        QVERIFY(tree.rebuildFavorites());
        QCOMPARE(sorted(idsOf(tree.favoriteList())), (QStringList{"A", "B", "X"}));
        QCOMPARE(tree.stationsModel()->stationCount(), 3);
        for (Preset *p : tree.favoriteList())
            QVERIFY(p->isFavorite());
        // The store's own record is the one listed.
        QVERIFY(tree.favoriteList().contains(store().find(QStringLiteral("B")).data()));
        QCOMPARE(tree.objectName(), QStringLiteral("TreeFavorites"));
    }

    void favouritesComeAndGoWhileListed_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("whole list") << QString();
        QTest::newRow("filtered") << QStringLiteral("a");
    }

    // The window adds and removes favourites one by one: the store lets go
    // of its record first, the list's row goes after. The row stays
    // readable (and paints) until then, one more favourite shows the store's
    // own record, and the filter that was on stays on.
    void favouritesComeAndGoWhileListed()
    {
        QFETCH(QString, filter);
        addFavorites({"Alpha;id=A", "Bravo;id=B", "Delta;id=D"});
        TreeFavorites tree;
        tree.initHeader();
        tree.resize(400, 300);
        tree.loadFavorites(false);
        if (!filter.isEmpty())
            tree.filterFavorites(filter);
        QCOMPARE(tree.stationsModel()->stationCount(), 3);

        // As the window removes one: the station index forgets it, then the
        // store lets go of the last record.
        forgetFavoriteStation(QStringLiteral("B"));
        store().remove(*store().find(QStringLiteral("B")));
        QVERIFY(store().find(QStringLiteral("B")).isNull());
        Preset *row = tree.stationById(QStringLiteral("B"));
        QVERIFY(row);
        QCOMPARE(row->stationName(), QStringLiteral("Bravo"));
        QVERIFY(!tree.grab().isNull());
        tree.removeStationById(QStringLiteral("B"));
        QVERIFY(!tree.stationById(QStringLiteral("B")));
        QCOMPARE(sorted(idsOf(tree.favoriteList())), (QStringList{"A", "D"}));
        QCOMPARE(tree.stationsModel()->stationCount(), 2);
        QVERIFY(!tree.grab().isNull());

        // A new favourite: the store's record is the row.
        store().add(*record("Charlie;id=C"));
        tree.addStation(*record("Charlie;id=C"));
        QCOMPARE(tree.stationById(QStringLiteral("C")), store().find(QStringLiteral("C")).data());
        QVERIFY(tree.stationById(QStringLiteral("C"))->isFavorite());
        QCOMPARE(tree.stationsModel()->stationCount(), 3);
        if (!filter.isEmpty())
            QCOMPARE(sorted(idsOf(tree.filteredFavoriteList())), (QStringList{"A", "C", "D"}));

        // The store replaces a record it holds: the row follows, listed once.
        store().add(*record("Alpha Two;id=A"));
        tree.addStation(*store().find(QStringLiteral("A")));
        QCOMPARE(tree.stationById(QStringLiteral("A")), store().find(QStringLiteral("A")).data());
        QCOMPARE(tree.stationById(QStringLiteral("A"))->stationName(), QStringLiteral("Alpha Two"));
        QCOMPARE(sorted(idsOf(tree.favoriteList())), (QStringList{"A", "C", "D"}));
        QCOMPARE(tree.stationsModel()->stationCount(), 3);
        QVERIFY(!tree.grab().isNull());

        // An id the list does not hold changes nothing.
        const StationsModel *before = tree.stationsModel();
        tree.removeStationById(QStringLiteral("Z"));
        QCOMPARE(tree.stationsModel(), before);
    }

    void emptyFavouritesListNothing()
    {
        TreeFavorites tree;
        tree.initHeader();
        QVERIFY(!tree.rebuildFavorites());
        QCOMPARE(tree.stationsModel()->stationCount(), 0);
    }

    void filterFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // folder, city, genre, name, tags, comment; a bitrate never matches
        QTest::newRow("rock") << "rock" << QStringList{"F", "C", "G", "N", "T", "M"};
        QTest::newRow("upper case") << "ROCK" << QStringList{"F", "C", "G", "N", "T", "M"};
        QTest::newRow("bitrate") << "128" << QStringList();
        QTest::newRow("stream type") << "aac" << QStringList{"S"};
        QTest::newRow("nothing") << "polka" << QStringList();
    }
    void filterFields()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        addFavorites({"One;id=F;folder=Classic Rock;kbps=128", "Two;id=G;genre=Hard Rock;kbps=128",
                      "Three;id=Z;kbps=128", "Rocket Radio;id=N;kbps=64", "Four;id=T;tags=indie,rock",
                      "Five;id=M;comment=rock all day", "Six;id=S;type=AAC", "Seven;id=C"});
        store().find(QStringLiteral("C"))->setCity(QStringLiteral("Rockford"));
        TreeFavorites tree;
        tree.initHeader();
        tree.loadFavorites(false);
        tree.filterFavorites(text);
        QCOMPARE(sorted(idsOf(tree.filteredFavoriteList())), sorted(found));
        QCOMPARE(tree.stationsModel()->stationCount(), found.size());
        QVERIFY(!tree.isFiltered());
    }

    void typedLettersFindWhatAFreshFilterFinds()
    {
        addFavorites({"Rock One;id=A", "Radio Two;id=B;genre=Rock", "Roma;id=C", "Rap;id=D;folder=Roots",
                      "Other;id=E"});
        TreeFavorites typing;
        typing.initHeader();
        typing.loadFavorites(false);
        // Letters added, a letter taken back, another word, a new case.
        for (const QString &text : {"r", "ro", "roc", "rock", "roc", "ra", "rap", "RAP", "o", "ot"}) {
            typing.filterFavorites(text);
            TreeFavorites fresh;
            fresh.initHeader();
            fresh.loadFavorites(false);
            fresh.filterFavorites(text);
            QCOMPARE(sorted(idsOf(typing.filteredFavoriteList())), sorted(idsOf(fresh.filteredFavoriteList())));
        }
    }

    void translatedCountryIsFoundByItsDirectoryName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Espanol.lng"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("; Countries\nGermany|Alemania\n\n");
        file.close();
        CLangManager::instance().load(path);
        addFavorites({"Uno;id=U;country=Alemania", "Dos;id=D;country=Francia"});
        TreeFavorites tree;
        tree.initHeader();
        tree.loadFavorites(false);
        tree.filterFavorites(QStringLiteral("germany"));
        const QStringList ids = idsOf(tree.filteredFavoriteList());
        CLangManager::instance().load(QString());
        QCOMPARE(ids, QStringList{"U"});
    }

    void escapeShowsTheWholeListAgain()
    {
        addFavorites({"Alpha;id=A;genre=Rock", "Bravo;id=B;genre=Jazz"});
        TreeFavorites tree;
        tree.initHeader();
        tree.loadFavorites(false);
        tree.filterFavorites(QStringLiteral("jazz"));
        QCOMPARE(tree.stationsModel()->stationCount(), 1);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&tree, &escape);
        QCOMPARE(tree.stationsModel()->stationCount(), 2);
        // Also without a filter: a fresh model over the whole list.
        const StationsModel *before = tree.stationsModel();
        QApplication::sendEvent(&tree, &escape);
        QVERIFY(tree.stationsModel() != before);
        QCOMPARE(tree.stationsModel()->stationCount(), 2);
    }

    void groupsByItsOwnColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("genre") << 1;
        QTest::newRow("above two") << 4;
    }
    void groupsByItsOwnColumn()
    {
        QFETCH(int, column);
        m_settings->settings().SetGroupColumn(column);
        m_settings->settings().SetGroupColumnSearch(-1);
        addFavorites({"Alpha;id=A;genre=Rock", "Bravo;id=B;genre=Jazz"});
        TreeFavorites tree;
        tree.initHeader();
        tree.loadFavorites(false);
        QVERIFY(tree.stationsModel()->isGrouped());
        QCOMPARE(tree.stationsModel()->groupColumn(), column);
    }

    void loadSelectsTheFirstRowAndReports()
    {
        m_settings->settings().SetGroupColumn(-1);
        addFavorites({"Alpha;id=A", "Bravo;id=B"});
        TreeFavorites tree;
        tree.initHeader();
        tree.loadFavorites(false);
        const QModelIndex first = tree.stationsModel()->index(0, 0);
        QCOMPARE(tree.currentIndex(), first);
        QCOMPARE(tree.selectionModel()->selectedIndexes().size(), tree.stationsModel()->columnCount());
        const QList<QVariantList> texts = statusTexts(*m_window);
        QVERIFY(!texts.isEmpty());
        QCOMPARE(texts.first(), (QVariantList{QStringLiteral("Loading favorites..."), 0}));
        QVERIFY(texts.contains(QVariantList{QStringLiteral("Saving..."), 0}));
        // Once the list is in place, its work texts leave the status bar.
        QCOMPARE(m_window->names().last(), QStringLiteral("clearStatusMessage"));
    }

    void progressReports_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none yet") << 0 << QString();
        QTest::newRow("45") << 45 << "Loading 45%";
    }
    void progressReports()
    {
        QFETCH(int, percent);
        QFETCH(QString, shown);
        TreeFavorites tree;
        m_window->clear();
        tree.slot_lmAPIProgress(10, 100, percent);
        if (shown.isEmpty())
            QVERIFY(statusTexts(*m_window).isEmpty());
        else
            QCOMPARE(statusTexts(*m_window), (QList<QVariantList>{{shown, 0}}));
    }

    void onlyFavouriteRequestsRebuild()
    {
        addFavorites({"Alpha;id=A"});
        TreeFavorites tree;
        tree.initHeader();
        tree.onRequestFinished(7, true);
        QVERIFY(tree.favoriteList().isEmpty());
        tree.onRequestFinished(0, true);
        QCOMPARE(idsOf(tree.favoriteList()), QStringList{"A"});
        QVERIFY(!m_window->calls("clearStatusMessage").isEmpty());
    }

    // ---- the page -------------------------------------------------------------------

    void pagesAndTheirSwitchButtons()
    {
        TreeFavoritesFrame page;
        QCOMPARE(page.objectName(), QStringLiteral("TreeFavoritesFrame"));
        QCOMPARE(page.headerText(), QStringLiteral("Favorites"));
        QCOMPARE(page.tabWidget()->count(), 2);
        QCOMPARE(page.tabWidget()->tabText(0), QStringLiteral("List View"));
        QCOMPARE(page.tabWidget()->tabText(1), QStringLiteral("Grid View"));
        // The view switch's key: Ctrl+G (Ctrl+Q quits, as File -> Exit says).
        QCOMPARE(page.tabWidget()->tabToolTip(0), QStringLiteral("Ctrl+G"));
        QCOMPARE(page.tabWidget()->tabToolTip(1), QStringLiteral("Ctrl+G"));
        QVERIFY(!page.tabWidget()->tabIcon(0).isNull());
        QVERIFY(!page.tabWidget()->tabIcon(1).isNull());
        QCOMPARE(page.listFrame()->objectName(), QStringLiteral("TreeFavoritesListFrame"));
        QCOMPARE(page.logoFrame()->objectName(), QStringLiteral("TreeFavoritesLogoFrame"));
        QCOMPARE(page.listFrame()->viewButton()->text(), QStringLiteral("Grid"));
        QCOMPARE(page.listFrame()->viewButton()->toolTip(), QStringLiteral("Grid View - Ctrl+G"));
        QCOMPARE(page.logoFrame()->viewButton()->text(), QStringLiteral("List"));
        QVERIFY(page.listFrame()->viewButton()->isHidden());
        QVERIFY(page.logoFrame()->folderButton()->isHidden());
        QVERIFY(page.logoFrame()->groupByButton()->isHidden());
        QCOMPARE(page.logoFrame()->sortButton()->text(), QStringLiteral("Sort by"));
        QVERIFY(qobject_cast<TreeFavorites *>(page.listTree()));
        QVERIFY(qobject_cast<TreeFavoritesView *>(page.gridView()));
        QVERIFY(!static_cast<TreeFavoritesView *>(page.gridView())->isListLayout());
    }

    void gridStartsEmptyUntilShownOrReloaded()
    {
        m_settings->settings().SetFavsView(1);
        addFavorites({"Alpha;id=A", "Bravo;id=B"});
        TreeFavoritesFrame page;
        auto *grid = static_cast<TreeFavoritesView *>(page.gridView());
        QCOMPARE(page.tabWidget()->currentIndex(), 1);
        QVERIFY(grid->presetList().isEmpty());
        QVERIFY(!page.isPageLoaded(1));
        QCOMPARE(page.reloadFavorites(false), 0);
        QCOMPARE(sorted(idsOf(grid->presetList())), (QStringList{"A", "B"}));
        QVERIFY(page.isPageLoaded(0));
        QVERIFY(page.isPageLoaded(1));
    }

    void switchingToTheGridFillsItOnce()
    {
        addFavorites({"Alpha;id=A"});
        TreeFavoritesFrame page;
        auto *grid = static_cast<TreeFavoritesView *>(page.gridView());
        QCOMPARE(page.reloadFavorites(false), 0 /* the list page's index */);
        QVERIFY(grid->presetList().isEmpty());
        page.tabWidget()->setCurrentIndex(1);
        QCOMPARE(idsOf(grid->presetList()), QStringList{"A"});
        addFavorites({"Bravo;id=B"});
        page.tabWidget()->setCurrentIndex(0);
        page.tabWidget()->setCurrentIndex(1);
        QCOMPARE(idsOf(grid->presetList()), QStringList{"A"});
        // A forced reload while the grid is shown fills it again.
        QCOMPARE(page.reloadFavorites(true), 0);
        QCOMPARE(sorted(idsOf(grid->presetList())), (QStringList{"A", "B"}));
        // One at a time from the window.
        auto third = record("Charlie;id=C");
        page.addStation(third.get());
        QVERIFY(grid->containsStation(QStringLiteral("C")));
        page.removeStation(third.get());
        QVERIFY(!grid->containsStation(QStringLiteral("C")));
        QCOMPARE(page.updateStationLogo(QStringLiteral("nobody"), false), 0);
    }

    void nextViewWrapsToTheList()
    {
        TreeFavoritesFrame page;
        QCOMPARE(page.tabWidget()->currentIndex(), 0);
        page.showNextView();
        QCOMPARE(page.tabWidget()->currentIndex(), 1);
        page.showNextView();
        QCOMPARE(page.tabWidget()->currentIndex(), 0);
        // The frames' own set-up notice switches nothing.
        page.slot_nextView(nullptr, false);
        QCOMPARE(page.tabWidget()->currentIndex(), 0);
    }

    void savedFiltersStayInStepBetweenPages()
    {
        TreeFavoritesFrame page;
        TreeFavoritesListFrame *list = page.listFrame();
        TreeFavoritesLogoFrame *grid = page.logoFrame();
        list->filterBox()->lineEdit()->setText(QStringLiteral("rock"));
        list->slot_buttSaveClicked();
        QCOMPARE(grid->savedFilters().size(), 1);
        QCOMPARE(grid->savedFilters().first()->text(), QStringLiteral("rock"));
        grid->filterBox()->lineEdit()->setText(QStringLiteral("jazz"));
        grid->slot_buttSaveClicked();
        QCOMPARE(list->savedFilters().size(), 2);
        QCOMPARE(list->savedFilters().last()->text(), QStringLiteral("jazz"));
    }

    void pagesGoWithoutReadingEachOthersFilters()
    {
        // Going away, each page saves its filters without the panel having
        // the other page (going too) read them.
        auto page = std::make_unique<TreeFavoritesFrame>();
        page->listFrame()->filterBox()->lineEdit()->setText(QStringLiteral("rock"));
        page->listFrame()->slot_buttSaveClicked();
        page.reset();
        SavedSearchList stored;
        readSearchHistory(AppSettings::readValue(QStringLiteral("FavSearchItem")).toString(), stored);
        QCOMPARE(stored.size(), 1);
    }

    void gridSortIsStored()
    {
        addFavorites({"Bravo;id=B;played=5", "Alpha;id=A;played=5", "Charlie;id=C;played=9"});
        TreeFavoritesFrame page;
        page.tabWidget()->setCurrentIndex(1);
        auto *grid = static_cast<TreeFavoritesView *>(page.gridView());
        // Never stored: most played first, equal counts by name.
        QCOMPARE(grid->sortColumn(), int(TreeStationView::SortPlayed));
        QCOMPARE(idsOf(grid->shownStations()), (QStringList{"C", "A", "B"}));
        QAction *byName = nullptr;
        for (QAction *action : grid->sortMenu()->actions()) {
            if (action->data().toInt() == TreeStationView::SortName)
                byName = action;
        }
        QVERIFY(byName);
        grid->sortBy(byName);
        QCOMPARE(m_settings->settings().GetSortFavsView(), int(TreeStationView::SortName));
        QCOMPARE(m_settings->settings().GetSortFavsViewDir(), 1);
        QCOMPARE(idsOf(grid->shownStations()), (QStringList{"A", "B", "C"}));
        grid->sortBy(byName);
        QCOMPARE(m_settings->settings().GetSortFavsViewDir(), 0);
    }

    void bothPagesFilterByText()
    {
        m_settings->settings().SetGroupColumn(-1);
        addFavorites({"Alpha;id=A;genre=Jazz", "Bravo;id=B;country=Norway", "Charlie;id=C;genre=Pop"});
        TreeFavoritesFrame page;
        page.reloadFavorites(false);
        page.tabWidget()->setCurrentIndex(1);
        auto *grid = static_cast<TreeFavoritesView *>(page.gridView());
        auto *tree = static_cast<TreeFavorites *>(page.listTree());

        page.logoFrame()->slot_Search(QStringLiteral("norway"));
        QCOMPARE(idsOf(grid->shownStations()), QStringList{"B"});
        page.logoFrame()->slot_Search(QStringLiteral("jazz"));
        QCOMPARE(idsOf(grid->shownStations()), QStringList{"A"});
        page.logoFrame()->slot_searchCleared();
        QCOMPARE(grid->shownStations().size(), 3);

        page.listFrame()->slot_Search(QStringLiteral("pop"));
        QCOMPARE(tree->stationsModel()->stationCount(), 1);
        page.listFrame()->slot_Search(QString());
        QCOMPARE(tree->stationsModel()->stationCount(), 3);
    }

    // The online favourites come back (the view's client ends its sync
    // step) while the grid shows a filtered page: the synced stations join
    // the whole list, the filtered page shows the one its filter lets
    // through, and once the filter is cleared every one is there, the
    // station the window adds anew takes the new record, and its tile plays
    // it.
    void favouritesSyncedWhileTheGridIsFiltered()
    {
        m_settings->settings().SetGroupColumn(-1);
        addFavorites({"Alpha;id=A;genre=Jazz", "Bravo;id=B;country=Norway"});
        TreeFavoritesFrame page;
        page.resize(900, 600);
        page.show();
        page.reloadFavorites(false);
        page.tabWidget()->setCurrentIndex(1);
        auto *grid = static_cast<TreeFavoritesView *>(page.gridView());
        QCOMPARE(grid->shownStations().size(), 2);
        QLineEdit *filter = page.logoFrame()->filterBox()->lineEdit();
        filter->setFocus();
        QTest::keyClicks(filter, QStringLiteral("norway"));
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(idsOf(grid->shownStations()), QStringList{"B"});

        // The sync leaves the account's other stations in the favourites
        // database.
        for (const QString &line : {QStringLiteral("Outside;id=X;genre=Jazz"), QStringLiteral("Fjord;id=N;country=Norway")}) {
            auto external = record(line);
            external->setExternal(true);
            QVERIFY(StationFavoritesDatabase::instance()->saveStation(*external, 1));
        }
        grid->api()->request().prepare(BASS::BaseRadioAPI::KindFavorites, false);
        grid->api()->notifyRequestFinished(LumetraAPI::SyncStepId, false);
        QVERIFY(grid->isFiltered());
        const QStringList filtered = sorted(idsOf(grid->shownStations()));

        page.logoFrame()->filterBox()->clearButtonWidget()->click();
        QVERIFY(!grid->isFiltered());
        // The list page reads the favourites again, and the program's
        // station index takes the records it read.
        QVERIFY(static_cast<TreeFavorites *>(page.listTree())->rebuildFavorites());
        // The window adds "Outside" to the favourites anew: the listed
        // station takes the new record.
        auto renamed = record("Outside Two;id=X;genre=Jazz");
        page.addStation(renamed.get());
        QCOMPARE(filtered, (QStringList{"B", "N"}));
        QCOMPARE(sorted(idsOf(grid->shownStations())), (QStringList{"A", "B", "N", "X"}));
        QCOMPARE(grid->findStation(QStringLiteral("X"))->stationName(), QStringLiteral("Outside Two"));

        // Its tile's play link plays it.
        QWebElement play;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QString link = WebBrowserPage::internalLink(QStringLiteral("cmd6"), QStringLiteral("X"));
                for (const QWebElement &anchor : grid->page()->mainFrame()->findAllElements(QStringLiteral("a"))) {
                    if (anchor.attribute(QStringLiteral("href")) == link)
                        play = anchor;
                }
                return !play.isNull() && !grid->page()->mainFrame()->contentsSize().isEmpty();
            }(),
            5000);
        // The play icon shows while the pointer is over its tile.
        if (play.geometry().isEmpty()) {
            QWebElement tile = play.parent();
            while (!tile.isNull() && tile.geometry().isEmpty())
                tile = tile.parent();
            QVERIFY(!tile.isNull());
            // The page takes the pointer once it has laid the tile out: a
            // move that came before finds nothing to hover, so the pointer
            // comes onto the tile again until the icon shows.
            bool shown = false;
            for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
                QTest::mouseMove(grid, onScreen(grid, tile) - QPoint(tile.geometry().width() / 4, 0));
                QTest::mouseMove(grid, onScreen(grid, tile));
                shown = QTest::qWaitFor([&] { return !play.geometry().isEmpty(); }, 1000);
            }
            QVERIFY(shown);
        }
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, onScreen(grid, play));
        QTRY_VERIFY(!m_window->startedPresets.isEmpty());
        QCOMPARE(m_window->startedPresets.last().stationName(), QStringLiteral("Outside Two"));
    }

    void aLoadDuringALoadRunsOnceAfterIt()
    {
        addFavorites({"Alpha;id=A", "Bravo;id=B", "Charlie;id=C", "Delta;id=D"});
        TreeFavoritesView view;
        int inner = 0;
        // While the list fills, a second load and a removal arrive.
        QTimer::singleShot(0, &view, [&] {
            ++inner;
            QVERIFY(!view.loadFavorites());
            store().remove(*record("Charlie;id=C"));
        });
        QVERIFY(view.loadFavorites());
        QCOMPARE(inner, 1);
        QVERIFY(!view.isLoadingFavorites());
        QCOMPARE(sorted(idsOf(view.presetList())), (QStringList{"A", "B", "D"}));
    }

    void gridViewTakesNoStationsFromTheService()
    {
        TreeFavoritesView view;
        view.slot_presetFound(PresetPtr(record("Found;id=F").release()));
        QVERIFY(view.presetList().isEmpty());
        // A forced load leaves the view empty.
        addFavorites({"Alpha;id=A"});
        view.loadList(true);
        QVERIFY(view.presetList().isEmpty());
        view.loadList(false);
        QCOMPARE(idsOf(view.presetList()), QStringList{"A"});
    }
};

QTEST_MAIN(TestFavoritesPanel)
#include "tst_favoritespanel.moc"
