// The schedule views on a real schedule list (its own file in a fresh home)
// with the main window as the recording double: the rows of the schedule
// tree, removal and undo (oldest first, without the deleted system task),
// the context menu, the tree keeping Ctrl+Z from a window shortcut, copies
// whose record is gone (a one-time schedule that fired meanwhile), and the
// list dialog's OK and Cancel.
#include "environment.h"
#include "menuentries.h"
#include "treerows.h"
#include "fakemainwindow.h"
#include "menurunner.h"
#include "messageboxes.h"
#include "presets/presetstream.h"
#include "streams/schedule.h"
#include "schedules/scheduledlg.h"
#include "streams/schedulelist.h"
#include "schedules/schedulelistdlg.h"
#include "schedules/treeschedule.h"
#include "schedules/treeschedulesframe.h"
#include "settingsfixture.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using TestSupport::rowNames;

namespace {

// A schedule list whose system tasks are only noted.
class TaskNotingList : public ScheduleList
{
public:
    // Names in the order of deletion, for the tests to compare.
    QStringList deletedTasks;
    // Reports success without calling the base class, so removing a schedule in a test never
    // reaches the system's own tasks.
    bool deleteExternalTask(const QString &name) override
    {
        deletedTasks << name;
        return true;
    }
};

// A station with a single stream on the loopback address, so nothing outside the machine is named.
// The id is part of the URL, which keeps the streams of two stations apart.
Preset station(const QString &id, const QString &name)
{
    Preset preset;
    preset.setStationId(id);
    preset.setStationName(name);
    PresetStream stream;
    stream.setUrl(QStringLiteral("http://127.0.0.1:9/") + id);
    preset.addStream(stream, true);
    return preset;
}

// A schedule of one hour on a fixed date, so that the date text in the rows can be compared
// literally. Auto start and task name stay at their defaults; tests that need them set them
// afterwards.
Schedule schedule(const QString &stationId, const QString &name, const QTime &at, int frequency)
{
    Schedule s;
    s.setStation(station(stationId, name));
    s.setStartDate(QDate(2026, 12, 24));
    s.setStartTime(at);
    s.setFrequency(frequency);
    s.setDuration(3600);
    return s;
}

// The names in list order. Order counts here: undo adds a schedule at the end, and the tests
// recognise it by that.
QStringList storedNames(const ScheduleList &list)
{
    QList<Schedule *> all;
    list.schedules(all);
    QStringList names;
    for (const Schedule *s : qAsConst(all))
        names << s->station().stationName();
    return names;
}

// QIcon has no comparison, so icons are drawn at one size and compared by their pixels.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage();
}

// Null if the dialog has no such box or the box has no such button; the tests click the result
// directly.
QPushButton *dialogButton(const ScheduleListDlg &dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    return box ? box->button(which) : nullptr;
}

// Matches the whole name in column 0 and takes the first hit. QVERIFY leaves only this helper when
// it fails: the failure is recorded, but the calling test goes on with the row that was current
// before.
void selectRow(QTreeWidget &tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found = tree.findItems(name, Qt::MatchExactly, 0);
    QVERIFY(!found.isEmpty());
    tree.setCurrentItem(found.first());
}

} // namespace

// Three places are compared throughout: the rows of a view, which are copies, the records in
// m_list, and the file as savedNames() reads it. Most tests come down to which of them a step may
// change.
class TestScheduleViews : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsShowTheSchedule_data();
    void rowsShowTheSchedule();
    void removalsComeBackOldestFirstWithoutTheirTask();
    void undoIsOfferedOnlyAfterARemoval();
    void treeKeepsCtrlZFromTheWindowShortcut();
    void aFiredCopyStaysGone_data();
    void aFiredCopyStaysGone();
    void dialogEditsWaitForOk();
    void dialogDeletionOutlivesCancel();
    void noAnswerYesRemovesNothing();
    void enterOnARowEditsWithoutClosingTheDialog();

private:
    std::unique_ptr<SettingsFixture> m_settings;
    // The window double holds a plain pointer to this list, so the list has to outlive the window.
    std::unique_ptr<TaskNotingList> m_list;
    std::unique_ptr<TestSupport::FakeMainWindow> m_window;
    // One folder for the whole run, unlike the members above, which are rebuilt for each test.
    QTemporaryDir m_dir;

    // A second list on the same file: what the file holds.
    QStringList savedNames() const
    {
        // Loads from disk into a list of its own, so a change that was made in memory but not
        // saved shows up as a difference from storedNames(*m_list).
        ScheduleList reread;
        reread.setFileName(m_list->fileName());
        reread.load();
        return storedNames(reread);
    }
    void store(const Schedule &s) { m_list->addSchedule(s, true); }
    // Pointers to the records in the list, not copies. Ask again after a removal or an undo
    // instead of keeping them.
    QList<Schedule *> all() const
    {
        QList<Schedule *> out;
        m_list->schedules(out);
        return out;
    }
};

void TestScheduleViews::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    m_list = std::make_unique<TaskNotingList>();
    m_list->setFileName(m_dir.filePath(QStringLiteral("schedules.xml")));
    // The folder outlives a single test, so the file of the test before may still be there. If
    // there is none, remove() just returns false.
    QFile::remove(m_list->fileName());
    m_window = std::make_unique<TestSupport::FakeMainWindow>();
    // The views reach the schedules by way of the window, so this has to be set before a test
    // builds one.
    m_window->schedules = m_list.get();
}

// Reverse order of init(): the window goes before the list it points to.
void TestScheduleViews::cleanup()
{
    m_window.reset();
    m_list.reset();
    m_settings.reset();
}

void TestScheduleViews::rowsShowTheSchedule_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("durationText");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("recordIcon");
    QTest::addColumn<QString>("autoStart");
    // The two rows sit on either side of the hour: 3600 s reads "1 h", while 3599 s is 59 x 60 +
    // 59 and reads "59 min 59 s" with no hour part.
    QTest::newRow("recording, task") << 3600 << true << "Ondavia 1" << "7:30 AM" << "1 h" << "On"
                                     << ":/Vantrelo/Resources/Recording_Mini.png" << "Yes";
    QTest::newRow("plays only") << 3599 << false << "" << "7:30 AM" << "59 min 59 s" << "Off"
                                << ":/Vantrelo/Resources/play_large.png" << "No";
}

void TestScheduleViews::rowsShowTheSchedule()
{
    QFETCH(int, duration);
    QFETCH(bool, recording);
    QFETCH(QString, task);
    QFETCH(QString, recordIcon);
    Schedule s = schedule(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30), Schedule::Daily);
    s.setDuration(duration);
    s.setStartRecording(recording);
    s.setExternalName(task);
    // Auto start follows from the task name here, so the row without a task also covers the "No"
    // in the last column.
    s.setAutoStart(!task.isEmpty());
    store(s);

    TreeSchedulesFrame frame;
    // The panel is set up before it gets its schedules, the order that each test with a frame
    // keeps.
    frame.initPanel();
    frame.setSchedules(all());
    TreeSchedule *tree = frame.tree();
    QCOMPARE(tree->columnCount(), 7);
    QStringList titles;
    for (int c = 0; c < 7; ++c)
        titles << tree->headerItem()->text(c);
    QCOMPARE(titles, (QStringList{"Station name", "Start date", "Start time", "Duration", "Frequency", "Record",
                                  "Auto Start"}));
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *row = tree->topLevelItem(0);
    QCOMPARE(row->text(0), QStringLiteral("Alpha FM"));
    // The tooltip is the record's own HTML. The check after it makes sure that this isn't just two
    // empty strings being equal.
    QCOMPARE(row->toolTip(0), all().first()->toHtml());
    QVERIFY(row->toolTip(0).startsWith(QStringLiteral("<table")));
    QCOMPARE(row->text(1), QStringLiteral("Thu Dec 24 2026"));
    QTEST(row->text(2), "time");
    QTEST(row->text(3), "durationText");
    QCOMPARE(row->text(4), QStringLiteral("Daily"));
    QTEST(row->text(5), "record");
    QCOMPARE(iconImage(row->icon(5)), iconImage(QIcon(recordIcon)));
    QCOMPARE(iconImage(row->icon(0)), iconImage(QIcon(QStringLiteral(":/Vantrelo/Resources/recent.ico"))));
    QTEST(row->text(6), "autoStart");
    // The row shows a copy: the stored record is not the row's.
    QVERIFY(TreeSchedule::scheduleOf(row) != all().first());
    // The id is what leads from the copy in a row back to its stored record.
    QCOMPARE(TreeSchedule::scheduleOf(row)->id(), all().first()->id());
}

void TestScheduleViews::removalsComeBackOldestFirstWithoutTheirTask()
{
    Schedule first = schedule(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30), Schedule::Daily);
    first.setExternalName(QStringLiteral("Ondavia task A"));
    first.setAutoStart(true);
    store(first);
    store(schedule(QStringLiteral("ST2"), QStringLiteral("Beta FM"), QTime(8, 0), Schedule::Daily));
    store(schedule(QStringLiteral("ST3"), QStringLiteral("Gamma FM"), QTime(9, 0), Schedule::Daily));

    TreeSchedule tree;
    tree.setSchedules(all(), false);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    // One answer for each of the two removals. Undo asks nothing, so none is queued for it.
    boxes.answer(QT_EXT::MsgYes);
    boxes.answer(QT_EXT::MsgYes);

    selectRow(tree, QStringLiteral("Alpha FM"));
    tree.removeCurrent();
    QCOMPARE(boxes.last().text, QStringLiteral("This will remove the current schedule. Are you sure?"));
    QCOMPARE(rowNames(tree), (QStringList{"Beta FM", "Gamma FM"}));
    // The file changes with the removal itself; no separate save is needed.
    QCOMPARE(savedNames(), (QStringList{"Beta FM", "Gamma FM"}));
    selectRow(tree, QStringLiteral("Gamma FM"));
    tree.removeCurrent();
    QCOMPARE(savedNames(), (QStringList{"Beta FM"}));
    // Removing a schedule deleted its system task.
    QCOMPARE(m_list->deletedTasks, QStringList{"Ondavia task A"});

    tree.undoRemove();
    // Alpha FM went first and comes back first, so undo works as a queue and not as a stack. It is
    // added after Beta FM instead of returning to its old place at the top.
    QCOMPARE(storedNames(*m_list), (QStringList{"Beta FM", "Alpha FM"}));
    tree.undoRemove();
    QCOMPARE(storedNames(*m_list), (QStringList{"Beta FM", "Alpha FM", "Gamma FM"}));
    // Nothing left to give back.
    tree.undoRemove();
    QCOMPARE(m_list->count(), 3);

    const QList<QVariantList> changes = m_window->calls(QStringLiteral("addOrRemoveSchedules"));
    // Two removals and two undos make four calls; the third undo found nothing and reported
    // nothing. Entries 0 and 1 are the removals, 2 and 3 the undos, again oldest first.
    QCOMPARE(changes.size(), 4);
    QCOMPARE(changes.at(2), (QVariantList{QStringList{"ST1"}, false}));
    QCOMPARE(changes.at(3), (QVariantList{QStringList{"ST3"}, false}));
    // The schedule given back has no task any more and says so.
    const Schedule *back = all().at(1);
    QVERIFY(back->externalName().isEmpty());
    QVERIFY(!back->autoStart());
}

void TestScheduleViews::undoIsOfferedOnlyAfterARemoval()
{
    store(schedule(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30), Schedule::Daily));
    store(schedule(QStringLiteral("ST2"), QStringLiteral("Beta FM"), QTime(8, 0), Schedule::Daily));
    TreeSchedulesFrame frame;
    frame.resize(600, 300);
    frame.initPanel();
    frame.setSchedules(all());
    frame.show();
    // The tree needs its final layout before the position of a row can be asked for.
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    TreeSchedule *tree = frame.tree();
    QTreeWidgetItem *row = tree->topLevelItem(0);
    // In viewport coordinates, which is why the events below are sent to the viewport and not to
    // the tree.
    const QPoint onRow = tree->visualItemRect(row).center();

    // In place before the first event, so that the menu is recorded and answered instead of
    // waiting for a user. With no pick queued, as in the first two requests, the test only looks
    // at the entries.
    QT_EXT::ScopedMenuPicks picks;
    QT_EXT::ScopedMessageBoxAnswers boxes;
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, onRow, tree->viewport()->mapToGlobal(onRow));
    // Without a current row only New can be chosen.
    tree->setCurrentItem(nullptr);
    QApplication::sendEvent(tree->viewport(), &menuEvent);
    QCOMPARE(picks.requests().size(), 1);
    // Nothing has been removed so far, so the menu ends with Delete and has no Undo, not even a
    // disabled one.
    QCOMPARE(TestSupport::menuTexts(picks.last().entries), (QStringList{"New...", "-", "Edit...", "-", "Delete"}));
    QVERIFY(QT_EXT::findMenuEntry(picks.last().entries, {QStringLiteral("New...")})->enabled);
    QVERIFY(!QT_EXT::findMenuEntry(picks.last().entries, {QStringLiteral("Edit...")})->enabled);
    QVERIFY(!QT_EXT::findMenuEntry(picks.last().entries, {QStringLiteral("Delete")})->enabled);
    tree->setCurrentItem(row);
    QApplication::sendEvent(tree->viewport(), &menuEvent);
    QCOMPARE(picks.requests().size(), 2);
    QVERIFY(QT_EXT::findMenuEntry(picks.last().entries, {QStringLiteral("Edit...")})->enabled);
    QVERIFY(QT_EXT::findMenuEntry(picks.last().entries, {QStringLiteral("Delete")})->enabled);

    // "Delete" from the menu, answered Yes.
    boxes.answer(QT_EXT::MsgYes);
    // The pick is queued before the event, because the menu opens and is answered while
    // sendEvent() is still running.
    picks.pick({QStringLiteral("Delete")});
    QApplication::sendEvent(tree->viewport(), &menuEvent);
    QCOMPARE(storedNames(*m_list), QStringList{"Beta FM"});

    picks.pick({QStringLiteral("Undo")});
    QApplication::sendEvent(tree->viewport(), &menuEvent);
    // The entries were recorded as the menu opened, when there was still a removal to undo.
    QCOMPARE(TestSupport::menuTexts(picks.last().entries),
             (QStringList{"New...", "-", "Edit...", "-", "Delete", "-", "Undo"}));
    QCOMPARE(storedNames(*m_list), (QStringList{"Beta FM", "Alpha FM"}));
}

void TestScheduleViews::treeKeepsCtrlZFromTheWindowShortcut()
{
    store(schedule(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30), Schedule::Daily));
    store(schedule(QStringLiteral("ST2"), QStringLiteral("Beta FM"), QTime(8, 0), Schedule::Daily));
    QWidget top;
    auto *layout = new QVBoxLayout(&top);
    auto *tree = new TreeSchedule(&top);
    layout->addWidget(tree);
    // The same key as the tree's undo, set on the window around it. In Qt a window shortcut gets a
    // key before the focus widget does, unless that widget claims it, so the tree has to claim it.
    auto *back = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Z")), &top);
    QSignalSpy wentBack(back, &QShortcut::activated);
    tree->setSchedules(all(), false);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    // Focus and shortcuts both depend on the active window, so this comes before setFocus() and
    // the keys.
    QApplication::setActiveWindow(&top);
    tree->setFocus();
    QTRY_VERIFY(tree->hasFocus());

    QT_EXT::ScopedMessageBoxAnswers boxes;
    boxes.answer(QT_EXT::MsgYes);
    selectRow(*tree, QStringLiteral("Alpha FM"));
    QTest::keyClick(tree, Qt::Key_Delete);
    QCOMPARE(storedNames(*m_list), QStringList{"Beta FM"});
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    // Two checks are needed: the undo must have happened, and the spy below must have seen
    // nothing. Either alone would miss a key that reached both or neither.
    QCOMPARE(storedNames(*m_list), (QStringList{"Beta FM", "Alpha FM"}));
    QCOMPARE(wentBack.count(), 0);

    // Away from the tree the window's shortcut has the key.
    auto *other = new QPushButton(QStringLiteral("other"), &top);
    layout->addWidget(other);
    other->show();
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    // The opposite case: the tree may claim the key only while it has the focus, or the window
    // would lose its shortcut altogether.
    QTest::keyClick(other, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(wentBack.count(), 1);
}

void TestScheduleViews::aFiredCopyStaysGone_data()
{
    QTest::addColumn<bool>("inDialog");
    QTest::newRow("list dialog OK") << true;
    QTest::newRow("Schedules page change") << false;
}

void TestScheduleViews::aFiredCopyStaysGone()
{
    QFETCH(bool, inDialog);
    const QDate today(2026, 12, 24);
    // Two minutes before the one-time schedule is due. The clock is set before the schedules are
    // stored, so at that point it still lies ahead.
    QT_EXT::ScopedClock clock(QDateTime(today, QTime(7, 58)));
    Schedule once = schedule(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(8, 0), Schedule::OneTime);
    // Tied to the clock's day explicitly, because firing depends on the two being the same.
    once.setStartDate(today);
    store(once);
    store(schedule(QStringLiteral("ST2"), QStringLiteral("Beta FM"), QTime(9, 0), Schedule::Daily));

    ScheduleListDlg dialog;
    TreeSchedulesFrame frame;
    frame.initPanel();
    // Both views are built, but only the one under test gets schedules; the rest of the test works
    // on its tree.
    TreeSchedule *tree = inDialog ? dialog.tree() : frame.tree();
    if (inDialog)
        dialog.setSchedules(all());
    else
        frame.setSchedules(all());
    QCOMPARE(tree->topLevelItemCount(), 2);

    // 08:05: the one-time schedule fires and leaves the list and its file.
    clock.advanceSecs(7 * 60);
    QVERIFY(m_list->checkSchedules());
    QCOMPARE(savedNames(), QStringList{"Beta FM"});

    if (inDialog) {
        // The dialog still has a copy of Alpha FM in its tree. OK hands its copies back, and the
        // one whose record is gone must not be added as a new schedule.
        dialogButton(dialog, QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    } else {
        // Any change on the page hands its copies back.
        frame.slot_scheduleChanged(nullptr);
    }
    // List and file are checked separately, as the fired schedule could return in either.
    QCOMPARE(storedNames(*m_list), QStringList{"Beta FM"});
    QCOMPARE(savedNames(), QStringList{"Beta FM"});
}

void TestScheduleViews::dialogEditsWaitForOk()
{
    Schedule s = schedule(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30), Schedule::Daily);
    s.setFilePrefix(QStringLiteral("Morning"));
    store(s);
    // Cancel comes first, while the record still says "Morning". After an OK it would say
    // "Evening", and a Cancel that wrongly saved could no longer be told apart.
    for (const bool ok : {false, true}) {
        ScheduleListDlg dialog;
        dialog.setSchedules(all());
        // An edit changes the dialog's copy.
        Schedule *copy = TreeSchedule::scheduleOf(dialog.tree()->topLevelItem(0));
        // Changes the copy directly, as the editor would, so no modal window is needed here.
        copy->setFilePrefix(QStringLiteral("Evening"));
        dialog.tree()->refresh();
        dialogButton(dialog, ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        QCOMPARE(all().first()->filePrefix(), ok ? QStringLiteral("Evening") : QStringLiteral("Morning"));
        ScheduleList reread;
        reread.setFileName(m_list->fileName());
        reread.load();
        // OK must update the existing record; a second entry would mean that the copy had been
        // added beside it.
        QCOMPARE(reread.count(), 1);
        QList<Schedule *> saved;
        reread.schedules(saved);
        QCOMPARE(saved.first()->filePrefix(), ok ? QStringLiteral("Evening") : QStringLiteral("Morning"));
    }
}

void TestScheduleViews::dialogDeletionOutlivesCancel()
{
    store(schedule(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30), Schedule::Daily));
    store(schedule(QStringLiteral("ST2"), QStringLiteral("Beta FM"), QTime(8, 0), Schedule::Daily));
    ScheduleListDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Scheduled Recordings"));
    dialog.setSchedules(all());
    auto *deleteButton = dialog.findChild<QPushButton *>(QStringLiteral("btDelete"));
    QVERIFY(deleteButton);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    boxes.answer(QT_EXT::MsgYes);
    selectRow(*dialog.tree(), QStringLiteral("Alpha FM"));
    deleteButton->click();
    // The deletion is in the file before either button of the dialog is pressed, unlike an edit,
    // which waits for OK.
    QCOMPARE(savedNames(), QStringList{"Beta FM"});
    dialogButton(dialog, QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Cancel drops the dialog's copies but doesn't bring the record back.
    QCOMPARE(storedNames(*m_list), QStringList{"Beta FM"});
    QCOMPARE(savedNames(), QStringList{"Beta FM"});
}

void TestScheduleViews::noAnswerYesRemovesNothing()
{
    store(schedule(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30), Schedule::Daily));
    TreeSchedule tree;
    tree.setSchedules(all(), false);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    boxes.answer(QT_EXT::MsgNo);
    selectRow(tree, QStringLiteral("Alpha FM"));
    tree.removeCurrent();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(rowNames(tree), QStringList{"Alpha FM"});
    QCOMPARE(m_list->count(), 1);
    // A refused removal must leave nothing for undo, or undo would add Alpha FM a second time.
    QVERIFY(!tree.hasRemoved());
    // Without a current row there is nothing to ask about.
    tree.setCurrentItem(nullptr);
    tree.removeCurrent();
    // Has to return without opening the editor: nothing in this test would close it.
    tree.editCurrent();
    QCOMPARE(boxes.count(), 1);
    // Neither the refused removal nor the calls without a row may tell the window of a change.
    QCOMPARE(m_window->count(QStringLiteral("addOrRemoveSchedules")), 0);
}

void TestScheduleViews::enterOnARowEditsWithoutClosingTheDialog()
{
    store(schedule(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30), Schedule::Daily));
    ScheduleListDlg dialog;
    dialog.setSchedules(all());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    dialog.tree()->setFocus();
    dialog.tree()->setCurrentItem(dialog.tree()->topLevelItem(0));

    // The editor comes up on the row; it is cancelled.
    QString editorTitle;
    // A timer is needed because the key press below doesn't return while the editor is open. Its
    // timeouts still arrive in the editor's own event loop, where it can be closed.
    auto *poll = new QTimer(&dialog);
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, poll, [&editorTitle, poll] {
        // The cast gives null until a schedule editor is the active modal widget, so the timer
        // simply tries again 10 ms later.
        if (auto *editor = qobject_cast<ScheduleDlg *>(QApplication::activeModalWidget())) {
            // Stopped first, so that no further timeout acts on an editor that is already closing.
            poll->stop();
            editorTitle = editor->windowTitle();
            editor->reject();
        }
    });
    poll->start();
    // Return normally presses a dialog's default button. The tree has to use it for the current
    // row instead, or the list dialog would close.
    QTest::keyClick(dialog.tree(), Qt::Key_Return);
    // Shows that the editor really opened and on the right row; without it the title would still
    // be empty.
    QCOMPARE(editorTitle, QStringLiteral("Alpha FM"));
    QVERIFY(dialog.isVisible());
    // A dialog that was rejected also has the result 0, so it is the visibility check before this
    // that shows it is still open.
    QCOMPARE(dialog.result(), 0);
}

// Supplies main() with the QApplication that the views need; the moc output follows because the
// test class is declared in this source file.
QTEST_MAIN(TestScheduleViews)
#include "tst_scheduleviews.moc"
