// The stored schedules in the real window (offscreen, a fresh home): the
// "Schedules" category of the station browser shows them; Delete twice and
// Ctrl+Z twice on its tree remove two and give them back oldest first while
// the page stays; a double click edits a row and saves at once; a
// station list's schedule icon opens that station's schedules; F5 fills the
// page again; "Edit scheduled recordings" opens the list of all of them,
// whose Edit changes one through the schedule editor and OK stores it; a
// station with two schedules keeps its scheduled icon, the icon's summary
// and its list tooltip until the last of them is removed. An edit in that
// list, then Cancel, leaves the stored schedule with a task of its own
// times, which its removal deletes without a complaint; a schedule whose
// start cannot be read is named in a warning as the window starts. New on
// the page and in the list makes a schedule for a favourite with the
// editor's defaults (one hour of recording), shown with its unit; Edit and
// Delete wait for a row.
#include "browser/browsercategory.h"
#include "desktop/fileschedulerbackend.h"
#include "treerows.h"
#include "categories/treetabsframe.h"
#include "htmlviews/treestationview.h"
#include "messageboxes.h"
#include "core/programobjects.h"
#include "presets/favoritestations.h"
#include "panels/stationsmodel.h"
#include "streams/schedule.h"
#include "streams/schedulelist.h"
#include "schedules/schedulelistdlg.h"
#include "schedules/scheduledlg.h"
#include "schedules/treeschedule.h"
#include "schedules/treeschedulesframe.h"
#include "settingsfixture.h"
#include "stationlistfixture.h"
#include "fakestationservice.h"
#include "featuredpage.h"
#include "taskscheduler.h"
#include "windowplaytesthelpers.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QWebElement>
#include <QtTest>

#include <functional>
#include <memory>

using namespace WindowPlayTest;

using TestSupport::rowNames;

namespace {

// Returns a plain value that is not yet in any list and has no system task; store() or giveTask()
// add those. The date is fixed, so the text it takes in the schedule file is known beforehand,
// which unreadableStartIsSaidAtStart relies on.
Schedule dailyAt(const QString &stationId, const QString &name, const QTime &at)
{
    Schedule s;
    s.setStation(stationFor(stationId, name, QStringLiteral("http://127.0.0.1:9/") + stationId));
    s.setStartDate(QDate(2026, 12, 24));
    s.setStartTime(at);
    s.setFrequency(Schedule::Daily);
    // Seconds: 3600 is the one hour that the editor's hour box reads as 1 and the tree shows as "1
    // h".
    s.setDuration(3600);
    return s;
}

// A system task for a daily schedule, as the schedule editor makes one.
bool giveTask(Schedule &schedule)
{
    QT_EXT::Schedule task;
    task.setStart(QDateTime(schedule.startDate(), schedule.startTime()));
    // A schedule counts seconds and a task counts minutes, so 3600 becomes 60.
    // cancelAfterAnEditKeepsTheStoredTask reads that 60 back as MinutesDuration.
    task.setDuration(quint32(schedule.duration() / 60));
    task.setDaily();
    task.setApplicationName(QCoreApplication::applicationFilePath());
    task.setParameters(QStringLiteral("/scheduled"));
    QT_EXT::TaskScheduler scheduler;
    // The task lands in the folder that tasks() lists, because initTestCase has put its own
    // backend behind the scheduler. On failure the schedule is left as it was, without a task
    // name.
    if (!scheduler.createTask(task))
        return false;
    // The name is read after createTask, as none is given above. It is the link between the two:
    // the tests compare a schedule's externalName with the name of the task found in the folder.
    schedule.setExternalName(task.taskName());
    schedule.setAutoStart(true);
    return true;
}

// Gives the names in the list's own order, which the tests compare exactly. The names are copied
// out as strings, so the result stays good after the list is gone, as in savedNames() where the
// list is a local.
QStringList storedNames(const ScheduleList &list)
{
    QList<Schedule *> all;
    list.schedules(all);
    QStringList names;
    for (const Schedule *s : qAsConst(all))
        names << s->station().stationName();
    return names;
}

// What the schedule list's file holds.
QStringList savedNames()
{
    // A second list reads the same file from scratch. The result therefore tells what was written
    // to disk, and a change that was made in memory but not saved would show up as a difference.
    ScheduleList reread;
    reread.setFileName(Vantrelo::scheduleList()->fileName());
    reread.load();
    return storedNames(reread);
}

// Matches the shown title exactly and returns the first such row. The result is null when the
// title is missing and also when the window has no tabs frame yet, since the loop condition tests
// the list pointer as well.
QListWidgetItem *categoryRow(Vantrelo &window, const QString &title)
{
    QListWidget *list = window.treeTabsFrame() ? window.treeTabsFrame()->listTabs() : nullptr;
    for (int row = 0; list && row < list->count(); ++row) {
        if (list->item(row)->text() == title)
            return list->item(row);
    }
    return nullptr;
}

// True means that the row was found and the click was sent, not that the page changed.
// openSchedulesPage() checks the page itself afterwards.
bool clickCategory(Vantrelo &window, const QString &title)
{
    QListWidgetItem *item = categoryRow(window, title);
    if (!item)
        return false;
    QListWidget *list = item->listWidget();
    // visualItemRect gives viewport coordinates, so a row scrolled out of sight would be clicked
    // at a point outside the viewport. Scrolling comes first for that reason.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    return true;
}

// Clicks the first row whose column 0 equals the name, so it suits trees where names differ. A
// failed check returns from this helper alone: the test is marked as failed, but its next line
// still runs.
void clickRow(QTreeWidget *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly, 0);
    QVERIFY(!found.isEmpty());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(found.first()).center());
    QCOMPARE(tree->currentItem(), found.first());
}

// Runs `step` on the next modal dialog of type T once it shows.
template <typename T>
void whenModal(std::function<void(T *)> step)
{
    // A modal dialog holds up the code that opened it, so the wait must be set up before the click
    // or key that opens the dialog. The timer then fires within the dialog's own event loop.
    // Whatever the step captures by reference has to be alive at that time.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        // The cast lets several waits run side by side: with one for QInputDialog and one for
        // ScheduleDlg, each passes over the other's dialog and goes on polling until its own type
        // is the active one.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before the step runs, because the step may open further dialogs. Their event
            // loops would let this timer fire again and run the step a second time.
            timer->stop();
            timer->deleteLater();
            step(dialog);
        }
    });
    timer->start();
}

// Null when the dialog has no button box or the box lacks that button. The tests click the result
// without a check, so they may ask just for buttons the dialog really has.
QPushButton *standardButton(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    return box ? box->button(which) : nullptr;
}

} // namespace

// The settings are made anew for each test, while the program's schedule list and the task folder
// outlast a single test. Most tests store their schedules first and then build the window, so that
// its pages start out filled. Counts and row numbers in the tests rest on the list being empty
// when a test begins.
class TestVantreloSchedules : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can build a new fixture for each test and cleanup() can drop
    // it.
    std::unique_ptr<SettingsFixture> m_settings;
    // Lives as long as the test object, hence longer than the backend factory that writes into it.
    // The folder is deleted with this member.
    QTemporaryDir m_tasks;

    // The system's tasks, as the scheduler the tests use holds them.
    QList<PlatformDesktop::ScheduledTask> tasks() const
    {
        QString error;
        return PlatformDesktop::FileSchedulerBackend(m_tasks.path()).listTasks(&error);
    }

    // The schedule is in the file when this returns: unreadableStartIsSaidAtStart opens the file
    // right after storing. The list hands out an id for it, which a test that needs the id gets by
    // calling addSchedule itself.
    static void store(const Schedule &s) { Vantrelo::scheduleList()->addSchedule(s, true); }

    // Has to run before a category is clicked, since categoryRow() finds no rows while the tabs
    // frame is missing. Waiting for exposure matters too: the tests click at real row positions,
    // which need a window that is laid out and shown.
    void startWindow(ProgramWindow &window)
    {
        window.resize(1100, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The deferred start-up makes the category list's pages.
        window.slot_selectFavs();
        QVERIFY(window.treeTabsFrame());
    }

    // Goes through the category list as a user would, then checks the category id and the panel's
    // type before handing out the tree. Null stands for a missing row, another page or another
    // panel. The tree is part of the window and must not be used after it.
    TreeSchedule *openSchedulesPage(ProgramWindow &window)
    {
        if (!clickCategory(window, QStringLiteral("Schedules")))
            return nullptr;
        if (window.treeTabsFrame()->currentCategoryId() != BrowserCategory::Schedules)
            return nullptr;
        auto *page = qobject_cast<TreeSchedulesFrame *>(window.treeTabsFrame()->currentPanel());
        return page ? page->tree() : nullptr;
    }

private slots:
    void initTestCase()
    {
        prepareWindowPlaying();
        QVERIFY(m_tasks.isValid());
        const QString folder = m_tasks.path();
        // The lambda keeps its own copy of the path and makes a new backend at each call. Those
        // backends share nothing but the folder, which is why the separate one in tasks() sees
        // what the program created. It has to be in place before the first task is made.
        PlatformDesktop::SchedulerBackend::setFactory(
            [folder] { return std::make_unique<PlatformDesktop::FileSchedulerBackend>(folder); });
    }

    // Takes the factory away while the folder still exists; the folder goes later, with the test
    // object.
    void cleanupTestCase() { PlatformDesktop::SchedulerBackend::setFactory(nullptr); }

    void init()
    {
        // The fixture comes first because the two steps below it work on its settings.
        m_settings = std::make_unique<SettingsFixture>();
        installDatabaseTemplates(*m_settings);
        m_settings->settings().SetDownloadCoverArt(false);
        QVERIFY(Vantrelo::scheduleList());
        // Guards the starting point of the tests: a schedule left behind would shift the row
        // numbers and break the exact lists of names.
        QCOMPARE(Vantrelo::scheduleList()->count(), 0);
    }

    void cleanup()
    {
        // The list lives as long as the program: the next test starts empty.
        if (ScheduleList *list = Vantrelo::scheduleList()) {
            QList<Schedule *> all;
            list->schedules(all);
            // The pointers come from the very list that is about to shrink. Copying the schedules
            // first means that nothing handed to removeSchedules refers to an entry being removed.
            QList<Schedule> copies;
            for (const Schedule *s : qAsConst(all))
                copies << *s;
            list->removeSchedules(copies);
        }
        m_settings.reset();
    }

    void schedulesPageRemovesAndUndoesOnItsKeys()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        store(dailyAt(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30)));
        store(dailyAt(QStringLiteral("ST2"), QStringLiteral("Beta FM"), QTime(8, 0)));
        store(dailyAt(QStringLiteral("ST3"), QStringLiteral("Gamma FM"), QTime(9, 0)));
        ProgramWindow window;
        startWindow(window);
        // Another page first, so going back would have somewhere to go.
        QVERIFY(clickCategory(window, QStringLiteral("Recently Played")));
        TreeSchedule *tree = openSchedulesPage(window);
        QVERIFY(tree);
        QTRY_VERIFY(tree->isVisible());
        QCOMPARE(rowNames(tree), (QStringList{"Alpha FM", "Beta FM", "Gamma FM"}));
        // Column 2 holds the start time and column 4 the frequency. Other tests read the duration
        // from column 3 and the recording state from column 5.
        QCOMPARE(tree->topLevelItem(1)->text(2), QStringLiteral("8:00 AM"));
        QCOMPARE(tree->topLevelItem(1)->text(4), QStringLiteral("Daily"));

        // One answer for each Delete, queued ahead because the question is answered within the key
        // press. The count of 2 at the end shows that neither undo asked anything.
        boxes.answer(QT_EXT::MsgYes);
        boxes.answer(QT_EXT::MsgYes);
        clickRow(tree, QStringLiteral("Alpha FM"));
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(boxes.last().text, QStringLiteral("This will remove the current schedule. Are you sure?"));
        QCOMPARE(rowNames(tree), (QStringList{"Beta FM", "Gamma FM"}));
        clickRow(tree, QStringLiteral("Gamma FM"));
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(rowNames(tree), QStringList{"Beta FM"});
        // No save was asked for, so the file must have followed each removal by itself.
        QCOMPARE(savedNames(), QStringList{"Beta FM"});

        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        // The shown category is checked after each Ctrl+Z, because the window could also take the
        // key as a step back to Recently Played. The tree's undo has to win over that.
        QCOMPARE(window.treeTabsFrame()->currentCategoryId(), int(BrowserCategory::Schedules));
        // Alpha was removed before Gamma and comes back before it. A returned schedule goes to the
        // end: Beta alone, then Beta and Alpha, then Beta, Alpha and Gamma. Undoing the latest
        // removal first would give Beta and Gamma here.
        QCOMPARE(rowNames(tree), (QStringList{"Beta FM", "Alpha FM"}));
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window.treeTabsFrame()->currentCategoryId(), int(BrowserCategory::Schedules));
        QCOMPARE(rowNames(tree), (QStringList{"Beta FM", "Alpha FM", "Gamma FM"}));
        QCOMPARE(savedNames(), (QStringList{"Beta FM", "Alpha FM", "Gamma FM"}));
        QCOMPARE(boxes.count(), 2);
    }

    void newOnTheSchedulesPageMakesARecordingSchedule()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        const Preset favourite
            = stationFor(QStringLiteral("SN1"), QStringLiteral("Delta FM"), QStringLiteral("http://127.0.0.1:9/SN1"));
        g_favoriteStations.add(favourite);
        // The favourites are global and outlast the test, so the guard takes the station out even
        // when a failed check returns early. It is declared before the window and thus runs after
        // the window is destroyed.
        const auto unfavourite = qScopeGuard([&] { g_favoriteStations.remove(favourite); });
        ProgramWindow window;
        startWindow(window);
        TreeSchedule *tree = openSchedulesPage(window);
        QVERIFY(tree);
        QTRY_VERIFY(tree->isVisible());
        auto *page = qobject_cast<TreeSchedulesFrame *>(window.treeTabsFrame()->currentPanel());
        auto *newButton = page->findChild<QPushButton *>(QStringLiteral("btNew"));
        auto *editButton = page->findChild<QPushButton *>(QStringLiteral("btEdit"));
        auto *deleteButton = page->findChild<QPushButton *>(QStringLiteral("btDelete"));
        QVERIFY(newButton && editButton && deleteButton);
        QVERIFY(newButton->isVisible() && newButton->isEnabled());
        // The ampersand only marks the shortcut letter in a button's text, so it is dropped before
        // comparing.
        QCOMPARE(newButton->text().remove(QLatin1Char('&')), QStringLiteral("New..."));
        // Nothing to edit or delete yet.
        QVERIFY(!editButton->isEnabled());
        QVERIFY(!deleteButton->isEnabled());

        // New: the favourite is offered; the editor's defaults, OK.
        QStringList offered;
        // Starts at -1 so that an editor which never opened cannot pass for one that showed 1
        // hour.
        int editorHours = -1;
        // Both waits are set before the click on New, as that click opens the two dialogs in turn:
        // the choice of station, then the editor. The type of each dialog decides which step runs.
        whenModal<QInputDialog>([&](QInputDialog *choice) {
            offered = choice->comboBoxItems();
            choice->setTextValue(QStringLiteral("Delta FM"));
            choice->accept();
        });
        whenModal<ScheduleDlg>([&](ScheduleDlg *editor) {
            editorHours = editor->findChild<QSpinBox *>(QStringLiteral("sbHours"))->value();
            standardButton(editor, QDialogButtonBox::Ok)->click();
        });
        QTest::mouseClick(newButton, Qt::LeftButton);
        QTRY_COMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(offered, QStringList{"Delta FM"});
        QCOMPARE(editorHours, 1);
        // Stored and saved at once: an hour of recording, shown as such.
        QList<Schedule *> all;
        Vantrelo::scheduleList()->schedules(all);
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first()->station().stationName(), QStringLiteral("Delta FM"));
        // The editor's 1 hour is stored as 3600 seconds, and the tree turns it back into "1 h"
        // below.
        QCOMPARE(all.first()->duration(), 3600);
        QVERIFY(all.first()->startRecording());
        QCOMPARE(savedNames(), QStringList{"Delta FM"});
        QCOMPARE(rowNames(tree), QStringList{"Delta FM"});
        QCOMPARE(tree->topLevelItem(0)->text(3), QStringLiteral("1 h"));
        QCOMPARE(tree->topLevelItem(0)->text(5), QStringLiteral("On"));
        // The new row is the current one: it can be edited or deleted.
        QVERIFY(tree->currentItem());
        QVERIFY(editButton->isEnabled());
        QVERIFY(deleteButton->isEnabled());
        QCOMPARE(boxes.count(), 0);
    }

    void listDialogMakesNewSchedulesAndWaitsForARow()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        store(dailyAt(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30)));
        const Preset favourite
            = stationFor(QStringLiteral("SN1"), QStringLiteral("Delta FM"), QStringLiteral("http://127.0.0.1:9/SN1"));
        g_favoriteStations.add(favourite);
        const auto unfavourite = qScopeGuard([&] { g_favoriteStations.remove(favourite); });
        ProgramWindow window;
        startWindow(window);

        bool editOffWithoutRow = false;
        bool deleteOffWithoutRow = false;
        QStringList listed;
        QString shownDuration;
        whenModal<ScheduleListDlg>([&](ScheduleListDlg *dialog) {
            auto *edit = dialog->findChild<QPushButton *>(QStringLiteral("btEdit"));
            auto *remove = dialog->findChild<QPushButton *>(QStringLiteral("btDelete"));
            // Both states are read as the dialog comes up, before anything selects a row. They are
            // checked after the dialog has closed, since a failed check in here would leave it
            // open.
            editOffWithoutRow = !edit->isEnabled();
            deleteOffWithoutRow = !remove->isEnabled();
            whenModal<QInputDialog>([](QInputDialog *choice) {
                choice->setTextValue(QStringLiteral("Delta FM"));
                choice->accept();
            });
            whenModal<ScheduleDlg>([](ScheduleDlg *editor) {
                // 0 hours and 2 minutes make 120 seconds. The expected "2 min" shows that an hour
                // part of zero is left out of the text.
                editor->findChild<QSpinBox *>(QStringLiteral("sbHours"))->setValue(0);
                editor->findChild<QSpinBox *>(QStringLiteral("sbMinutes"))->setValue(2);
                standardButton(editor, QDialogButtonBox::Ok)->click();
            });
            // Runs on a later turn of the list dialog's event loop, after this step has returned.
            // The dialog is the context object, so the call is dropped if the dialog goes first.
            // The click on New comes back once both inner dialogs have closed, so the rows read
            // next include the new one.
            QTimer::singleShot(0, dialog, [dialog, &listed, &shownDuration] {
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btNew")), Qt::LeftButton);
                listed = rowNames(dialog->tree());
                // Without a second row topLevelItem(1) would be null. The text then stays empty
                // and the comparison after the dialog fails instead of crashing.
                if (dialog->tree()->topLevelItemCount() == 2)
                    shownDuration = dialog->tree()->topLevelItem(1)->text(3);
                // Cancel: the new schedule stays, as a deletion would.
                standardButton(dialog, QDialogButtonBox::Cancel)->click();
            });
        });
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Recordings"), QStringLiteral("Edit scheduled recordings...")}));
        QTRY_COMPARE(listed, (QStringList{"Alpha FM", "Delta FM"}));
        QVERIFY(editOffWithoutRow);
        QVERIFY(deleteOffWithoutRow);
        // Two minutes read as minutes.
        QCOMPARE(shownDuration, QStringLiteral("2 min"));
        QCOMPARE(savedNames(), (QStringList{"Alpha FM", "Delta FM"}));
        QCOMPARE(boxes.count(), 0);
    }

    void doubleClickOnThePageEditsAndSavesAtOnce()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        store(dailyAt(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30)));
        store(dailyAt(QStringLiteral("ST2"), QStringLiteral("Beta FM"), QTime(8, 0)));
        ProgramWindow window;
        startWindow(window);
        TreeSchedule *tree = openSchedulesPage(window);
        QVERIFY(tree);
        QTRY_VERIFY(tree->isVisible());

        bool edited = false;
        whenModal<ScheduleDlg>([&](ScheduleDlg *editor) {
            auto *hours = editor->findChild<QSpinBox *>(QStringLiteral("sbHours"));
            // Set only when the editor opened with the stored hour, so waiting for it below checks
            // the editor's starting value as well as its appearance.
            edited = hours && hours->value() == 1;
            if (hours)
                hours->setValue(3);
            standardButton(editor, QDialogButtonBox::Ok)->click();
        });
        const QList<QTreeWidgetItem *> beta = tree->findItems(QStringLiteral("Beta FM"), Qt::MatchExactly, 0);
        QVERIFY(!beta.isEmpty());
        const QPoint onRow = tree->visualItemRect(beta.first()).center();
        // The single click makes Beta the current row, and the double click at the same point then
        // opens the editor on it.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
        QTRY_VERIFY(edited);

        QList<Schedule *> all;
        Vantrelo::scheduleList()->schedules(all);
        // Beta was stored second, so it is entry 1: 3 hours give 10800 seconds. Alpha at entry 0
        // must still have its 3600, which shows that the edit reached the right schedule.
        QCOMPARE(all.at(1)->duration(), 3 * 3600);
        QCOMPARE(all.at(0)->duration(), 3600);
        ScheduleList reread;
        reread.setFileName(Vantrelo::scheduleList()->fileName());
        reread.load();
        QList<Schedule *> saved;
        reread.schedules(saved);
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(1)->duration(), 3 * 3600);
        QCOMPARE(rowNames(tree), (QStringList{"Alpha FM", "Beta FM"}));
        QCOMPARE(tree->topLevelItem(1)->text(3), QStringLiteral("3 h"));
        QCOMPARE(boxes.count(), 0);
    }

    void editScheduledRecordingsStoresOnOk()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        store(dailyAt(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30)));
        store(dailyAt(QStringLiteral("ST2"), QStringLiteral("Beta FM"), QTime(8, 0)));
        ProgramWindow window;
        startWindow(window);
        TreeSchedule *page = openSchedulesPage(window);
        QVERIFY(page);

        bool listShown = false;
        bool editorShown = false;
        QStringList listRows;
        QString shownDuration;
        // Three outcomes stay apart: 0 if the step never got this far, -1 if the schedule was not
        // found, and 3600 when the stored one is still untouched.
        int storedBeforeOk = 0;
        whenModal<ScheduleListDlg>([&](ScheduleListDlg *dialog) {
            listShown = true;
            listRows = rowNames(dialog->tree());
            dialog->tree()->setCurrentItem(dialog->tree()->topLevelItem(1));
            whenModal<ScheduleDlg>([&](ScheduleDlg *editor) {
                editorShown = true;
                auto *hours = editor->findChild<QSpinBox *>(QStringLiteral("sbHours"));
                if (hours)
                    hours->setValue(2);
                standardButton(editor, QDialogButtonBox::Ok)->click();
            });
            // click() comes back after the editor has closed, so the lines below already see the
            // edited row.
            dialog->findChild<QPushButton *>(QStringLiteral("btEdit"))->click();
            // The edit shows in the dialog, and only there, until OK.
            shownDuration = dialog->tree()->topLevelItem(1)->text(3);
            // The id ties the dialog's row to the entry in the program's list. The row reads "2 h"
            // while that entry still has 3600 seconds, so the two are separate objects until OK.
            const Schedule *stored = Vantrelo::scheduleList()->findSchedule(
                TreeSchedule::scheduleOf(dialog->tree()->topLevelItem(1))->id());
            storedBeforeOk = stored ? stored->duration() : -1;
            standardButton(dialog, QDialogButtonBox::Ok)->click();
        });
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Recordings"), QStringLiteral("Edit scheduled recordings...")}));
        QTRY_VERIFY(listShown);
        QVERIFY(editorShown);
        QCOMPARE(listRows, (QStringList{"Alpha FM", "Beta FM"}));
        QCOMPARE(shownDuration, QStringLiteral("2 h"));
        QCOMPARE(storedBeforeOk, 3600);

        QList<Schedule *> all;
        Vantrelo::scheduleList()->schedules(all);
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0)->duration(), 3600);
        QCOMPARE(all.at(1)->duration(), 7200);
        // Saved, and the Schedules page shows it.
        ScheduleList reread;
        reread.setFileName(Vantrelo::scheduleList()->fileName());
        reread.load();
        QList<Schedule *> saved;
        reread.schedules(saved);
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.at(1)->duration(), 7200);
        // The page was opened before the dialog and gets no F5 here, so OK itself must have
        // brought its row up to date.
        QCOMPARE(page->topLevelItem(1)->text(3), QStringLiteral("2 h"));
        QCOMPARE(boxes.count(), 0);
    }

    void cancelAfterAnEditKeepsTheStoredTask()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        // A daily schedule whose system task starts the program at 7:30
        // for an hour.
        Schedule morning = dailyAt(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30));
        QVERIFY(giveTask(morning));
        // The id is kept because the schedule is looked up again after the dialog and once more in
        // the reread file.
        const quint32 id = Vantrelo::scheduleList()->addSchedule(morning, true);
        QCOMPARE(tasks().size(), 1);
        ProgramWindow window;
        startWindow(window);

        // "Edit scheduled recordings...", Edit: two hours from 9:00, OK;
        // then Cancel on the list.
        bool listShown = false;
        int tasksWhileOpen = -1;
        whenModal<ScheduleListDlg>([&](ScheduleListDlg *dialog) {
            listShown = true;
            dialog->tree()->setCurrentItem(dialog->tree()->topLevelItem(0));
            whenModal<ScheduleDlg>([&](ScheduleDlg *editor) {
                editor->findChild<QSpinBox *>(QStringLiteral("sbHours"))->setValue(2);
                editor->findChild<QTimeEdit *>(QStringLiteral("timeEdit"))->setTime(QTime(9, 0));
                standardButton(editor, QDialogButtonBox::Ok)->click();
            });
            dialog->findChild<QPushButton *>(QStringLiteral("btEdit"))->click();
            // Counted after the editor's OK and before the list's Cancel. One task means that the
            // edit neither added a second one beside the old nor left the schedule without any.
            tasksWhileOpen = tasks().size();
            standardButton(dialog, QDialogButtonBox::Cancel)->click();
        });
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Recordings"), QStringLiteral("Edit scheduled recordings...")}));
        QTRY_VERIFY(listShown);
        QCOMPARE(tasksWhileOpen, 1);

        // One task, the one the stored schedule names, for its stored times.
        const Schedule *stored = Vantrelo::scheduleList()->findSchedule(id);
        QVERIFY(stored);
        QCOMPARE(stored->duration(), 3600);
        QCOMPARE(stored->startTime(), QTime(7, 30));
        QVERIFY(stored->autoStart());
        const QList<PlatformDesktop::ScheduledTask> left = tasks();
        QCOMPARE(left.size(), 1);
        // A task with the right times is not enough: the stored schedule must also name it, or its
        // later removal could not find it. Cancel therefore has to leave both sides agreeing.
        QCOMPARE(left.first().name, stored->externalName());
        // 7:30 for 60 minutes are the stored times. The cancelled edit would have given 9:00 and
        // 120.
        QCOMPARE(int(left.first().trigger.wStartHour), 7);
        QCOMPARE(int(left.first().trigger.wStartMinute), 30);
        QCOMPARE(int(left.first().trigger.MinutesDuration), 60);
        QCOMPARE(left.first().arguments, QStringList{"/scheduled"});
        ScheduleList reread;
        reread.setFileName(Vantrelo::scheduleList()->fileName());
        reread.load();
        QVERIFY(reread.findSchedule(id));
        // The file must carry the same task name as the list in memory, or the link would be lost
        // the next time the file is loaded.
        QCOMPARE(reread.findSchedule(id)->externalName(), stored->externalName());

        // Removed later on the Schedules page: its task goes, nothing fails.
        TreeSchedule *tree = openSchedulesPage(window);
        QVERIFY(tree);
        QTRY_VERIFY(tree->isVisible());
        boxes.answer(QT_EXT::MsgYes);
        clickRow(tree, QStringLiteral("Alpha FM"));
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(tree->topLevelItemCount(), 0);
        QVERIFY(tasks().isEmpty());
        // The removal question is the single box, so deleting the task raised no error message.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("This will remove the current schedule. Are you sure?"));
    }

    void editThenDeleteInTheListDeletesTheNewTask()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        Schedule morning = dailyAt(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30));
        QVERIFY(giveTask(morning));
        Vantrelo::scheduleList()->addSchedule(morning, true);
        ProgramWindow window;
        startWindow(window);

        bool listShown = false;
        whenModal<ScheduleListDlg>([&](ScheduleListDlg *dialog) {
            listShown = true;
            dialog->tree()->setCurrentItem(dialog->tree()->topLevelItem(0));
            whenModal<ScheduleDlg>([&](ScheduleDlg *editor) {
                editor->findChild<QSpinBox *>(QStringLiteral("sbHours"))->setValue(2);
                standardButton(editor, QDialogButtonBox::Ok)->click();
            });
            dialog->findChild<QPushButton *>(QStringLiteral("btEdit"))->click();
            boxes.answer(QT_EXT::MsgYes);
            // Delete acts on the current row, so the row is chosen again here instead of counting
            // on the edit to leave it current.
            dialog->tree()->setCurrentItem(dialog->tree()->topLevelItem(0));
            dialog->findChild<QPushButton *>(QStringLiteral("btDelete"))->click();
            standardButton(dialog, QDialogButtonBox::Cancel)->click();
        });
        QVERIFY(pickFromMenuBar(window, {QStringLiteral("Recordings"), QStringLiteral("Edit scheduled recordings...")}));
        QTRY_VERIFY(listShown);
        // Cancel does not bring the deleted schedule back. The empty folder below covers both the
        // task from giveTask() and whatever the edit made of it.
        QCOMPARE(Vantrelo::scheduleList()->count(), 0);
        QVERIFY(tasks().isEmpty());
        QCOMPARE(boxes.count(), 1);
    }

    void unreadableStartIsSaidAtStart()
    {
        store(dailyAt(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30)));
        Schedule later = dailyAt(QStringLiteral("ST2"), QStringLiteral("Beta FM"), QTime(8, 0));
        // A day later than Alpha's, so that the text replaced below occurs for Beta alone: the
        // file has 24-12-2026 for one and 25-12-2026 for the other.
        later.setStartDate(QDate(2026, 12, 25));
        store(later);
        // The file as another program left it: one date it cannot read.
        const QString path = Vantrelo::scheduleList()->fileName();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        QVERIFY(text.contains("25-12-2026"));
        text.replace("25-12-2026", "Christmas");
        // Truncate matters because the new text is shorter: "Christmas" has 9 characters where the
        // date had 10, and a leftover byte would otherwise stay at the end of the file.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        // Loading succeeds in spite of the bad date, and it replaces what the list held: the count
        // at the end is 2, not 4.
        QVERIFY(Vantrelo::scheduleList()->load());

        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        startWindow(window);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Warning);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("Beta FM")), qPrintable(boxes.last().text));
        QVERIFY(!boxes.last().text.contains(QStringLiteral("Alpha FM")));
        // The schedule stays, to be given a date.
        QCOMPARE(Vantrelo::scheduleList()->count(), 2);
    }

    void stationScheduleIconOpensThatStationsSchedules()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        Schedule morning = dailyAt(QStringLiteral("LOOP"), QStringLiteral("Loopback FM"), QTime(7, 30));
        Schedule other = dailyAt(QStringLiteral("ST2"), QStringLiteral("Beta FM"), QTime(8, 0));
        Schedule evening = dailyAt(QStringLiteral("LOOP"), QStringLiteral("Loopback FM"), QTime(19, 0));
        store(morning);
        store(other);
        store(evening);
        TestSupport::FakeStationService service;
        QVERIFY(service.listen());
        // Set before the window is built, so that its station list asks the local service.
        m_settings->settings().SetStationServiceUrl(service.baseUrl());
        FeaturedPage::answer(service, {QSharedPointer<Preset>::create(stationFor(
                                          QStringLiteral("LOOP"), QStringLiteral("Loopback FM"),
                                          QStringLiteral("http://127.0.0.1:9/LOOP")))});
        ProgramWindow window;
        startWindow(window);
        TreeStationView *view = FeaturedPage::open(window, 1);
        QVERIFY(view);
        const QWebElement icon = view->documentElement()
                                     .findFirst(TestSupport::StationListFixture::sel("idScheduledImage", QStringLiteral("LOOP")))
                                     .findFirst(QStringLiteral("img"));
        QVERIFY(!icon.isNull());

        QStringList shownRows;
        QStringList shownTimes;
        QString title;
        whenModal<ScheduleListDlg>([&](ScheduleListDlg *dialog) {
            title = dialog->windowTitle();
            shownRows = rowNames(dialog->tree());
            for (int i = 0; i < dialog->tree()->topLevelItemCount(); ++i)
                shownTimes << dialog->tree()->topLevelItem(i)->text(2);
            standardButton(dialog, QDialogButtonBox::Ok)->click();
        });
        // The pointer over the icon shows the station's schedules beside it;
        // a click opens them.
        // (The row's own buttons show while the pointer is over the row and
        // move the icon along.)
        QTest::mouseMove(view, TestSupport::StationListFixture::onScreen(view, icon));
        const QPoint onIcon = TestSupport::StationListFixture::onScreen(view, icon);
        QTest::mouseMove(view, onIcon);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onIcon);
        QTRY_VERIFY(!shownRows.isEmpty());
        QCOMPARE(title, QStringLiteral("Scheduled Recordings"));
        // Beta's schedule is missing from the dialog because it belongs to another station. The
        // two that remain keep the order in which they were stored. OK on such a partial list must
        // not drop Beta, which the last check of the full list proves.
        QCOMPARE(shownRows, (QStringList{"Loopback FM", "Loopback FM"}));
        QCOMPARE(shownTimes, (QStringList{"7:30 AM", "7:00 PM"}));
        // OK with nothing changed keeps every schedule.
        QCOMPARE(storedNames(*Vantrelo::scheduleList()), (QStringList{"Loopback FM", "Beta FM", "Loopback FM"}));

        // A station without schedules opens nothing: the dialog would run
        // before the call returns.
        {
            // The timer belongs to this block and ends with it, whereas whenModal would go on
            // waiting for a dialog that is not meant to come. Should one open after all, reject()
            // closes it, so the test fails instead of hanging.
            QObject scope;
            bool opened = false;
            auto *watch = new QTimer(&scope);
            watch->setInterval(10);
            connect(watch, &QTimer::timeout, &scope, [&opened] {
                if (auto *dialog = qobject_cast<ScheduleListDlg *>(QApplication::activeModalWidget())) {
                    opened = true;
                    dialog->reject();
                }
            });
            watch->start();
            window.showStationSchedules(stationFor(QStringLiteral("NONE"), QStringLiteral("Nobody FM"),
                                                   QStringLiteral("http://127.0.0.1:9/NONE")));
            window.editStationSchedules(stationFor(QStringLiteral("NONE"), QStringLiteral("Nobody FM"),
                                                   QStringLiteral("http://127.0.0.1:9/NONE")));
            QVERIFY(!opened);
        }
        QCOMPARE(boxes.count(), 0);
    }

    void refreshShowsSchedulesStoredMeanwhile()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        ProgramWindow window;
        startWindow(window);
        TreeSchedule *tree = openSchedulesPage(window);
        QVERIFY(tree);
        QCOMPARE(tree->topLevelItemCount(), 0);
        store(dailyAt(QStringLiteral("ST1"), QStringLiteral("Alpha FM"), QTime(7, 30)));
        // Storing alone does not touch the open page. Its rows stay as they were filled until F5
        // reads the list again.
        QCOMPARE(tree->topLevelItemCount(), 0);
        QTest::keyClick(tree, Qt::Key_F5);
        QCOMPARE(rowNames(tree), QStringList{"Alpha FM"});
        QCOMPARE(boxes.count(), 0);
    }

    void twoSchedulesKeepTheMarkUntilTheLastGoes()
    {
        QT_EXT::ScopedMessageBoxAnswers boxes;
        Schedule morning = dailyAt(QStringLiteral("LOOP"), QStringLiteral("Loopback FM"), QTime(7, 30));
        // Both schedules share station and name, so the file prefix is what tells them apart in
        // the icon's markup and in the tooltip.
        morning.setFilePrefix(QStringLiteral("Morning"));
        Schedule evening = dailyAt(QStringLiteral("LOOP"), QStringLiteral("Loopback FM"), QTime(19, 0));
        evening.setFilePrefix(QStringLiteral("Evening"));
        store(morning);
        store(evening);
        const Preset loop = stationFor(QStringLiteral("LOOP"), QStringLiteral("Loopback FM"),
                                       QStringLiteral("http://127.0.0.1:9/LOOP"));
        TestSupport::FakeStationService service;
        QVERIFY(service.listen());
        m_settings->settings().SetStationServiceUrl(service.baseUrl());
        FeaturedPage::answer(service, {QSharedPointer<Preset>::create(loop)});
        ProgramWindow window;
        startWindow(window);

        // The station in an HTML station list of the window (the Featured
        // Stations page), which every schedule change reaches.
        TreeStationView *view = FeaturedPage::open(window, 1);
        QVERIFY(view);
        // Looks the element up again at each call, since a schedule change rewrites the page's
        // markup. The result is the element's inner markup, which is empty when the station has no
        // icon.
        auto scheduledIcon = [&] {
            return view->documentElement()
                .findFirst(TestSupport::StationListFixture::sel("idScheduledImage", QStringLiteral("LOOP")))
                .toInnerXml();
        };
        // A station list's tooltip of the station's name.
        QList<Preset *> listed{const_cast<Preset *>(&loop)};
        StationsModel model;
        model.addColumn(StationsModel::ColumnName);
        // The model is given the address of the local list, which is declared before it and so
        // outlives it.
        model.setSource(&listed, QFont(), -1, false);
        auto tooltip = [&] { return model.data(model.indexOfStation(QStringLiteral("LOOP")), Qt::ToolTipRole).toString(); };

        QVERIFY(scheduledIcon().contains(QStringLiteral("cmd23")));
        QVERIFY(scheduledIcon().contains(QStringLiteral("Morning")));
        QVERIFY(scheduledIcon().contains(QStringLiteral("Evening")));
        QVERIFY(tooltip().contains(QStringLiteral("Morning")));
        QVERIFY(tooltip().contains(QStringLiteral("Evening")));

        TreeSchedule *tree = openSchedulesPage(window);
        QVERIFY(tree);
        QCOMPARE(tree->topLevelItemCount(), 2);
        boxes.answer(QT_EXT::MsgYes);
        boxes.answer(QT_EXT::MsgYes);
        // Chosen by position because clickRow() could not tell two rows named Loopback FM apart.
        // Row 0 is the morning schedule, the first one stored.
        tree->setCurrentItem(tree->topLevelItem(0));
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(tree->topLevelItemCount(), 1);
        // One schedule left: the mark, its summary and the tooltip stay.
        QVERIFY(scheduledIcon().contains(QStringLiteral("cmd23")));
        QVERIFY(!scheduledIcon().contains(QStringLiteral("Morning")));
        QVERIFY(scheduledIcon().contains(QStringLiteral("Evening")));
        QVERIFY(!tooltip().contains(QStringLiteral("Morning")));
        QVERIFY(tooltip().contains(QStringLiteral("Evening")));

        tree->setCurrentItem(tree->topLevelItem(0));
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(tree->topLevelItemCount(), 0);
        // A null and an empty QString compare equal, so this passes when nothing is left inside
        // the element.
        QCOMPARE(scheduledIcon(), QString());
        QVERIFY(!tooltip().contains(QStringLiteral("Evening")));
        QCOMPARE(boxes.count(), 2);
    }
};

// Makes the QApplication that the widgets need, then runs the private slots: initTestCase() once,
// and init() and cleanup() around each test. The include below is needed because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestVantreloSchedules)
#include "tst_vantreloschedules.moc"
