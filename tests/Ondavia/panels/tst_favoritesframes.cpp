// The favourites frame base and the station frames: the saved filters kept
// under "FavSearchItem" (25 at most), clicks on saved filters (plain, with
// Ctrl, the menu arrow), Save, the configure menu, the Folders menu, the
// details pane, and the station tree frame's delayed selection notice,
// names and type-to-filter.
#include "panels/treebasefavoritesframe.h"
#include "environment.h"
#include "fakemainwindow.h"
#include "htmlviews/stationpanel.h"
#include "htmlviews/treestationpanelframe.h"
#include "lineeditex.h"
#include "lineeditfilter.h"
#include "menurunner.h"
#include "panels/treestations.h"
#include "panels/treestationsframe.h"
#include "settings/appsettings.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "presets/favoritesindex.h"
#include "settings/searchhistory.h"
#include "widgets/tagslabel.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace TestSupport::StationListFixture;

namespace {

// A frame that keeps what its filter hooks were asked.
class RecordingFrame : public TreeBaseFavoritesFrame
{
public:
    using TreeBaseFavoritesFrame::TreeBaseFavoritesFrame;
    // Keeps the texts in call order, so comparing the whole list shows both what was filtered by
    // and that no filter ran twice.
    QStringList applied;
    int cleared = 0;
    void clearFilter() override { ++cleared; }
    void applyFilter(const QString &text) override { applied << text; }
};

// The window with its favourites "Group by" menu.
class WindowWithGroupMenu : public TestSupport::FakeMainWindow
{
public:
    // The frame's button points at this menu without owning it, so a frame must go before its
    // window does. A test declares the window first for that reason.
    QMenu groupBy;
    // In a const method the member's address is a pointer to a const QMenu, which the return type
    // does not accept, hence the cast.
    QMenu *groupByFavoritesMenu() const override { return const_cast<QMenu *>(&groupBy); }
};

// Adds the texts one by one to an empty list, the first text becoming the first entry.
SavedSearchList filtersNamed(const QStringList &texts)
{
    SavedSearchList list;
    for (const QString &text : texts)
        addSearchHistory(list, text);
    return list;
}

// The entries are pointers, so two lists read separately would differ even with equal filters.
// Plain texts compare by content and order.
QStringList textsOf(const SavedSearchList &list)
{
    QStringList out;
    for (const SearchHistoryPtr &entry : list)
        out << entry->text();
    return out;
}

// Call it before building the frame: the tests expect the stored filters to be there as soon as
// the constructor returns.
void storeFilters(const QStringList &texts)
{
    AppSettings::writeValue(QStringLiteral("FavSearchItem"), writeSearchHistory(filtersNamed(texts)));
}

// Rebuilds the link a tag in the label carries: the base, the label's object name, an underscore
// and the percent-encoded text. With the label "FavSearchTags", the text "rock" ends in
// "FavSearchTags_rock", and a space would become "%20". The encoded text is plain ASCII, so
// fromLatin1 loses nothing. The text "menu" gives the arrow's link.
QString linkOf(const TagsLabel *label, const QString &text)
{
    return TagsLabel::linkBase() + label->objectName() + QLatin1Char('_') + QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// Each test builds its own frame on the stack and drives it through its widgets, slots and
// signals. What the frame did is read from three places: the recording overrides, the calls kept
// by the fake window, and the settings read back. Frames are not handed a window, so the fake one
// has to exist before they are made.
class TestFavoritesFrames : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<TestSupport::FakeMainWindow> m_window;

private slots:
    void initTestCase()
    {
        // QSignalSpy keeps signal arguments as QVariants, so the pointer types the signals carry
        // are registered before the first spy is made.
        qRegisterMetaType<Preset *>();
        qRegisterMetaType<QPushButton *>();
        qRegisterMetaType<TreeBaseFrame *>();
    }

    // Runs before every test function and again before every data row, so a row starts with new
    // fixtures.
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        m_window = std::make_unique<TestSupport::FakeMainWindow>();
    }
    void cleanup()
    {
        // Reverse order of init(): the window goes while the settings are still there. The frames,
        // locals of the tests, are already gone by now.
        m_window.reset();
        m_settings.reset();
    }

    void topBarHoldsItsButtonsInOrder()
    {
        RecordingFrame frame(nullptr, QStringLiteral("FavFrame"));
        QCOMPARE(frame.objectName(), QStringLiteral("FavFrame"));
        QGridLayout *grid = frame.topLayout();
        QCOMPARE(grid->itemAtPosition(0, 0)->widget(), frame.filterBox());
        QCOMPARE(grid->itemAtPosition(0, 1)->widget(), frame.saveButton());
        QCOMPARE(grid->itemAtPosition(0, 2)->widget(), frame.folderButton());
        QCOMPARE(grid->itemAtPosition(0, 3)->widget(), frame.groupByButton());
        // Column 4 is passed over: the view button stands apart from the row of buttons in columns
        // 0 to 3.
        QCOMPARE(grid->itemAtPosition(0, 5)->widget(), frame.viewButton());
        QCOMPARE(frame.saveButton()->text(), QStringLiteral("Save"));
        QCOMPARE(frame.folderButton()->text(), QStringLiteral("Folders"));
        QCOMPARE(frame.groupByButton()->text(), QStringLiteral("Group by"));
        QCOMPARE(frame.tagsLabel()->objectName(), QStringLiteral("FavSearchTags"));
        QCOMPARE(frame.topWidget()->objectName(), QStringLiteral("TopFrame"));
        QCOMPARE(frame.topHeight(), 40);
    }

    void groupByButtonCarriesTheWindowsMenu()
    {
        {
            // Here the window is the plain one from init(), which yields no menu. The block ends
            // this frame before the second window is made.
            RecordingFrame without;
            QVERIFY(!without.groupByButton()->menu());
        }
        // The window from init() still exists beside this one. The check on the button's menu
        // shows that the frame takes the newer window.
        WindowWithGroupMenu window;
        RecordingFrame frame;
        QCOMPARE(frame.groupByButton()->menu(), &window.groupBy);
        QCOMPARE(frame.groupByButton()->popupMode(), QToolButton::InstantPopup);
        // Takes the menu away to show that filling the Folders menu also gives the "Group by"
        // button its menu again.
        frame.groupByButton()->setMenu(nullptr);
        frame.fillFolderMenu();
        QCOMPARE(frame.groupByButton()->menu(), &window.groupBy);
    }

    void onlyTwentyFiveSavedFiltersAreKept()
    {
        QStringList texts;
        // One text more than the limit, so exactly "filter 26" has to go.
        for (int i = 1; i <= 26; ++i)
            texts << QStringLiteral("filter %1").arg(i);
        storeFilters(texts);
        {
            RecordingFrame frame;
            // Reading does not cut the list: all 26 are there while the first frame lives. The
            // block then ends the frame, and the limit shows in what the next one reads.
            QCOMPARE(frame.savedFilters().size(), 26);
        }
        // Written back by the frame as it went: the first 25, in order.
        RecordingFrame again;
        QCOMPARE(textsOf(again.savedFilters()), texts.mid(0, 25));
        again.reloadSearchHistory();
        QCOMPARE(again.savedFilters().size(), 25);
    }

    void savingAFilterText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // Also tells the test whether anything was saved: with 0 the checks of the signal's
        // argument, the settings and the label are skipped.
        QTest::addColumn<int>("signalCount");
        QTest::newRow("new text") << "jazz" << QStringList{"rock", "jazz"} << 1;
        QTest::newRow("already saved") << "rock" << QStringList{"rock"} << 0;
        QTest::newRow("empty") << "" << QStringList{"rock"} << 0;
    }
    void savingAFilterText()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        QFETCH(int, signalCount);
        storeFilters({"rock"});
        RecordingFrame frame;
        QSignalSpy saved(&frame, &TreeBaseFavoritesFrame::signal_searchHistorySaved);
        frame.filterBox()->lineEdit()->setText(typed);
        QTest::mouseClick(frame.saveButton(), Qt::LeftButton);
        QCOMPARE(textsOf(frame.savedFilters()), expected);
        QCOMPARE(saved.count(), signalCount);
        if (signalCount) {
            // The signal carries the base class pointer, and QCOMPARE wants the same type on both
            // sides, hence the cast.
            QCOMPARE(saved.first().first().value<TreeBaseFrame *>(), static_cast<TreeBaseFrame *>(&frame));
            // Read from the settings while the frame is still alive, which shows that Save stores
            // at once and does not wait for the frame to go.
            SavedSearchList stored;
            readSearchHistory(AppSettings::readValue(QStringLiteral("FavSearchItem")).toString(), stored);
            QCOMPARE(textsOf(stored), expected);
            QVERIFY(frame.tagsLabel()->text().contains(QStringLiteral(">jazz<")));
        }
    }

    void clickingASavedFilter()
    {
        storeFilters({"rock", "news"});
        RecordingFrame frame;
        TagsLabel *label = frame.tagsLabel();
        // The label's text is HTML, so the link stands in it in escaped form. The clicks below
        // emit the plain link.
        QVERIFY(label->text().contains(linkOf(label, QStringLiteral("rock")).toHtmlEscaped()));

        // A plain click: the text in the box, filtered once, no search.
        emit label->linkActivated(linkOf(label, QStringLiteral("rock")));
        QCOMPARE(frame.filterBox()->lineEdit()->text(), QStringLiteral("rock"));
        QCOMPARE(frame.applied, QStringList{"rock"});
        // The box's next typing beat sees no new text (no beat runs when the
        // click started none).
        if (QTimer *beat = frame.filterBox()->lineEdit()->searchPollTimer()) {
            // Waits for one real timeout, up to 3 seconds. Without it the next check could pass
            // merely because the beat had not come yet.
            QSignalSpy ticked(beat, &QTimer::timeout);
            QVERIFY(ticked.wait(3000));
        }
        QCOMPARE(frame.applied, QStringList{"rock"});
        QVERIFY(m_window->calls("searchText").isEmpty());

        // With Ctrl: a directory search, the box as it was.
        {
            // The modifier holds until the end of the block, so the menu clicks further down are
            // plain ones again.
            QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
            emit label->linkActivated(linkOf(label, QStringLiteral("news")));
        }
        QCOMPARE(m_window->calls("searchText"), QList<QVariantList>{{QStringLiteral("news")}});
        QCOMPARE(frame.filterBox()->lineEdit()->text(), QStringLiteral("rock"));
        QCOMPARE(frame.applied, QStringList{"rock"});

        // The arrow opens the saved filters; closed without a choice nothing
        // happens, a choice filters by it.
        QT_EXT::ScopedMenuPicks picks;
        // The answers are queued before any menu opens and used in order: the first menu is closed
        // without a choice, the second picks "news".
        picks.pick({});
        picks.pick({"news"});
        emit label->linkActivated(linkOf(label, QStringLiteral("menu")));
        QCOMPARE(picks.count(), 1);
        QCOMPARE(frame.applied, QStringList{"rock"});
        emit label->linkActivated(linkOf(label, QStringLiteral("menu")));
        QCOMPARE(picks.count(), 2);
        // The parentheses keep the macro from splitting the list at its comma, since braces do not
        // protect commas from the preprocessor.
        QCOMPARE(frame.applied, (QStringList{"rock", "news"}));
        QCOMPARE(frame.filterBox()->lineEdit()->text(), QStringLiteral("news"));
    }

    void emptyTextClearsAndCtrlSearches()
    {
        RecordingFrame frame;
        frame.slot_Search(QString());
        QCOMPARE(frame.cleared, 1);
        frame.slot_Search(QStringLiteral("pop"));
        QCOMPARE(frame.applied, QStringList{"pop"});
        // From here to the end of the test Ctrl counts as held. The same slot that filtered by
        // "pop" now hands its text to the window and leaves the filter alone.
        QT_EXT::ScopedKeyboardModifiers ctrl(Qt::ControlModifier);
        frame.slot_Search(QStringLiteral("Jazz FM"));
        QCOMPARE(m_window->calls("searchText"), QList<QVariantList>{{QStringLiteral("Jazz FM")}});
        QCOMPARE(frame.applied, QStringList{"pop"});
    }

    void configureMenu_data()
    {
        QTest::addColumn<QStringList>("pick");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("clear") << QStringList{"Clear"} << QStringList();
        // The filters left keep the order they were saved in, although the menu lists them by
        // text.
        QTest::newRow("uncheck one") << QStringList{"news"} << QStringList{"rock", "jazz"};
        QTest::newRow("no choice") << QStringList() << QStringList{"rock", "news", "jazz"};
    }
    void configureMenu()
    {
        QFETCH(QStringList, pick);
        QFETCH(QStringList, left);
        storeFilters({"rock", "news", "jazz"});
        RecordingFrame frame;
        QT_EXT::ScopedMenuPicks picks;
        picks.pick(pick);
        // The menu runs inside this emit and takes the queued answer, so its result can be checked
        // on the next lines.
        emit frame.tagsLabel()->customContextMenuRequested(QPoint(1, 1));
        QCOMPARE(picks.count(), 1);
        // "Clear", a separator, then the saved filters by text, checked.
        const QList<QT_EXT::MenuEntry> entries = picks.last().entries;
        // "Clear", the separator and three filters make five. The entries show the menu as it was
        // offered, so "news" is still checked here even in the row that unchecks it.
        QCOMPARE(entries.size(), 5);
        QCOMPARE(entries.at(0).text, QStringLiteral("Clear"));
        QVERIFY(entries.at(1).separator);
        QStringList shown;
        for (int i = 2; i < entries.size(); ++i) {
            shown << entries.at(i).text;
            QVERIFY(entries.at(i).checkable && entries.at(i).checked);
        }
        QCOMPARE(shown, (QStringList{"jazz", "news", "rock"}));
        QCOMPARE(textsOf(frame.savedFilters()), left);
        SavedSearchList stored;
        readSearchHistory(AppSettings::readValue(QStringLiteral("FavSearchItem")).toString(), stored);
        QCOMPARE(textsOf(stored), pick.isEmpty() ? (QStringList{"rock", "news", "jazz"}) : left);
    }

    void foldersMenuFiltersByFolder()
    {
        addFavoriteFolder(QStringLiteral("Morning & Talk"));
        addFavoriteFolder(QStringLiteral("Rock"));
        RecordingFrame frame;
        frame.fillFolderMenu();
        const QList<QAction *> actions = frame.folderMenu()->actions();
        // Two fixed entries and the two folders added above. It is a lower bound because the
        // folder list may hold others too.
        QVERIFY(actions.size() >= 4);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Show all"));
        QVERIFY(actions.at(1)->isSeparator());
        // The folder's place is looked up, not assumed. Added to the 2 fixed entries it gives the
        // action: the folder at index 0 is action 2.
        const int first = favoriteFolders().indexOf(QStringLiteral("Morning & Talk"));
        QCOMPARE(actions.at(2 + first)->text(), QStringLiteral("Morning & Talk"));
        QCOMPARE(actions.at(2 + favoriteFolders().indexOf(QStringLiteral("Rock")))->text(), QStringLiteral("Rock"));

        actions.at(2 + first)->trigger();
        // An ampersand marks a shortcut letter in menu texts, so this name shows that the filter
        // receives the folder's name unchanged.
        QCOMPARE(frame.applied, QStringList{"Morning & Talk"});
        actions.at(0)->trigger();
        QCOMPARE(frame.cleared, 1);
        // Filled again, the menu holds the entries once.
        frame.fillFolderMenu();
        // Only the size of the earlier copy is used: its pointers may no longer be valid once the
        // menu has been filled again.
        QCOMPARE(frame.folderMenu()->actions().size(), actions.size());
    }

    void viewButtonAsksForTheNextView()
    {
        RecordingFrame frame;
        // Made before the event loop runs, so the delayed set-up notice cannot slip past the spy.
        QSignalSpy next(&frame, &TreeBaseFavoritesFrame::signal_nextView);
        QElapsedTimer clock;
        clock.start();
        // First the set-up notice, 500 ms after construction.
        QTRY_COMPARE_WITH_TIMEOUT(next.count(), 1, 2000);
        // Leaves 50 ms of slack, as the clock starts a little after the frame was built and timers
        // may run out slightly early.
        QVERIFY(clock.elapsed() >= 450);
        // The second argument tells the two kinds of notice apart: false for the set-up notice,
        // true for a click on the button.
        QCOMPARE(next.first().at(1).toBool(), false);
        frame.setActionButton(QIcon(), QStringLiteral("Grid"), QStringLiteral("Grid View - Ctrl+G"), true);
        QCOMPARE(frame.viewButton()->text(), QStringLiteral("Grid"));
        QTest::mouseClick(frame.viewButton(), Qt::LeftButton);
        QCOMPARE(next.count(), 2);
        QCOMPARE(next.last().at(0).value<QPushButton *>(), frame.viewButton());
        QCOMPARE(next.last().at(1).toBool(), true);
    }

    void detailsPaneComesAndGoes_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("right") << 0;
        QTest::newRow("below") << 1;
    }
    void detailsPaneComesAndGoes()
    {
        QFETCH(int, orientation);
        // Set before the frame is built, because the frame's orientation is checked right after
        // construction.
        m_settings->settings().SetStationPanelOrientation(orientation);
        RecordingFrame frame;
        QCOMPARE(frame.panelOrientation(), orientation);
        frame.resize(600, 400);
        frame.showDetailsPanel(false);   // none yet: only laid out
        QVERIFY(!frame.detailsPane());
        frame.showDetailsPanel(true);
        QVERIFY(frame.detailsPane());
        QCOMPARE(orientation ? frame.bottomWidget() : frame.rightWidget(), static_cast<QWidget *>(frame.detailsPane()));
        // The place on the other side must stay empty. The cast gives QCOMPARE two values of the
        // same type.
        QCOMPARE(orientation ? frame.rightWidget() : frame.bottomWidget(), static_cast<QWidget *>(nullptr));
        TreeStationPanelFrame *pane = frame.detailsPane();
        frame.showDetailsPanel(true);
        QCOMPARE(frame.detailsPane(), pane);
        // A QPointer turns null when its object is destroyed. No event loop runs before the check
        // below, so the pane has to be deleted at once, not by deleteLater().
        QPointer<TreeStationPanelFrame> gone(pane);
        frame.showDetailsPanel(false);
        QVERIFY(!frame.detailsPane());
        QVERIFY(gone.isNull());
        QCOMPARE(orientation ? frame.bottomWidget() : frame.rightWidget(), static_cast<QWidget *>(nullptr));
    }

    // ---- the station tree frame ------------------------------------------------

    void stationFrameNames_data()
    {
        QTest::addColumn<QString>("treeName");
        QTest::addColumn<QString>("frameName");
        QTest::newRow("unnamed") << QString() << "TreeStationsFrame_TreeStations";
        QTest::newRow("named") << "searchTree" << "TreeStationsFrame_searchTree";
    }
    void stationFrameNames()
    {
        QFETCH(QString, treeName);
        QFETCH(QString, frameName);
        // Made on the heap because the frame becomes its parent and deletes it. A tree on the
        // stack could be destroyed twice.
        auto *tree = new TreeStations;
        tree->setObjectName(treeName);
        TreeStationsFrame frame(nullptr, tree, QStringLiteral("given"));
        // The name comes from the tree, or from "TreeStations" when the tree has none. The name
        // passed to the constructor is not the one used.
        QCOMPARE(frame.objectName(), frameName);
        QCOMPARE(frame.stationTree(), tree);
        QCOMPARE(tree->parent(), &frame);
        TreeStationFrame page;
        QCOMPARE(page.headerText(), QStringLiteral("Stations"));
        QVERIFY(page.header());
    }

    void selectionSettlesBeforeItIsReported()
    {
        QList<Preset *> stations;
        auto one = record("Alpha;id=A1");
        auto two = record("Bravo;id=B2");
        auto three = record("Charlie;id=C3");
        // The list holds bare pointers, and the tree is given the list's address. List and records
        // are declared before the frame, so they outlive both.
        stations << one.get() << two.get() << three.get();
        auto *tree = new TreeStations;
        TreeStationsFrame frame(nullptr, tree);
        frame.initPanel();
        tree->setStations(&stations);
        frame.resize(600, 400);
        frame.showDetailsPanel(true);
        QVERIFY(frame.stationPanel());
        QSignalSpy settled(&frame, &TreeStationsFrame::signal_timerSelChanged);

        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        // Three selections 100 ms apart, each within the delay of the one before, so each has to
        // start the wait anew.
        for (Preset *station : {one.get(), two.get(), three.get()}) {
            tree->selectStationRow(station, false);
            last = clock.elapsed();
            QTest::qWait(100);
            QCOMPARE(settled.count(), 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 2000);
        // Measured from the last selection, made about 200 ms after the first. A 500 ms wait
        // counted from the first would end about 300 ms after the last and fail here.
        QVERIFY2(clock.elapsed() - last >= 480, qPrintable(QString::number(clock.elapsed() - last)));
        QCOMPARE(settled.first().first().value<Preset *>()->stationId(), QStringLiteral("C3"));
        QCOMPARE(frame.stationPanel()->shownStation()->stationId(), QStringLiteral("C3"));
        // The selection beat has run out: nothing more can be reported.
        QTRY_VERIFY_WITH_TIMEOUT(!frame.selectionTimer().isActive(), 2000);
        QCOMPARE(settled.count(), 1);

        // Nothing current when the time is up: nothing reported, the pane
        // keeps its station.
        tree->clearSelection();
        // clearSelection() leaves the current index in place, so it is taken away separately.
        tree->setCurrentIndex(QModelIndex());
        // Called directly to start the wait with no station. As no signal is expected, the test
        // watches the timer for the end.
        frame.slot_selChanged(nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!frame.selectionTimer().isActive(), 2000);
        QCOMPARE(settled.count(), 1);
        QCOMPARE(frame.stationPanel()->shownStation()->stationId(), QStringLiteral("C3"));
    }

    void paneOrientationIsReadWhenThePaneIsMade()
    {
        auto *tree = new TreeStations;
        TreeStationsFrame frame(nullptr, tree);
        frame.resize(600, 400);
        frame.showDetailsPanel(true);
        QVERIFY(frame.rightWidget());
        // Changed while the pane is up: showing it again must not move it. The new place counts
        // once the pane has been hidden and made anew.
        m_settings->settings().SetStationPanelOrientation(1);
        frame.showDetailsPanel(true);
        QVERIFY(frame.rightWidget());
        QVERIFY(!frame.bottomWidget());
        frame.showDetailsPanel(false);
        frame.showDetailsPanel(true);
        QVERIFY(!frame.rightWidget());
        QVERIFY(frame.bottomWidget());
        QCOMPARE(frame.stationPanel()->stationList(), static_cast<QWidget *>(tree));
    }

    void typingInTheTreeMovesToTheFilterBox()
    {
        QList<Preset *> stations;
        auto one = record("Alpha;id=A1");
        stations << one.get();
        auto *tree = new TreeStations;
        TreeStationsFrame frame(nullptr, tree);
        frame.initPanel();
        tree->setStations(&stations);
        frame.show();
        // Keyboard focus needs a window that is really on screen, so the test waits for it before
        // giving the tree the focus.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_R);
        // Compared in lower case, so the test does not depend on the case in which the key
        // arrives.
        QCOMPARE(frame.filterBox()->lineEdit()->text().toLower(), QStringLiteral("r"));
        // Either widget may report the focus, depending on how the box passes it on to its line
        // edit.
        QVERIFY(frame.filterBox()->hasFocus() || frame.filterBox()->lineEdit()->hasFocus());
    }
};

// Supplies a main() that creates the QApplication the widgets need and runs the private slots as
// tests.
QTEST_MAIN(TestFavoritesFrames)
#include "tst_favoritesframes.moc"
