// The Browse panel: its count line, the order of its result tabs, the saved
// searches of its search box, the result lists keeping their own stations,
// and the details pane that follows a list once the selection has rested.
#include "panels/treequicksearchframe.h"

#include "fakemainwindow.h"
#include "htmlviews/treestationpanelframe.h"
#include "menurunner.h"
#include "widgets/lineeditlabel.h"
#include "htmlviews/stationpanel.h"
#include "panels/treesearchboxframe.h"
#include "panels/treesearchlistview.h"
#include "panels/treestations.h"
#include "presets/preset.h"
#include "settingsfixture.h"
#include "search/searchboxpanel.h"
#include "widgets/tagslabel.h"
#include "widgets/tabwidgetsearch.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using TestSupport::FakeMainWindow;

namespace {

// The rows the tree shows.
QAbstractItemModel *rowsOf(TreeStations *tree)
{
    // model() is not virtual in QAbstractItemView, so the cast to the base decides which function
    // is called, whatever TreeStations itself declares under that name.
    return static_cast<QAbstractItemView *>(tree)->model();
}

// Numbers run from 1, so "FR" and 4 give ids FR1 to FR4 and names "FR Station 1" to "FR Station
// 4". The tests use the prefix to tell whose station a row holds, and the number to filter down to
// one row.
QList<QSharedPointer<Preset>> stations(const QString &prefix, int count)
{
    QList<QSharedPointer<Preset>> out;
    for (int i = 1; i <= count; ++i) {
        auto station = QSharedPointer<Preset>::create();
        station->setStationId(prefix + QString::number(i));
        station->setStationName(prefix + QStringLiteral(" Station %1").arg(i));
        station->setGenre(QStringLiteral("Pop"));
        station->setCountry(QStringLiteral("France"));
        out << station;
    }
    return out;
}

// Reads the titles from left to right as the bar shows them now, so a moved tab appears at its new
// place.
QStringList tabTitles(const QTabWidget *tabs)
{
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->tabText(i);
    return out;
}

} // namespace

class TestQuickSearchFrame : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that each run can build a new fixture and drop the old one. A panel made
    // in a test must not outlive it.
    std::unique_ptr<SettingsFixture> m_settings;

private slots:
    void init()
    {
        // QtTest calls init() before each test function and each data row, so settings written by
        // one row, such as a stored tab order, do not reach the next.
        m_settings = std::make_unique<SettingsFixture>();
        // Flat result lists: one row a station.
        m_settings->settings().SetGroupColumnSearch(3);
    }
    void cleanup() { m_settings.reset(); }

    void countLine_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("kind prefix") << 12 << "g:rock" << "12 stations found (rock)";
        QTest::newRow("no prefix") << 12 << "rock" << "12 stations found (rock)";
        // Two characters without a colon must come through whole. Only a text like "g:rock" loses
        // its first two characters.
        QTest::newRow("two characters") << 12 << "ab" << "12 stations found (ab)";
        // An empty text drops the parentheses too, along with the space before them.
        QTest::newRow("no text") << 12 << "" << "12 stations found";
        QTest::newRow("25 stations") << 25 << "" << "25 stations found";
        // The singular belongs to exactly 1; the row for 0 takes the plural again.
        QTest::newRow("one station") << 1 << "g:rock" << "1 station found (rock)";
        QTest::newRow("none") << 0 << "" << "0 stations found";
    }

    void countLine()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(QString, line);
        TreeQuickSearchFrame panel;
        panel.buildPanel(QStringLiteral("Browse"));
        // The count is filed under list 1 without that list having been chosen first. Both the
        // label and the text kept for list 1 must then carry the line.
        panel.updateSearchCount(1, count, text);
        QCOMPARE(panel.countLabel()->text(), line);
        QCOMPARE(panel.countText(1), line);
    }

    void countLineFollowsTheTabs()
    {
        TreeQuickSearchFrame panel;
        panel.buildPanel(QStringLiteral("Browse"));
        TabWidgetSearch *tabs = panel.tabWidget();
        // Tab 0 is the Browse page and the result lists come after it, so in the plain order list
        // i sits on tab i + 1.
        QCOMPARE(tabs->currentIndex(), 0);
        // A filtered count while the Browse tab shows belongs to list 0.
        emit panel.searchBox()->signal_updateSearchCount(7, QStringLiteral("jazz"));
        QCOMPARE(panel.countText(0), QStringLiteral("7 stations found (jazz)"));
        // List 2 gets its count before it is shown. List 1 never had one, so choosing it must
        // empty the label instead of leaving an older line there.
        panel.updateSearchCount(2, 3, QString());
        panel.setCurrentList(1);
        QCOMPARE(panel.countLabel()->text(), QString());
        panel.setCurrentList(2);
        QCOMPARE(panel.countLabel()->text(), QStringLiteral("3 stations found"));
        // Returning to the Browse tab makes list 0 the current list but leaves the label as it
        // was, at the 3 stations of list 2. Only the setCurrentList(0) further down brings back
        // the 7 stations filed for list 0.
        tabs->setCurrentIndex(0);
        QCOMPARE(panel.countLabel()->text(), QStringLiteral("3 stations found"));
        QCOMPARE(panel.currentListFrame(), panel.listFrame(0));
        QCOMPARE(panel.currentListView(), panel.listView(0));
        QVERIFY(panel.currentListView());
        panel.setCurrentList(0);
        QCOMPARE(panel.countLabel()->text(), QStringLiteral("7 stations found (jazz)"));
    }

    void tabOrder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("titles");
        const QStringList plain{"Browse", "Stations", "Stations (Country)", "Stations (Genre)", "Stations (Network)"};
        // The stored numbers are list indexes in the order of the tabs after Browse: "3,2,1,0"
        // puts list 3, the network one, on tab 1 and list 0 on tab 4.
        QTest::newRow("reversed") << "3,2,1,0"
                                  << QStringList{"Browse", "Stations (Network)", "Stations (Genre)",
                                                 "Stations (Country)", "Stations"};
        QTest::newRow("none") << "" << plain;
        // An order that does not name the four lists 0 to 3 once each is dropped as a whole. Had
        // "2,1,0" been applied in part, the genre tab would come first here.
        QTest::newRow("three entries") << "2,1,0" << plain;
        QTest::newRow("index 7") << "0,1,2,7" << plain;
        QTest::newRow("a double") << "0,0,1,2" << plain;
        QTest::newRow("negative") << "-1,0,1,2" << plain;
        QTest::newRow("not numbers") << "a,b,c,d" << plain;
    }

    // In the closing loop, indexOf() gives -1 for a frame that is no tab and 0 for the Browse
    // place, so "> 0" rules out both.
    void tabOrder()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, titles);
        // Stored before the panel exists, because the order has to be there by the time the tabs
        // are built.
        AppSettings::instance().SetSearchTabsOrder(stored);
        TreeQuickSearchFrame panel;
        panel.buildPanel(QStringLiteral("Browse"));
        QCOMPARE(tabTitles(panel.tabWidget()), titles);
        // Each tab still is the list of its index.
        for (int i = 0; i < 4; ++i)
            QVERIFY(panel.tabWidget()->indexOf(panel.listFrame(i)) > 0);
    }

    void movedTabsAreStored()
    {
        TreeQuickSearchFrame panel;
        panel.buildPanel(QStringLiteral("Browse"));
        // Tab 4 holds list 3 and lands right behind Browse, so the lists now read 3, 0, 1, 2. The
        // move alone must store this; nothing here asks for a save.
        panel.tabWidget()->tabBar()->moveTab(4, 1);
        QCOMPARE(AppSettings::instance().GetSearchTabsOrder(), QStringLiteral("3,0,1,2"));
    }

    void listTextTitlesItsTab()
    {
        TreeQuickSearchFrame panel;
        panel.buildPanel(QStringLiteral("Browse"));
        // The text of list 0 also goes into the search box. The text given to list 2 afterwards
        // only titles its tab, which is why the box still says "Jazz" below.
        panel.setListText(0, QStringLiteral("Jazz"));
        panel.setListText(2, QStringLiteral("rock"));
        QCOMPARE(tabTitles(panel.tabWidget()),
                 (QStringList{"Browse", "Jazz", "Stations (Country)", "rock", "Stations (Network)"}));
        QCOMPARE(panel.searchBox()->currentSearchText(), QStringLiteral("Jazz"));
        // There are four lists, so index 7 must be ignored: no tab is added and the count stays at
        // Browse plus four.
        panel.setListText(7, QStringLiteral("x"));
        QCOMPARE(panel.tabWidget()->count(), 5);
    }

    void savedSearchLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("text");
        // A link is the base, the label's name, an underscore and then the percent-encoded search
        // text.
        const QString start = TagsLabel::linkBase() + QStringLiteral("SearchTags_");
        // Cutting at the last underscore would leave "b" here, and in the next row it would lose
        // the leading underscore of "_jazz".
        QTest::newRow("underscore inside") << start + "a_b" << "a_b";
        QTest::newRow("underscore first") << start + "_jazz" << "_jazz";
        // The spaces and the "&" are encoded, the underscore is not, so the text has to be both
        // cut at the right place and decoded.
        QTest::newRow("encoded") << start + QString::fromLatin1(QUrl::toPercentEncoding("rock & roll_")) << "rock & roll_";
        // linkSearchText() has no special case for the arrow and returns its word like any other
        // text. That the arrow runs no search is checked in savedSearchesRunAndSave().
        QTest::newRow("arrow") << start + "menu" << "menu";
        // A menu entry hands over the bare text. Without the known link start nothing may be cut
        // from it.
        QTest::newRow("from the menu") << "a_b" << "a_b";
    }

    void savedSearchLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, text);
        QCOMPARE(TreeSearchBoxFrame::linkSearchText(link, QStringLiteral("SearchTags")), text);
        // Another label name with "_" of its own: only the known start goes.
        const QString other = TagsLabel::linkBase() + QStringLiteral("My_Tags_") + QStringLiteral("x_y");
        // Cutting at the first underscore behind the base would give "Tags_x_y".
        QCOMPARE(TreeSearchBoxFrame::linkSearchText(other, QStringLiteral("My_Tags")), QStringLiteral("x_y"));
    }

    void savedSearchesRunAndSave()
    {
        // The fake window records what the panel asks of the main window, so the searches can be
        // counted and their arguments compared.
        FakeMainWindow window;
        TreeQuickSearchFrame panel;
        panel.buildPanel(QStringLiteral("Browse"));
        TreeSearchBoxFrame *box = panel.searchBox();
        // The box records which view is current: the results list or the
        // Browse page.
        box->showResultsView();
        // QCOMPARE needs the same type on both sides, hence the cast to QWidget.
        QCOMPARE(box->currentView(), static_cast<QWidget *>(panel.listView(0)));
        box->showBrowseView();
        QVERIFY(box->currentView());
        QVERIFY(box->currentView() != static_cast<QWidget *>(panel.listView(0)));
        TagsLabel *label = box->savedSearches();
        QVERIFY(label);
        // The object name is the part of a link that linkSearchText() looks for, so a renamed
        // label would no longer match links built with "SearchTags_".
        QCOMPARE(label->objectName(), QStringLiteral("SearchTags"));
        QCOMPARE(label->maxTags(), 50);

        // Nothing handed over yet: nothing saved.
        box->panel()->saveTagButton()->click();
        QVERIFY(label->tags().isEmpty());
        panel.setListText(0, QStringLiteral("_jazz"));
        // The second click saves the same text again and must not add a second tag.
        box->panel()->saveTagButton()->click();
        box->panel()->saveTagButton()->click();
        QCOMPARE(label->tags().size(), 1);
        QCOMPARE(label->tags().first()->text(), QStringLiteral("_jazz"));

        // A saved search is chosen in two ways: by a link, whose text is encoded, and from the
        // menu, whose text is bare. Each must lead to one searchText call with the plain text.
        emit label->linkActivated(TagsLabel::linkBase() + QStringLiteral("SearchTags_")
                                  + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("_jazz"))));
        emit label->signal_itemSelected(QStringLiteral("a_b"));
        QCOMPARE(window.calls("searchText"), (QList<QVariantList>{{"_jazz"}, {"a_b"}}));

        // The arrow's menu, dismissed: no search.
        QT_EXT::ScopedMenuPicks picks;
        // The picks object has to exist before this line, since the menu opens inside the emit. No
        // pick was queued, so the menu closes without a choice and the count stays at 2.
        emit label->linkActivated(TagsLabel::linkBase() + QStringLiteral("SearchTags_menu"));
        QCOMPARE(window.count("searchText"), 2);
    }

    void resultListsKeepTheirOwnStations()
    {
        FakeMainWindow window;
        TreeQuickSearchFrame panel;
        panel.resize(800, 600);
        panel.buildPanel(QStringLiteral("Browse"));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        {
            // The search's list goes with the next search.
            QList<QSharedPointer<Preset>> country = stations(QStringLiteral("FR"), 4);
            // The local list is gone after the closing brace, so the frame must hold the stations
            // itself. Counting, painting, filtering and activating below would all fail on a mere
            // pointer to this list.
            panel.listFrame(1)->setStations(country);
        }
        {
            QList<QSharedPointer<Preset>> genre = stations(QStringLiteral("JZ"), 3);
            panel.listFrame(2)->setStations(genre);
        }
        panel.setCurrentList(1);
        TreeStations *tree = panel.listView(1);
        QCOMPARE(rowsOf(tree)->rowCount(), 4);
        // grab() paints at once, which makes the tree read its stations after the list they came
        // in has gone.
        QVERIFY(!tree->grab().isNull());
        tree->filterStations(QStringLiteral("Station 3"));
        QCOMPARE(rowsOf(tree)->rowCount(), 1);
        tree->clearFilter();
        QCOMPARE(rowsOf(panel.listView(2))->rowCount(), 3);
        // Taken only after the filter was cleared, because rows change with filtering. Which
        // station is third is left open; the "FR" prefix checked below is enough to show that it
        // belongs to list 1.
        const QModelIndex third = rowsOf(tree)->index(2, 0);
        QVERIFY(third.isValid());
        emit tree->activated(third);
        QCOMPARE(window.count("connectPreset"), 1);
        QVERIFY(window.calls("connectPreset").first().first().toString().startsWith(QStringLiteral("FR")));
        // A new search replaces its own tab only.
        panel.listFrame(2)->setStations(stations(QStringLiteral("RK"), 2));
        QCOMPARE(rowsOf(tree)->rowCount(), 4);
    }

    void detailsPaneFollowsOnceTheSelectionRests()
    {
        // Set before the panel is built, so that the list frames are made with a details pane.
        m_settings->settings().SetShowFavoritesStationPanel(true);
        FakeMainWindow window;
        TreeQuickSearchFrame panel;
        panel.resize(800, 600);
        panel.buildPanel(QStringLiteral("Browse"));
        TreeQuickSearchListFrame *frame = panel.listFrame(0);
        QVERIFY(frame->stationPanelView());
        frame->setStations(stations(QStringLiteral("ST"), 12));
        QSignalSpy settled(frame, &TreeQuickSearchListFrame::signal_timerSelChanged);
        TreeStations *tree = frame->view();
        // No event loop runs between these moves, so the timer cannot fire. More than 400 ms left
        // after each step shows that the wait is still ahead after every move.
        for (int row = 0; row < 10; ++row) {
            tree->setCurrentIndex(rowsOf(tree)->index(row, 0));
            QVERIFY(frame->selectionTimer()->isActive());
            QVERIFY(frame->selectionTimer()->remainingTime() > 400);
        }
        QVERIFY(!frame->stationPanelView()->shownStation());
        // wait() runs the event loop until the signal comes, for 3 seconds at most. Ten moves must
        // end in a single signal.
        QVERIFY(settled.wait(3000));
        QCOMPARE(settled.count(), 1);
        // The station of the last row moved to.
        QCOMPARE(frame->stationPanelView()->shownStation().data(), tree->stationOfIndex(rowsOf(tree)->index(9, 0)));
        // The selection beat has run out: nothing more can be reported.
        QTRY_VERIFY_WITH_TIMEOUT(!frame->selectionTimer()->isActive(), 2000);
        QCOMPARE(settled.count(), 1);
    }

    void detailsPanesMoveWithTheOrientation()
    {
        m_settings->settings().SetShowFavoritesStationPanel(true);
        TreeQuickSearchFrame panel;
        panel.buildPanel(QStringLiteral("Browse"));
        TreeQuickSearchListFrame *frame = panel.listFrame(3);
        // With the orientation left at its default, the pane sits at the right of the list.
        QCOMPARE(frame->rightWidget(), static_cast<QWidget *>(frame->stationPanelFrame()));
        panel.showStationPanels(false);
        QVERIFY(!frame->stationPanelFrame());
        // Changed while no pane exists, so the new place can only come from reading the setting
        // when the pane is shown again.
        m_settings->settings().SetStationPanelOrientation(1);
        panel.showStationPanels(true);
        QVERIFY(frame->stationPanelFrame());
        QCOMPARE(frame->bottomWidget(), static_cast<QWidget *>(frame->stationPanelFrame()));
        // The orientation read again as the pane was made.
        QCOMPARE(frame->panelOrientation(), 1);
    }

    void searchBoxHeights()
    {
        TreeQuickSearchFrame panel;
        panel.buildPanel(QStringLiteral("Browse"));
        // 46 is the height with the search box open and 16 with it closed. Toggling flips the
        // state, while setSearchBoxExpanded() sets it, so calling it twice with false must stay at
        // 16.
        QCOMPARE(panel.topHeight(), 46);
        panel.toggleShowSearchBox();
        QCOMPARE(panel.topHeight(), 16);
        panel.toggleShowSearchBox();
        QCOMPARE(panel.topHeight(), 46);
        panel.setSearchBoxExpanded(false);
        panel.setSearchBoxExpanded(false);
        QCOMPARE(panel.topHeight(), 16);
        panel.setSearchBoxExpanded(true);
        QCOMPARE(panel.topHeight(), 46);
    }

    void typedLetterOpensTheFilter()
    {
        FakeMainWindow window;
        TreeQuickSearchFrame panel;
        panel.resize(800, 600);
        panel.buildPanel(QStringLiteral("Browse"));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        TreeQuickSearchListFrame *frame = panel.listFrame(2);
        frame->setStations(stations(QStringLiteral("GR"), 5));
        // isVisible() is true only if all the parents are visible too. The button checks below
        // therefore need a shown panel with this list's tab in front.
        panel.setCurrentList(2);
        // Stands in for a key typed in the tree. The letter that opens the filter must not be
        // lost, so it becomes the first text of the edit; the clear button stays hidden until a
        // filter is applied.
        emit frame->view()->signal_startFiltering(QLatin1Char('s'));
        QVERIFY(frame->filterEdit());
        QCOMPARE(frame->filterEdit()->lineEdit()->text(), QStringLiteral("s"));
        QVERIFY(frame->clearFilterButton() && !frame->clearFilterButton()->isVisible());
        frame->slot_filterSearch(QStringLiteral("Station 2"));
        QVERIFY(frame->clearFilterButton()->isVisible());
        QCOMPARE(frame->clearFilterButton()->text(), QStringLiteral("Clear filter (Station 2)"));
        QCOMPARE(rowsOf(frame->view())->rowCount(), 1);
        // The first result list takes the filter too.
        frame->slot_filterClear();
        QVERIFY(!frame->clearFilterButton()->isVisible());
        QCOMPARE(rowsOf(frame->view())->rowCount(), 5);
    }
};

// Defines main() with the QApplication that widgets need. The moc file follows because the class
// with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestQuickSearchFrame)
#include "tst_quicksearchframe.moc"
