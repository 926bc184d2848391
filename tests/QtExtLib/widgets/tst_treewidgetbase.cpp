/*
 * Checks a tree widget that stores its header layout in QSettings under its object name, restores
 * it in initHeader() and offers a menu on the header. The usual path is to build a CountingTree
 * with known column sizes, call initHeader(), change the header, run the delayed save by hand, and
 * then build another tree of the same name to see what was stored. Menus are answered by a
 * ScopedMenuPicks object, which has to exist, with its picks queued, before the click that opens
 * the menu. The settings live in a temporary directory and are cleared before each test, so the
 * trees of one test are the only source of its stored state.
 */
#include "treewidgetbase.h"
#include "menurunner.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using QT_EXT::TreeWidgetBase;

namespace {

class CountingTree : public TreeWidgetBase
{
public:
    // The sizes 150, 90 and 60 are set before initHeader() is called, so they are the layout the
    // tree falls back to when nothing usable is stored. Tests compare against these numbers, so
    // changing them here means changing the expectations too.
    explicit CountingTree(const QString &name, QWidget *parent = nullptr)
        : TreeWidgetBase(parent)
    {
        // The object name is the settings key: a tree called stationTree stores its layout under
        // "stationTree" and its sorting under "stationTree_SortColumn" and
        // "stationTree_SortOrder".
        setObjectName(name);
        setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Genre"), QStringLiteral("Bitrate")});
        // A tree view stretches its last column by default. With that left on, the width of column
        // 2 would follow the widget's width instead of staying at 60.
        header()->setStretchLastSection(false);
        header()->resizeSection(0, 150);
        header()->resizeSection(1, 90);
        header()->resizeSection(2, 60);
        for (int i = 0; i < 3; ++i)
            addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Station %1").arg(i), QStringLiteral("Jazz"),
                                                 QStringLiteral("128")}));
    }
    int saves = 0;
    // Counts the writes and still performs them. The tests expect slot_saveState() to arrive here
    // through the virtual call, so one run of the delayed save adds exactly one.
    void saveState() override
    {
        ++saves;
        TreeWidgetBase::saveState();
    }
    // Gives logical indices in ascending order, so the result doesn't depend on the order in which
    // columns were hidden or on where they were moved.
    QList<int> hiddenColumns() const
    {
        QList<int> hidden;
        for (int i = 0; i < columnCount(); ++i) {
            if (isColumnHidden(i))
                hidden.append(i);
        }
        return hidden;
    }
    QList<int> sizes() const
    {
        QList<int> result;
        for (int i = 0; i < columnCount(); ++i)
            result.append(header()->sectionSize(i));
        return result;
    }
};

// Opens the header menu the way a right click on the header does.
void rightClickHeader(TreeWidgetBase &tree)
{
    // sendEvent() delivers at once, so the menu has been opened, answered and closed when this
    // function returns. The event goes to the viewport because that is the child widget which
    // receives the mouse in a scroll area.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 5), tree.header()->mapToGlobal(QPoint(10, 5)));
    QCoreApplication::sendEvent(tree.header()->viewport(), &event);
}

// Runs the deferred save as its timer would.
void runPendingSave(TreeWidgetBase &tree)
{
    // Requires a pending save, so calling this also proves that the change before it scheduled
    // one. A failed check leaves only this helper; the calling test is marked as failed but runs
    // on.
    QVERIFY(tree.saveStateTimer()->isActive());
    // Stopped first, so the state matches a single-shot timer that has just fired and the real
    // timeout can't write a second time later.
    tree.saveStateTimer()->stop();
    tree.slot_saveState();
}

} // namespace

class TestTreeWidgetBase : public QObject
{
    Q_OBJECT
private slots:
    // All of this has to happen before the first QSettings object is made: the default constructor
    // reads the organisation, application and format, and setPath() has no effect on objects that
    // already exist.
    void initTestCase()
    {
        QVERIFY(settingsDir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("OndaviaTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_treewidgetbase"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }
    // Runs before every test function and also before every data row. The headerActions() rows all
    // use the name stationTree and would otherwise inherit each other's layout.
    void init() { QSettings().clear(); }

    void headerMenuLists()
    {
        CountingTree tree(QStringLiteral("listTree"));
        tree.initHeader();
        // Hidden after initHeader(), so the menu has one unchecked column entry to show: a check
        // mark stands for a visible column.
        tree.setColumnHidden(1, true);
        QT_EXT::ScopedMenuPicks picks;
        rightClickHeader(tree);
        QCOMPARE(picks.count(), 1);
        const auto entries = picks.last().entries;
        QStringList texts;
        for (const auto &entry : entries) {
            // Separators are left out so that the comparison covers the entries and their order
            // but not the grouping.
            if (!entry.separator)
                texts << entry.text;
        }
        QCOMPARE(texts, (QStringList{"Name", "Genre", "Bitrate", "Expand last column", "Reset columns"}));
        QVERIFY(QT_EXT::findMenuEntry(entries, {"Name"})->checked);
        QVERIFY(!QT_EXT::findMenuEntry(entries, {"Genre"})->checked);
        QVERIFY(!QT_EXT::findMenuEntry(entries, {"Expand last column"})->checked);
        QVERIFY(!QT_EXT::findMenuEntry(entries, {"Reset columns"})->checkable);
    }

    // One row per kind of menu entry. resetsStoredLayout marks the entry that empties the stored
    // layout at once, changesLayout the entries that schedule a delayed save; "Expand last column"
    // does neither.
    void headerActions_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QList<int>>("hiddenAfter");
        QTest::addColumn<bool>("stretchAfter");
        QTest::addColumn<bool>("resetsStoredLayout");
        QTest::addColumn<bool>("changesLayout");

        QTest::newRow("column 0") << "Name" << QList<int>{0} << false << false << true;
        QTest::newRow("column 2") << "Bitrate" << QList<int>{2} << false << false << true;
        QTest::newRow("expand") << "Expand last column" << QList<int>{} << true << false << false;
        QTest::newRow("reset") << "Reset columns" << QList<int>{} << false << true << false;
    }
    void headerActions()
    {
        QFETCH(QString, entry);
        QFETCH(QList<int>, hiddenAfter);
        QFETCH(bool, stretchAfter);
        QFETCH(bool, resetsStoredLayout);
        QFETCH(bool, changesLayout);

        // A layout stored earlier: the middle column hidden, sorted by column 1 descending.
        {
            // The inner scope destroys this tree before the one under test is built, so the layout
            // can reach the second tree only through the settings.
            CountingTree earlier(QStringLiteral("stationTree"));
            earlier.initHeader();
            earlier.setColumnHidden(1, true);
            earlier.setSortColumn(1, Qt::DescendingOrder);
            runPendingSave(earlier);
        }
        CountingTree tree(QStringLiteral("stationTree"));
        tree.initHeader();
        QCOMPARE(tree.hiddenColumns(), QList<int>{1});
        tree.setColumnHidden(1, false);   // on screen only; saved again below
        runPendingSave(tree);
        QCOMPARE(tree.hiddenColumns(), QList<int>{});
        // Taken after the set-up save, so the later comparison counts only what the menu entry
        // causes.
        const int savesBefore = tree.saves;

        QT_EXT::ScopedMenuPicks picks;
        // Has to be queued before the click, since the menu opens and closes inside
        // rightClickHeader().
        picks.pick({entry});
        rightClickHeader(tree);
        QCOMPARE(picks.count(), 1);
        QVERIFY(picks.missed().isEmpty());

        QCOMPARE(tree.hiddenColumns(), hiddenAfter);
        QCOMPARE(tree.header()->stretchLastSection(), stretchAfter);

        QSettings settings;
        if (resetsStoredLayout) {
            // Reset keeps the key and stores an empty value instead of removing it. initHeader()
            // treats that like no layout, so the sizes from the constructor stay in force.
            QVERIFY(settings.contains(QStringLiteral("stationTree")));
            QVERIFY(settings.value(QStringLiteral("stationTree")).toByteArray().isEmpty());
            QVERIFY(!tree.isSaveStatePending());
            // The sort keys stay as they were.
            QCOMPARE(settings.value(QStringLiteral("stationTree_SortColumn")).toInt(), 1);
            QCOMPARE(settings.value(QStringLiteral("stationTree_SortOrder")).toInt(), int(Qt::DescendingOrder));
            // The next set-up keeps the layout the tree builds itself.
            CountingTree next(QStringLiteral("stationTree"));
            next.initHeader();
            QCOMPARE(next.hiddenColumns(), QList<int>{});
            QCOMPARE(next.sizes(), (QList<int>{150, 90, 60}));
            return;
        }

        QCOMPARE(tree.isSaveStatePending(), changesLayout);
        // Only the column rows get here with a save pending. For them the count goes from 1 to 2;
        // for "Expand last column" it stays at 1 and the layout saved before the click is still
        // the stored one.
        if (tree.isSaveStatePending())
            runPendingSave(tree);
        QCOMPARE(tree.saves, savesBefore + (changesLayout ? 1 : 0));
        QVERIFY(!settings.value(QStringLiteral("stationTree")).toByteArray().isEmpty());
        QCOMPARE(settings.value(QStringLiteral("stationTree_SortColumn")).toInt(), 1);
        QCOMPARE(settings.value(QStringLiteral("stationTree_SortOrder")).toInt(), int(Qt::DescendingOrder));
        CountingTree next(QStringLiteral("stationTree"));
        next.initHeader();
        QCOMPARE(next.hiddenColumns(), hiddenAfter);
        // The tree's own stretch setting wins over the stored one.
        QVERIFY(!next.header()->stretchLastSection());
    }

    void columnEntryShowsAgain()
    {
        CountingTree tree(QStringLiteral("toggleTree"));
        tree.initHeader();
        QT_EXT::ScopedMenuPicks picks;
        // One pick is used up per menu, so the two clicks below need two.
        picks.pick({"Name"});
        picks.pick({"Name"});
        rightClickHeader(tree);
        QCOMPARE(tree.hiddenColumns(), QList<int>{0});
        rightClickHeader(tree);
        // The entries are recorded as the menu opens, before the pick acts. Name is therefore
        // unchecked in this record although the column is visible again by now.
        QVERIFY(!QT_EXT::findMenuEntry(picks.last().entries, {"Name"})->checked);
        QCOMPARE(tree.hiddenColumns(), QList<int>{});
        // The header remembers the width of a hidden section, so the column returns at 150 and not
        // at a default width.
        QCOMPARE(tree.header()->sectionSize(0), 150);
    }

    void sharedObjectNamesShareState()
    {
        CountingTree first(QStringLiteral("favoritesTree"));
        first.initHeader();
        first.header()->resizeSection(0, 210);
        first.setColumnHidden(2, true);
        first.setSortColumn(0, Qt::DescendingOrder);
        runPendingSave(first);

        CountingTree second(QStringLiteral("favoritesTree"));
        // A tree with another name is set up next to the second one to show that nothing leaks
        // across names: it keeps -1, meaning no sort column, and ascending order.
        CountingTree other(QStringLiteral("recordingsTree"));
        second.initHeader();
        other.initHeader();
        QCOMPARE(second.hiddenColumns(), QList<int>{2});
        QCOMPARE(second.header()->sectionSize(0), 210);
        QCOMPARE(second.sortColumn(), 0);
        QCOMPARE(second.sortOrder(), int(Qt::DescendingOrder));
        // The restored sort waits for the subclass to apply it.
        QVERIFY(!second.isSortingEnabled());
        // Sorting by column 0 in descending order would put Station 2 on top. Station 0 in first
        // place shows that the order was restored as a setting but not applied to the rows.
        QCOMPARE(second.topLevelItem(0)->text(0), QStringLiteral("Station 0"));

        QCOMPARE(other.hiddenColumns(), QList<int>{});
        QCOMPARE(other.sortColumn(), -1);
        QCOMPARE(other.sortOrder(), int(Qt::AscendingOrder));
    }

    void badStoredStateKeepsSizes_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("text") << QByteArray("not a header layout");
        QTest::newRow("truncated") << [] {
            CountingTree source(QStringLiteral("source"));
            // The first 12 bytes of a real layout, so the data begins correctly and then breaks
            // off, unlike the plain text of the other row.
            return source.header()->saveState().left(12);
        }();
    }
    void badStoredStateKeepsSizes()
    {
        QFETCH(QByteArray, stored);
        QSettings().setValue(QStringLiteral("brokenTree"), stored);
        CountingTree tree(QStringLiteral("brokenTree"));
        const QList<int> before = tree.sizes();
        // Created before initHeader(), so a resize reported while the bad data is being rejected
        // would be counted.
        QSignalSpy resized(&tree, &TreeWidgetBase::signal_columnResized);
        tree.initHeader();
        QCOMPARE(tree.sizes(), before);
        QCOMPARE(tree.hiddenColumns(), QList<int>{});
        QCOMPARE(resized.count(), 0);
        QVERIFY(!tree.isSaveStatePending());
    }

    void restoredSizesNeitherEmitNorSave()
    {
        {
            CountingTree earlier(QStringLiteral("popularTree"));
            earlier.initHeader();
            earlier.header()->resizeSection(1, 40);
            runPendingSave(earlier);
        }
        CountingTree tree(QStringLiteral("popularTree"));
        QSignalSpy resized(&tree, &TreeWidgetBase::signal_columnResized);
        tree.initHeader();
        QCOMPARE(tree.header()->sectionSize(1), 40);
        QCOMPARE(resized.count(), 0);
        QVERIFY(!tree.isSaveStatePending());
        // A change after set-up is reported and saved; a later one is not saved.
        tree.header()->resizeSection(1, 70);
        QCOMPARE(resized.count(), 1);
        runPendingSave(tree);
        // Changes the width on screen only: the timer is stopped before it can save, so the store
        // still holds 70. The second initHeader() then has a real change to make, from 10 back to
        // 70, and must do it without a signal or a save.
        tree.header()->resizeSection(1, 10);
        tree.saveStateTimer()->stop();
        resized.clear();
        const int saves = tree.saves;
        // Setting the tree up a second time restores silently too.
        tree.initHeader();
        QCOMPARE(tree.header()->sectionSize(1), 70);
        QCOMPARE(resized.count(), 0);
        QCOMPARE(tree.saves, saves);
    }

    void fiveChangesOneWrite()
    {
        CountingTree tree(QStringLiteral("scheduleTree"));
        tree.initHeader();
        QSignalSpy resized(&tree, &TreeWidgetBase::signal_columnResized);
        QSignalSpy moved(&tree, &TreeWidgetBase::signal_columnMoved);
        QVERIFY(!tree.isSaveStatePending());

        tree.header()->resizeSection(0, 120);
        QTimer *timer = tree.saveStateTimer();
        QVERIFY(timer->isActive());
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), 2000);
        // Restarting a QTimer registers it anew under another id. An unchanged id after four more
        // changes shows that they didn't push the save back.
        const int firstTimer = timer->timerId();
        tree.header()->resizeSection(1, 70);
        tree.header()->moveSection(2, 0);
        tree.slot_headerClicked(1);
        tree.header()->resizeSection(0, 130);
        // The save stays where the first change put it.
        QCOMPARE(timer->timerId(), firstTimer);
        // Three of the five changes are resizes, to 120, 70 and 130; the other two are a move and
        // a header click.
        QCOMPARE(resized.count(), 3);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first().at(0).value<QTreeWidget *>(), static_cast<QTreeWidget *>(&tree));
        QCOMPARE(moved.first().at(1).toInt(), 2);
        QCOMPARE(tree.saves, 0);
        QVERIFY(!QSettings().contains(QStringLiteral("scheduleTree")));

        runPendingSave(tree);
        QCOMPARE(tree.saves, 1);
        QVERIFY(!tree.isSaveStatePending());
        QSettings settings;
        QVERIFY(!settings.value(QStringLiteral("scheduleTree")).toByteArray().isEmpty());
        QCOMPARE(settings.value(QStringLiteral("scheduleTree_SortColumn")).toInt(), 1);
        QVERIFY(settings.contains(QStringLiteral("scheduleTree_SortOrder")));

        // Changes with the column signals off are still saved.
        tree.setEmitColumnSignals(false);
        // Switching the column signals off silences only the notification to others. The count
        // stays at 3, yet the change still schedules a save.
        tree.header()->resizeSection(0, 140);
        QCOMPARE(resized.count(), 3);
        QVERIFY(tree.isSaveStatePending());
    }

    void destroyedTreeDropsPendingSave()
    {
        {
            // The scope ends with a save still pending, so the tree is destroyed first. Neither
            // its destructor nor an event still queued may write the key.
            CountingTree tree(QStringLiteral("droppedTree"));
            tree.initHeader();
            tree.header()->resizeSection(0, 99);
            QVERIFY(tree.isSaveStatePending());
        }
        QCoreApplication::processEvents();
        QVERIFY(!QSettings().contains(QStringLiteral("droppedTree")));
    }

    void headerMenuOff()
    {
        CountingTree tree(QStringLiteral("quietTree"));
        tree.initHeader();
        tree.setHeaderMenuEnabled(false);
        QT_EXT::ScopedMenuPicks picks;
        rightClickHeader(tree);
        QCOMPARE(picks.count(), 0);

        // The header menu is left enabled here. With no columns there is nothing to list, so no
        // menu may open.
        QT_EXT::TreeWidgetBase empty;
        empty.setObjectName(QStringLiteral("emptyTree"));
        empty.setColumnCount(0);
        empty.initHeader();
        rightClickHeader(empty);
        QCOMPARE(picks.count(), 0);
    }

    void contextMenuFromActions()
    {
        CountingTree tree(QStringLiteral("contextTree"));
        // The size makes sure that the point (5, 290) used below lies under the three rows, where
        // there is no item.
        tree.resize(400, 300);
        tree.initHeader();
        QT_EXT::ScopedMenuPicks picks;
        const QPoint onRow = tree.visualItemRect(tree.topLevelItem(1)).center();
        // Without any actions no menu opens, but the clicked item is remembered all the same.
        emit tree.customContextMenuRequested(onRow);
        QCOMPARE(tree.contextMenuItem(), tree.topLevelItem(1));
        QCOMPARE(picks.count(), 0);

        QAction play(QStringLiteral("Play"));
        QAction remove(QStringLiteral("Remove"));
        tree.addMenuAction(&play);
        // Adding the same action twice has to give one entry, which is why the menu is expected to
        // hold 2 entries after three calls.
        tree.addMenuAction(&play);
        tree.addMenuAction(&remove);
        QSignalSpy played(&play, &QAction::triggered);
        picks.pick({"Play"});
        emit tree.customContextMenuRequested(QPoint(5, 290));
        QCOMPARE(tree.contextMenuItem(), nullptr);
        QCOMPARE(picks.count(), 1);
        QCOMPARE(picks.last().entries.size(), 2);
        QCOMPARE(played.count(), 1);
    }

private:
    // Removes the directory and the settings in it when the test object is destroyed, after the
    // last test has run.
    QTemporaryDir settingsDir;
};

QTEST_MAIN(TestTreeWidgetBase)
#include "tst_treewidgetbase.moc"
