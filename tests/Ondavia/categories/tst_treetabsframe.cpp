// The station browser's category list on its own: which pages it makes from
// "TabsDisallowed", the order of the list, hiding and showing categories
// through the category list's menu (the same page put back, once), the
// look-ups by category id, and the one report of the page shown at start.
#include "browser/browsercategory.h"
#include "categories/treetabsframe.h"
#include "widgets/apptabwidget.h"

#include "menurunner.h"
#include "messageboxes.h"
#include "settingsfixture.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The categories in the order the list shows them, as the user reads them.
const QStringList allTitles = {
    QStringLiteral("Favorites"),     QStringLiteral("Browse"),         QStringLiteral("New Stations"),
    QStringLiteral("Featured Stations"), QStringLiteral("Recently Played"), QStringLiteral("Track History"),
    QStringLiteral("Currently Playing"), QStringLiteral("Websites"),   QStringLiteral("Music"),
    QStringLiteral("Playlist"),      QStringLiteral("Bookmarks"),      QStringLiteral("Recordings"),
    QStringLiteral("Schedules"),     QStringLiteral("Last.fm"),        QStringLiteral("Keyboard")};

// Reads the titles from the list widget itself, top to bottom, so a test compares what the user
// sees and not what the frame believes about its categories.
QStringList rowTitles(TreeTabsFrame &frame)
{
    QStringList titles;
    QListWidget *list = frame.listTabs();
    for (int row = 0; row < list->count(); ++row)
        titles << list->item(row)->text();
    return titles;
}

// Right-clicks the list away from any row (the category menu) and picks an
// entry by its text.
void pickInCategoryMenu(TreeTabsFrame &frame, QT_EXT::ScopedMenuPicks &picks, const QString &entry)
{
    // The wanted entry is queued first: sendEvent() returns only after the event is handled, so a
    // pick given after it would come too late for a menu run by the handler.
    picks.pick({entry});
    QListWidget *list = frame.listTabs();
    // Half way across and two pixels above the bottom edge, so (100, 298) in a viewport of 200 by
    // 300. The spot is clear of rows only while the last row ends above it.
    const QPoint empty(list->viewport()->width() / 2, list->viewport()->height() - 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, empty, list->viewport()->mapToGlobal(empty));
    QCoreApplication::sendEvent(list->viewport(), &event);
}

// Gives -1 for a title the list does not show. Callers hand the result straight to
// setCurrentRow(), where -1 means no current row, so they should ask for shown titles only.
int rowOf(TreeTabsFrame &frame, const QString &title)
{
    return rowTitles(frame).indexOf(title);
}

} // namespace

// Each test makes its frame as a local, so the frame is gone before cleanup() takes the fixtures
// away.
class TestTreeTabsFrame : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<QT_EXT::ScopedMessageBoxAnswers> m_boxes;

private slots:
    // QtTest runs this before each test function and, where there is a data table, before each of
    // its rows, so no two rows share a fixture.
    void init()
    {
        m_settings = std::make_unique<SettingsFixture>();
        // The restart question after a menu change is declined.
        m_boxes = std::make_unique<QT_EXT::ScopedMessageBoxAnswers>(int(QT_EXT::MsgNo));
    }

    void cleanup()
    {
        // The reverse of the order in init(), so the message box answers do not outlive the
        // settings.
        m_boxes.reset();
        m_settings.reset();
    }

    void hiddenCategoriesFromTheSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<int>("firstCategory");
        QTest::newRow("none hidden") << QString() << QStringList() << int(BrowserCategory::Favorites);
        // Category 3 is the top row, so hiding it also moves the start page on to Browse.
        QTest::newRow("favourites hidden") << QStringLiteral("3") << QStringList{QStringLiteral("Favorites")}
                                           << int(BrowserCategory::Browse);
        // Empty parts stand before, between and after the two ids. Neither id is the top row, so
        // Favorites stays the start page, and 15 - 2 = 13 rows are left.
        QTest::newRow("empty parts around music and playlist")
            << QStringLiteral(",13,,14,") << QStringList{QStringLiteral("Music"), QStringLiteral("Playlist")}
            << int(BrowserCategory::Favorites);
        // The "x" is passed over without ending the reading: the 6 behind it still hides Featured
        // Stations.
        QTest::newRow("a part that is no number") << QStringLiteral("x,6")
                                                  << QStringList{QStringLiteral("Featured Stations")}
                                                  << int(BrowserCategory::Favorites);
    }

    void hiddenCategoriesFromTheSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, hidden);
        QFETCH(int, firstCategory);
        AppSettings::instance().SetTabsDisallowed(setting);

        TreeTabsFrame frame;
        // The spy listens before createPanels(), since the report on the start page is sent while
        // the panels are made; attached afterwards it would miss it.
        QSignalSpy reports(&frame, &TreeTabsFrame::signal_selectionChanged);
        frame.createPanels();

        // Taking titles out of the full list keeps the others in order, so the comparison checks
        // the order of the rows as well as which are there.
        QStringList expected = allTitles;
        for (const QString &title : hidden)
            expected.removeAll(title);
        QCOMPARE(rowTitles(frame), expected);
        QCOMPARE(frame.pageStack()->count(), expected.size());
        // The first shown category is current, reported once.
        QCOMPARE(frame.currentCategoryId(), firstCategory);
        QCOMPARE(frame.listTabs()->currentRow(), 0);
        QCOMPARE(reports.count(), 1);
        QCOMPARE(reports.first().at(0).toUInt(), uint(firstCategory));
        QCOMPARE(reports.first().at(1).toBool(), false);
        // The favourites wrappers are registered by the favourites page only;
        // the wrapper of category 3 is given all the same.
        const bool favoritesShown = !hidden.contains(QStringLiteral("Favorites"));
        QCOMPARE(frame.registeredWrappers().size(), favoritesShown ? 2 : 0);
        QVERIFY(frame.wrapper(BrowserCategory::Favorites));
        // A hidden category has no page; the ids without a page have none.
        for (int id : {0, 1, 2, 7, 8, 17, 18, 19, 23})
            QVERIFY(!frame.panelWidget(id));

        // The category menu: the shown ones checked, a separator, the hidden
        // ones unchecked.
        QT_EXT::ScopedMenuPicks picks;
        pickInCategoryMenu(frame, picks, QString());
        QCOMPARE(picks.count(), 1);
        const QList<QT_EXT::MenuEntry> entries = picks.last().entries;
        // Shown and hidden together make up the 15 categories, so the menu has 16 entries in every
        // data row. With nothing hidden that is 15 + 1 + 0: the separator is there even with
        // nothing after it.
        QCOMPARE(entries.size(), expected.size() + 1 + hidden.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(entries.at(i).text, expected.at(i));
            QVERIFY(entries.at(i).checkable && entries.at(i).checked);
        }
        QVERIFY(entries.at(expected.size()).separator);
        // With Music and Playlist hidden, the separator is at index 13 and the hidden entries at
        // 14 and 15. A data row has to name its hidden categories in the menu's order.
        for (int i = 0; i < hidden.size(); ++i) {
            QCOMPARE(entries.at(expected.size() + 1 + i).text, hidden.at(i));
            QVERIFY(!entries.at(expected.size() + 1 + i).checked);
        }
    }

    void menuChangesAreStoredWithoutEmptyParts()
    {
        AppSettings::instance().SetTabsDisallowed(QStringLiteral(",13,,14,"));
        TreeTabsFrame frame;
        frame.createPanels();
        QT_EXT::ScopedMenuPicks picks;
        pickInCategoryMenu(frame, picks, QStringLiteral("Websites"));
        // Websites is category 12. A newly hidden id goes to the end and is not sorted in, and
        // storing the list again drops the empty parts it was read with.
        QCOMPARE(AppSettings::instance().GetTabsDisallowed(), QStringLiteral("13,14,12"));
        pickInCategoryMenu(frame, picks, QStringLiteral("Websites"));
        QCOMPARE(AppSettings::instance().GetTabsDisallowed(), QStringLiteral("13,14"));
        QVERIFY(picks.missed().isEmpty());
    }

    void lookUpsKeepTheirCategoryAfterAHide()
    {
        TreeTabsFrame frame;
        frame.createPanels();
        QWidget *newStations = frame.panelWidget(BrowserCategory::NewStations);
        // Without this check a missing page would pass unnoticed: the comparison after the hide
        // would find null equal to null.
        QVERIFY(newStations);
        QT_EXT::ScopedMenuPicks picks;
        // Browse stands above New Stations, so hiding it moves that row from 2 to 1. A look-up
        // that kept the old index would now give the neighbour's page.
        pickInCategoryMenu(frame, picks, QStringLiteral("Browse"));
        QVERIFY(!frame.panelWidget(BrowserCategory::Browse));
        QCOMPARE(frame.panelWidget(BrowserCategory::NewStations), newStations);
        QCOMPARE(frame.titleOf(frame.panelWidget(BrowserCategory::NewStations)), QStringLiteral("New Stations"));
        // A click on the row shows that page; the rows still point at their pages.
        frame.listTabs()->setCurrentRow(rowOf(frame, QStringLiteral("New Stations")));
        QCOMPARE(frame.currentPanel(), newStations);
        QCOMPARE(frame.currentCategoryId(), int(BrowserCategory::NewStations));
        // The last row has moved up too, from 14 to 13, and must still lead to its own page.
        frame.listTabs()->setCurrentRow(rowOf(frame, QStringLiteral("Keyboard")));
        QCOMPARE(frame.currentCategoryId(), int(BrowserCategory::Keyboard));
        // An id without a page gives -1, and asking for it leaves the current category as it was.
        QCOMPARE(frame.indexOfCategory(8), -1);
        QCOMPARE(frame.currentCategoryId(), int(BrowserCategory::Keyboard));
    }

    void aHiddenCategoryShownAgainIsTheSamePage()
    {
        TreeTabsFrame frame;
        frame.createPanels();
        QWidget *favorites = frame.panelWidget(BrowserCategory::Favorites);
        QVERIFY(favorites);
        // A copy taken before the hide, to be compared with the wrappers once the page is back.
        const QList<TreeWrapper *> wrappers = frame.registeredWrappers();
        QCOMPARE(wrappers.size(), 2);

        QT_EXT::ScopedMenuPicks picks;
        // Favorites is the start page, so this hides the very page that is current.
        pickInCategoryMenu(frame, picks, QStringLiteral("Favorites"));
        QVERIFY(!frame.panelWidget(BrowserCategory::Favorites));
        QCOMPARE(rowTitles(frame).size(), 14);
        // The wrapper of a hidden category is still given.
        QCOMPARE(frame.wrapper(BrowserCategory::Favorites), wrappers.first());

        pickInCategoryMenu(frame, picks, QStringLiteral("Favorites"));
        // The same pointer means the page was kept while hidden. A page made anew would differ
        // here, and its wrappers would show up in the next comparison.
        QCOMPARE(frame.panelWidget(BrowserCategory::Favorites), favorites);
        QCOMPARE(frame.registeredWrappers(), wrappers);
        // Back at the end of the list, and its row shows it.
        QCOMPARE(rowTitles(frame).last(), QStringLiteral("Favorites"));
        frame.listTabs()->setCurrentRow(frame.listTabs()->count() - 1);
        QCOMPARE(frame.currentPanel(), favorites);
    }

    void aCategoryHiddenAtStartIsMadeWhenShown()
    {
        AppSettings::instance().SetTabsDisallowed(QStringLiteral("6"));
        TreeTabsFrame frame;
        frame.createPanels();
        QVERIFY(!frame.panelWidget(BrowserCategory::Featured));
        QT_EXT::ScopedMenuPicks picks;
        // Unlike a category hidden during the run, this one has no page put aside, so showing it
        // has to make one.
        pickInCategoryMenu(frame, picks, QStringLiteral("Featured Stations"));
        QWidget *featured = frame.panelWidget(BrowserCategory::Featured);
        QVERIFY(featured);
        QCOMPARE(rowTitles(frame).last(), QStringLiteral("Featured Stations"));
        // Taking out the only id leaves an empty setting. QString() compares equal to any empty
        // text, null or not.
        QCOMPARE(AppSettings::instance().GetTabsDisallowed(), QString());
    }

    void favoritesRowHasImportAndExport()
    {
        TreeTabsFrame frame;
        // A fixed size gives the list room to lay out its first two rows, whose rectangles place
        // the clicks below.
        frame.resize(600, 400);
        frame.createPanels();
        QListWidget *list = frame.listTabs();
        QT_EXT::ScopedMenuPicks picks;
        const QPoint at = list->visualItemRect(list->item(0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &event);
        QCOMPARE(picks.count(), 1);
        QCOMPARE(picks.last().entries.size(), 2);
        QCOMPARE(picks.last().entries.at(0).text, QStringLiteral("Import..."));
        QCOMPARE(picks.last().entries.at(1).text, QStringLiteral("Export..."));

        const QPoint second = list->visualItemRect(list->item(1)).center();
        QContextMenuEvent other(QContextMenuEvent::Mouse, second, list->viewport()->mapToGlobal(second));
        QCoreApplication::sendEvent(list->viewport(), &other);
        QCOMPARE(picks.count(), 2);
        // The other rows have no menu of their own: a click on the second opens the category menu,
        // known by its first entry.
        QCOMPARE(picks.last().entries.first().text, QStringLiteral("Favorites"));
    }

    void rowsCarryTitleIconAndTooltip()
    {
        // Stored before the frame is made, because the number becomes part of the row's tooltip
        // text.
        AppSettings::instance().SetMaxTrackHistory(35);
        TreeTabsFrame frame;
        frame.createPanels();
        QListWidget *list = frame.listTabs();
        for (int row = 0; row < list->count(); ++row) {
            QVERIFY2(!list->item(row)->icon().isNull(), qPrintable(list->item(row)->text()));
            // After the start each item carries its own row number, counted from 0, as its user
            // data.
            QCOMPARE(list->item(row)->data(Qt::UserRole).toInt(), row);
        }
        QCOMPARE(list->item(rowOf(frame, QStringLiteral("Track History")))->toolTip(),
                 QStringLiteral("The last 35 songs that were played"));
        QCOMPARE(list->item(0)->toolTip(), QStringLiteral("Current favorites"));
    }
};

QTEST_MAIN(TestTreeTabsFrame)
#include "tst_treetabsframe.moc"
