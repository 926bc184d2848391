// The station browser in the real window, driven as the user drives it: a
// click on a category row shows its page, the back button above the category
// list goes back through the categories shown (each once, most recent last),
// also across a category hidden in between, and the category list's menu
// hides and shows categories, which stay so after a restart.
#include "browser/browsercategory.h"
#include "browser/treelibrary.h"
#include "categories/treetabsframe.h"
#include "schedules/treeschedule.h"
#include "schedules/treeschedulesframe.h"
#include "widgets/apptabwidget.h"
#include "widgets/librarytoppanel.h"
#include "windowplaytesthelpers.h"

#include "core/programobjects.h"
#include "fakestationservice.h"
#include "presets/recentstationlist.h"
#include "presets/stationhistorydatabase.h"

#include "menurunner.h"
#include "messageboxes.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QtTest>

#include <memory>

using namespace WindowPlayTest;
using TestSupport::FakeStationService;

namespace {

// Null when the window has no tabs frame. row() and rowTitles() take that as an empty list; the
// click and menu helpers need the list to be there.
TreeListTabs *categoryList(Vantrelo &window)
{
    return window.treeTabsFrame() ? window.treeTabsFrame()->listTabs() : nullptr;
}

// Finds the first row whose text equals the title exactly, or null. It is looked up afresh for
// each use because menu picks add and remove rows.
QListWidgetItem *row(Vantrelo &window, const QString &title)
{
    TreeListTabs *list = categoryList(window);
    for (int i = 0; list && i < list->count(); ++i) {
        if (list->item(i)->text() == title)
            return list->item(i);
    }
    return nullptr;
}

// Reports a missing row as false instead of failing here: a QVERIFY in a helper leaves only the
// helper, while the caller's QVERIFY around this result ends the test itself.
bool clickCategory(Vantrelo &window, const QString &title)
{
    QListWidgetItem *item = row(window, title);
    if (!item)
        return false;
    TreeListTabs *list = categoryList(window);
    // visualItemRect() is in viewport coordinates, so a row scrolled out of view would put the
    // click outside the viewport. Scrolling has to come before the rectangle is read.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    return true;
}

// A failed check marks the test as failed but returns only from this helper, so the caller still
// runs on to its next step.
void clickBack(Vantrelo &window)
{
    auto *bar = window.treeTabsFrame()->findChild<LibraryTopPanel *>();
    QVERIFY(bar);
    auto *back = bar->findChild<QToolButton *>(QStringLiteral("btBack"));
    QVERIFY(back && back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
}

// The title of the page the user sees in the middle.
QString shownPage(Vantrelo &window)
{
    // The title comes from the page in the frame, not from the selected row, so comparing it with
    // a clicked title shows that the page followed the click. No frame, no page or a page not
    // visible gives an empty string.
    TreeTabsFrame *browser = window.treeTabsFrame();
    QWidget *page = browser ? browser->currentPanel() : nullptr;
    if (!page || !page->isVisible())
        return QString();
    return browser->titleOf(page);
}

// The category list's menu (a right click below the rows) with one entry
// chosen.
void pickInCategoryMenu(Vantrelo &window, const QString &entry)
{
    // The choice is queued before the event goes out, because the menu runs while sendEvent()
    // does: the count is compared straight after it returns.
    QT_EXT::ScopedMenuPicks picks;
    picks.pick({entry});
    TreeListTabs *list = categoryList(window);
    // Centred, two pixels above the lower edge: a viewport of 200 by 700 gives (100, 698). The
    // rows must end above that point, so callers give the window a height of 800 first.
    const QPoint empty(list->viewport()->width() / 2, list->viewport()->height() - 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, empty, list->viewport()->mapToGlobal(empty));
    QCoreApplication::sendEvent(list->viewport(), &event);
    // Checked after each pick, so a menu that did not open, or one without the entry, is reported
    // here and not as a puzzling page or row later on.
    QCOMPARE(picks.count(), 1);
    QVERIFY2(picks.missed().isEmpty(), qPrintable(entry));
}

// Titles in list order, so last() is the bottom row and size() the number of categories on show.
QStringList rowTitles(Vantrelo &window)
{
    QStringList titles;
    TreeListTabs *list = categoryList(window);
    for (int i = 0; list && i < list->count(); ++i)
        titles << list->item(i)->text();
    return titles;
}

} // namespace

// Each test builds its own ProgramWindow on the settings made in init(). The windows are locals,
// so they are gone before cleanup() drops those settings.
class TestVantreloNavigation : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;

private slots:
    void initTestCase() { prepareWindowPlaying(); }

    void init()
    {
        // Qt Test calls init() before each test function and each data row, so a category hidden
        // in one row is not hidden in the next. The fixture must exist before the templates are
        // installed into it.
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
    }

    void cleanup() { m_settings.reset(); }

    void browserFillsTheWindow()
    {
        // Declared before the window and therefore destroyed after it, so a question raised while
        // the window goes down still finds an answer.
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
        ProgramWindow window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Gives the test a known start, whatever category the window would open with.
        window.slot_selectFavs();

        TreeTabsFrame *browser = window.treeTabsFrame();
        QVERIFY(browser);
        auto *library = window.findChild<QStackedWidget *>(QStringLiteral("swLibrary"));
        QCOMPARE(library->currentWidget(), browser);
        QVERIFY(browser->isVisible());
        // Category list on the left of the pages.
        TreeListTabs *list = categoryList(window);
        QVERIFY(list && list->isVisible());
        // Both origins are mapped into the browser's coordinates, since x() values relative to
        // different parents could not be compared.
        QVERIFY(list->mapTo(browser, QPoint()).x() < browser->pageStack()->mapTo(browser, QPoint()).x());
        // The full number with nothing hidden; the restart test hides two and counts 13.
        QCOMPARE(rowTitles(window).size(), 15);
        QCOMPARE(shownPage(window), QStringLiteral("Favorites"));
        QCOMPARE(window.currentCategory(), uint(BrowserCategory::Favorites));

        // A click on a row shows its page with what it will hold.
        QVERIFY(clickCategory(window, QStringLiteral("Schedules")));
        QCOMPARE(shownPage(window), QStringLiteral("Schedules"));
        QCOMPARE(window.currentCategory(), uint(BrowserCategory::Schedules));
        // The cast gives null for a page of another class, so the check below also proves the type
        // before the header and tree are used.
        auto *page = qobject_cast<TreeSchedulesFrame *>(browser->currentPanel());
        QVERIFY(page);
        QCOMPARE(page->headerText(), QStringLiteral("Schedules"));
        // No schedule stored yet: the tree shows its columns and no row.
        QVERIFY(page->tree()->isVisible());
        QCOMPARE(page->tree()->headerItem()->text(0), QStringLiteral("Station name"));
        QCOMPARE(page->tree()->topLevelItemCount(), 0);
        QVERIFY(boxes.requests().isEmpty());
    }

    void backGoesThroughTheCategoriesShown_data()
    {
        // "shown" is the title at the end of the steps, and "history" the categories left then,
        // with the one on display last.
        QTest::addColumn<QStringList>("steps"); // a title is clicked, "<" is Back, "-X" hides X
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<int>>("history");
        // The last remaining entry is not taken off: Back leaves Favorites on display and in the
        // history.
        QTest::newRow("back with one entry") << QStringList{QStringLiteral("<")} << QStringLiteral("Favorites")
                                             << QList<int>{BrowserCategory::Favorites};
        // With F, A and B for Favorites, Featured and New: the clicks give F A, then F A B, and
        // the second click on A moves it to the end, F B A. Back drops A and leaves F B. Were A
        // simply added again, Back would leave F A B with the same page shown, so only the history
        // tells the two apart.
        QTest::newRow("A, B, A, back")
            << QStringList{QStringLiteral("Featured Stations"), QStringLiteral("New Stations"),
                           QStringLiteral("Featured Stations"), QStringLiteral("<")}
            << QStringLiteral("New Stations")
            << QList<int>{BrowserCategory::Favorites, BrowserCategory::NewStations};
        // Favorites, Featured, New shrinks by one entry per Back, down to Favorites alone.
        QTest::newRow("back twice")
            << QStringList{QStringLiteral("Featured Stations"), QStringLiteral("New Stations"), QStringLiteral("<"),
                           QStringLiteral("<")}
            << QStringLiteral("Favorites") << QList<int>{BrowserCategory::Favorites};
        // Browse is hidden without having been shown, so Favorites, Featured, Music stays as it is
        // and Back goes from Music to Featured.
        QTest::newRow("a hide between the switches")
            << QStringList{QStringLiteral("Featured Stations"), QStringLiteral("Music"), QStringLiteral("-Browse"),
                           QStringLiteral("<")}
            << QStringLiteral("Featured Stations")
            << QList<int>{BrowserCategory::Favorites, BrowserCategory::Featured};
    }

    void backGoesThroughTheCategoriesShown()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        QFETCH(QList<int>, history);
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
        ProgramWindow window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Puts Favorites into the history as its first entry, which is where each expected list
        // starts.
        window.slot_selectFavs();

        for (const QString &step : steps) {
            if (step == QLatin1String("<")) {
                clickBack(window);
            } else if (step.startsWith(QLatin1Char('-'))) {
                // "-Browse" picks the entry "Browse". Picking a category that is on show hides it;
                // picking a hidden one shows it again.
                pickInCategoryMenu(window, step.mid(1));
            } else {
                QVERIFY2(clickCategory(window, step), qPrintable(step));
                // Checked after each click, so a wrong page is caught at its own step; after Back
                // and a hide only the end state is compared.
                QCOMPARE(shownPage(window), step);
            }
        }
        QCOMPARE(shownPage(window), shown);
        QCOMPARE(window.panelHistory(), history);
        // The page shown has the keyboard focus.
        QWidget *page = window.treeTabsFrame()->currentPanel();
        // Focus may sit on the page or on a widget inside it. isAncestorOf() is false for the page
        // itself, hence both tests.
        QVERIFY(page->hasFocus() || page->isAncestorOf(QApplication::focusWidget()));
    }

    // The two blocks stand for two runs of the program. The first window is destroyed at its
    // closing brace, before the second is built, and m_settings lives through both, so what is
    // hidden can only carry over by way of what was stored.
    void hiddenCategoriesStayHiddenAfterARestart()
    {
        {
            QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
            ProgramWindow window;
            window.resize(1200, 800);
            window.show();
            window.slot_selectFavs();
            QVERIFY(clickCategory(window, QStringLiteral("Websites")));
            // Hides the very category on display, so the frame has to choose another page.
            pickInCategoryMenu(window, QStringLiteral("Websites"));
            // Both the row and the page have to go; a page left behind could still be reached
            // without its row.
            QVERIFY(!row(window, QStringLiteral("Websites")));
            QVERIFY(!window.treeTabsFrame()->panelWidget(BrowserCategory::Websites));
            // The page shown instead is the one now at its place, and it is
            // reported to the window.
            QCOMPARE(shownPage(window), QStringLiteral("Music"));
            QCOMPARE(window.currentCategory(), uint(BrowserCategory::Music));
            pickInCategoryMenu(window, QStringLiteral("Last.fm"));
            // Each change offers the restart; declined, the program runs on.
            QCOMPARE(boxes.count(), 2);
            QVERIFY(boxes.last().text.contains(QStringLiteral("A restart is required for this option")));
        }
        {
            QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
            ProgramWindow window;
            window.resize(1200, 800);
            window.show();
            window.slot_selectFavs();
            QStringList titles = rowTitles(window);
            // 15 less Websites and Last.fm.
            QCOMPARE(titles.size(), 13);
            QVERIFY(!titles.contains(QStringLiteral("Websites")));
            QVERIFY(!titles.contains(QStringLiteral("Last.fm")));
            // Shown again: at the end of the list, and a click shows it.
            pickInCategoryMenu(window, QStringLiteral("Websites"));
            QCOMPARE(rowTitles(window).last(), QStringLiteral("Websites"));
            QVERIFY(clickCategory(window, QStringLiteral("Websites")));
            QCOMPARE(shownPage(window), QStringLiteral("Websites"));
            // Showing Websites again took it out of the stored value, which now stands for Last.fm
            // alone.
            QCOMPARE(m_settings->settings().GetTabsDisallowed(), QStringLiteral("21"));
        }
    }

    void refreshOfTheFavoritesAsksNothing()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
        ProgramWindow window;
        window.resize(1200, 800);
        window.show();
        window.slot_selectFavs();
        QCOMPARE(shownPage(window), QStringLiteral("Favorites"));
        auto *refresh = window.findChild<QAction *>(QStringLiteral("action_Refresh"));
        QVERIFY(refresh);
        // Attached before the key press so that it sees the one trigger the shortcut causes.
        QSignalSpy refreshed(refresh, &QAction::triggered);
        window.activateWindow();
        // Window shortcuts work only in the active window, so F5 sent earlier could be lost.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *focus = QApplication::focusWidget();
        // The key goes where a user's typing would, to the focused widget, or to the window when
        // nothing has the focus.
        QTest::keyClick(focus ? focus : &window, Qt::Key_F5);
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(shownPage(window), QStringLiteral("Favorites"));
    }

    void clearingTheHistoryEmptiesTheRecentFile()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
        ProgramWindow window;
        window.show();
        window.slot_selectFavs();
        Preset played = stationFor(QStringLiteral("H1"), QStringLiteral("History FM"), QStringLiteral("http://127.0.0.1:9/h1"));
        // The station is put into the database, the list in memory and the list's file, so the
        // clear has something to remove in all three.
        QVERIFY(StationHistoryDatabase::instance()->saveStation(played, 1));
        g_recentStations.add(played);
        QVERIFY(g_recentStations.save());
        const QString file = g_recentStations.filePath();
        // Reads the file into a new list each time, so the count reflects what is on disk and not
        // what g_recentStations holds in memory.
        auto storedIds = [&file] {
            RecentStationList read;
            read.readFile(file, true);
            return read.list().keys();
        };
        QCOMPARE(storedIds().size(), 1);

        // Declined: nothing changes.
        boxes.answer(QT_EXT::MsgNo);
        window.slot_treeTabsFrameClearContents(BrowserCategory::Recent);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("This will erase all of your Station History. Proceed?"));
        QCOMPARE(storedIds().size(), 1);

        boxes.answer(QT_EXT::MsgYes);
        window.slot_treeTabsFrameClearContents(BrowserCategory::Recent);
        QList<Preset *> rows;
        StationHistoryDatabase::instance()->selectAll(rows);
        QCOMPARE(rows.size(), 0);
        QVERIFY(g_recentStations.list().isEmpty());
        // The list's own file holds nothing either.
        QVERIFY(QFile::exists(file));
        // The file was checked to exist first, so zero means an emptied list and not a missing
        // file.
        QCOMPARE(storedIds().size(), 0);
        QCOMPARE(boxes.count(), 2);
    }

    void libraryClearCommandAsksOnceAndClearsTheHistory()
    {
        // The library tree's clear command runs the category's clear: one
        // question per command, and the history goes only after a Yes.
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
        ProgramWindow window;
        window.show();
        window.slot_selectFavs();
        auto *frame = window.findChild<TreeTabsFrame *>();
        QVERIFY(frame);
        TreeLibrary *library = frame->library();
        QVERIFY(library);
        Preset played = stationFor(QStringLiteral("H2"), QStringLiteral("Library FM"), QStringLiteral("http://127.0.0.1:9/h2"));
        QVERIFY(StationHistoryDatabase::instance()->saveStation(played, 1));
        g_recentStations.add(played);
        // selectAll() hands over presets that the caller must delete, so they are counted first
        // and then freed.
        auto historyRows = [] {
            QList<Preset *> rows;
            StationHistoryDatabase::instance()->selectAll(rows);
            const int count = rows.size();
            qDeleteAll(rows);
            return count;
        };
        QCOMPARE(historyRows(), 1);

        // Emitted by hand in place of the tree's menu. The slots run before emit returns, so the
        // results can be checked at once.
        emit library->signal_clearContents(uint(BrowserCategory::Recent));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("This will erase all of your Station History. Proceed?"));
        // After the No both stores must be untouched, the database and the list in memory.
        QCOMPARE(historyRows(), 1);
        QCOMPARE(g_recentStations.list().size(), 1);

        boxes.answer(QT_EXT::MsgYes);
        emit library->signal_clearContents(uint(BrowserCategory::Recent));
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(historyRows(), 0);
        QVERIFY(g_recentStations.list().isEmpty());
    }

    void refreshFromTheServer()
    {
        // Declared first so that it outlives the window and its requests. It listens before its
        // address goes into the settings, and those are set before the window is built.
        FakeStationService service;
        QVERIFY(service.listen());
        FakeStationService::Reply reply =
            FakeStationService::xmlReply(FakeStationService::excludeListXml({{QStringLiteral("Advert"), QString()}}));
        // Holds back the answer so that the first refresh is still running when the second is
        // triggered.
        reply.firstByteDelayMs = 300;
        service.answer(FakeStationService::ExcludeFile, reply);
        m_settings->settings().SetStationServiceUrl(service.baseUrl());

        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgOk)};
        ProgramWindow window;
        window.show();
        auto *refresh = window.findChild<QAction *>(QStringLiteral("action_Refresh_From_Server"));
        QVERIFY(refresh);
        refresh->trigger();
        // A second refresh while the first runs is refused.
        refresh->trigger();
        // Compared without waiting: the refusal comes from within trigger(), and the first refresh
        // has reported nothing yet.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Refresh is currently in progress"));
        // Runs the event loop until the finish message arrives as the second box, for ten seconds
        // at most.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 2, 10000);
        QCOMPARE(boxes.last().text, QStringLiteral("Refresh finished"));
        // One request for two triggers: the refused refresh did not reach the service.
        QCOMPARE(service.hits(FakeStationService::ExcludeFile), 1);
        // Over: a new refresh runs again.
        refresh->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 3, 10000);
        QCOMPARE(boxes.last().text, QStringLiteral("Refresh finished"));
        QCOMPARE(service.hits(FakeStationService::ExcludeFile), 2);
    }

    void timedQuestionCountsSecondsOrMilliseconds_data()
    {
        // "timeout" is the argument passed in, "waitMs" the time in milliseconds the box must be
        // given for it.
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<bool>("withCancel");
        // A small value is multiplied: 10 becomes 10 * 1000 = 10000 ms. In the next row 5000 is
        // already milliseconds and passes unchanged.
        QTest::newRow("10 is seconds") << 10 << 10000 << false;
        QTest::newRow("5000 is milliseconds") << 5000 << 5000 << true;
    }

    void timedQuestionCountsSecondsOrMilliseconds()
    {
        QFETCH(int, timeout);
        QFETCH(int, waitMs);
        QFETCH(bool, withCancel);
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
        ProgramWindow window;
        QCOMPARE(window.timedQuestion(QStringLiteral("Stop recording?"), timeout, withCancel, QT_EXT::MsgNo),
                 int(QT_EXT::MsgNo));
        QCOMPARE(boxes.count(), 1);
        // The recorded timeout is compared, so the test does not have to sit through the ten
        // seconds.
        QCOMPARE(boxes.last().timeoutMs, waitMs);
        QCOMPARE(boxes.last().defaultButton, int(QT_EXT::MsgNo));
        // The buttons are a bit mask; the Cancel bit must be set exactly when it was asked for.
        QCOMPARE(bool(boxes.last().buttons & QT_EXT::MsgCancel), withCancel);
    }

    void groupingByStreamTypeAsksForARestart()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgOk)};
        ProgramWindow window;
        auto *group = window.findChild<QAction *>(QStringLiteral("actionStations_Grouped_by_Stream_Type"));
        QVERIFY(group);
        // Read first and compared inverted below, so the test holds whichever value the setting
        // starts with.
        const bool before = m_settings->settings().GetGroupByStreamType();
        group->trigger();
        QCOMPARE(m_settings->settings().GetGroupByStreamType(), !before);
        // The menu's check mark must agree with the stored setting after the trigger.
        QCOMPARE(group->isChecked(), !before);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text,
                 QStringLiteral("A restart is required for this option: \"Group stations by stream type\""));
    }

    void aLibraryRowOfAGoneStreamDoesNothing()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes{int(QT_EXT::MsgNo)};
        ProgramWindow window;
        AppStream *current = window.currentStream();
        // A row naming a stream the registry does not hold (gone since the
        // row was made).
        auto gone = std::make_unique<int>(0);
        QTreeWidgetItem row;
        // Only the address of the int matters. While the int lives no stream can be created at
        // that address, so it cannot match one in the registry by chance; it must therefore stay
        // alive until the checks are done.
        row.setData(0, Qt::UserRole, QVariant::fromValue(quintptr(gone.get())));
        window.slot_treeLibrarySelectionChanged(&row, 0, false);
        // Compared as pointers only: the selection must leave the current stream as it was, with
        // no message.
        QCOMPARE(window.currentStream(), current);
        QCOMPARE(boxes.count(), 0);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestVantreloNavigation)
#include "tst_vantrelonavigation.moc"
