// The schedule editor: what it shows for a stored schedule, what it gives
// back on OK, and the system task it makes, on the task-file store.
#include "desktop/fileschedulerbackend.h"
#include "environment.h"
#include "messageboxes.h"
#include "schedulefixtures.h"
#include "schedules/scheduledlg.h"
#include "settingsfixture.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QtTest>

using PlatformDesktop::FileSchedulerBackend;
using PlatformDesktop::ScheduledTask;

namespace {

// Set during static initialisation, so it runs before main() and before QTEST_MAIN builds the
// application. The tests compare English weekday names and texts, and initTestCase() checks the
// result.
const bool s_cLocale = useCLocale();

// The task store, told to refuse new tasks when asked.
class TaskStore : public FileSchedulerBackend
{
public:
    using FileSchedulerBackend::FileSchedulerBackend;
    // Static because the dialog gets its store from the factory, so a test holds no pointer to the
    // instance in use. One flag serves all instances; init() and cleanup() both put it back to
    // false so that a refusal can't leak into the next test.
    static inline bool failCreate = false;
    bool createTask(const ScheduledTask &task, bool replace, QString *error) override
    {
        // The refusal comes before the base class is reached, so no task file is written or
        // replaced. The caller has to pass a valid error pointer, as the text is written through
        // it.
        if (failCreate) {
            *error = QStringLiteral("no room for tasks");
            return false;
        }
        return FileSchedulerBackend::createTask(task, replace, error);
    }
};

// A Monday after today, so that every task the tests make lies ahead.
QDate nextMonday()
{
    // Lands 7 to 13 days ahead. On a Monday the loop doesn't run and the result is 7 days away; on
    // a Tuesday it steps six times, which makes 13. Qt counts Monday as day 1.
    QDate day = QDate::currentDate().addDays(7);
    while (day.dayOfWeek() != 1)
        day = day.addDays(1);
    return day;
}

// Finds a widget of the dialog by type and object name, at any depth. A missing one ends the whole
// run through qFatal(), so callers may use the result without a null check. Renaming a widget in
// the dialog means renaming it here.
template <typename T>
T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// Picks an entry by its stored value, so tests don't depend on order or wording. For a value the
// box lacks, findData() gives -1 and the box ends up with no selection.
void selectData(QComboBox *box, int value)
{
    box->setCurrentIndex(box->findData(value));
}

// Presses the real button, so OK runs through the same checks as it does for a user. The tests
// that use it show the dialog first, and some of them then check whether it stayed open.
void clickButton(ScheduleDlg &dialog, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(child<QDialogButtonBox>(dialog, "buttonBox")->button(which), Qt::LeftButton);
}

// Leaves exactly the given days ticked: a day not in the list is unticked, whatever its state was.
// The day number comes from the item's user data, 1 for Monday, so {1, 3} ticks Monday and
// Wednesday.
void tickDays(ScheduleDlg &dialog, const QList<int> &days)
{
    auto *tree = child<QTreeWidget>(dialog, "treeDays");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        item->setCheckState(0, days.contains(item->data(0, Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

} // namespace

// Qt Test runs init() and cleanup() around each test and each data row, so no test sees settings,
// clock or task files of another. What the dialog did is read from two sides: the schedule it
// returns and the files in the task folder.
class TestScheduleDlg : public QObject
{
    Q_OBJECT

private slots:
    // If this fails, Qt Test skips the remaining tests instead of reporting a text mismatch in
    // each of them.
    void initTestCase() { QVERIFY(s_cLocale); }
    void init();
    void cleanup();

    void newScheduleDefaults();
    void defaultsRecordForAnHour();
    void weeklyTaskRunsTheProgram();
    void noDuration_data();
    void noDuration();
    void oneTimeInThePastIsRefused();
    void storedScheduleIsShown_data();
    void storedScheduleIsShown();
    void failedTaskKeepsTheOldOne();
    void cancelKeepsTheOldTask();
    void okReplacesTheOldTask();
    void autoStartOffDeletesTheTask();

private:
    QList<ScheduledTask> tasks();
    QJsonObject taskFile(const QString &name);
    // A stored weekly schedule whose task exists.
    Schedule storedWithTask();

    // These three are pointers so that they can be rebuilt for each test while the test object
    // itself lives for the whole run.
    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<QT_EXT::ScopedClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_folder;
    // The Monday on which the test clock stands; dates expected from the dialog are compared with
    // it and not with the real date.
    QDate m_day;
};

// Order matters: m_day has to be set before the clock is built on it, and the folder has to exist
// before its path is taken.
void TestScheduleDlg::init()
{
    m_settings = std::make_unique<SettingsFixture>();
    m_day = nextMonday();
    m_clock = std::make_unique<QT_EXT::ScopedClock>(QDateTime(m_day, QTime(7, 0)));
    m_folder = std::make_unique<QTemporaryDir>();
    TaskStore::failCreate = false;
    // The path is copied into the lambda, so the factory depends on neither this object nor
    // m_folder.
    const QString folder = m_folder->path();
    // Each call makes a new store on the same folder. What the stores share is the files, which is
    // why tasks() can look with a backend of its own.
    PlatformDesktop::SchedulerBackend::setFactory([folder] { return std::make_unique<TaskStore>(folder); });
}

// The factory goes first, so that no store can be made any more on a folder that is about to be
// deleted.
void TestScheduleDlg::cleanup()
{
    PlatformDesktop::SchedulerBackend::setFactory(nullptr);
    TaskStore::failCreate = false;
    m_clock.reset();
    m_folder.reset();
    m_settings.reset();
}

// Reads the folder anew on each call with a plain backend, so failCreate has no influence here.
// The error text is dropped; a test sees only the list.
QList<ScheduledTask> TestScheduleDlg::tasks()
{
    QString error;
    return FileSchedulerBackend(m_folder->path()).listTasks(&error);
}

// Gives the raw JSON of one task, for values such as the calendar line. A file that can't be
// opened or parsed gives an empty object, so the comparison in the test fails with an empty string
// instead of crashing.
QJsonObject TestScheduleDlg::taskFile(const QString &name)
{
    QFile file(FileSchedulerBackend(m_folder->path()).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Makes the task by way of the dialog itself, so name, file and schedule belong together as they
// would in use. The result is a Monday schedule at 07:30 for one hour. failCreate has to be false
// while this runs.
Schedule TestScheduleDlg::storedWithTask()
{
    ScheduleDlg dialog;
    dialog.setPreset(scheduledStation(QStringLiteral("ST1"), QStringLiteral("Morning FM")));
    selectData(child<QComboBox>(dialog, "cbFrequency"), Schedule::Weekly);
    tickDays(dialog, {1});
    child<QTimeEdit>(dialog, "timeEdit")->setTime(QTime(7, 30));
    child<QSpinBox>(dialog, "sbHours")->setValue(1);
    // Called directly, without show() or a click, since this is only preparation. The external
    // name in the returned schedule is what links it to the task file.
    dialog.accept();
    Schedule schedule = dialog.schedule();
    // Set on the copy after the dialog is done, so that it looks like a schedule that already has
    // its place in a list.
    schedule.setId(77);
    return schedule;
}

void TestScheduleDlg::newScheduleDefaults()
{
    ScheduleDlg dialog;
    dialog.setPreset(scheduledStation(QStringLiteral("ST1"), QStringLiteral("Morning FM")));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Morning FM"));
    // The selected date comes from the test clock, not from the computer's date.
    QCOMPARE(child<QCalendarWidget>(dialog, "calendarWidget")->selectedDate(), m_day);
    QCOMPARE(child<QCalendarWidget>(dialog, "calendarWidget")->firstDayOfWeek(),
             QLocale::system().firstDayOfWeek());
    // The clock stands at 07:00 and the offered start is five minutes later, so a new one-time
    // schedule isn't already in the past.
    QCOMPARE(child<QTimeEdit>(dialog, "timeEdit")->time(), QTime(7, 5));
    QCOMPARE(child<QComboBox>(dialog, "cbFrequency")->currentText(), QStringLiteral("One time"));
    // Days have no meaning for a one-time schedule, so the list stays disabled until the frequency
    // changes to Weekly below.
    QVERIFY(!child<QTreeWidget>(dialog, "treeDays")->isEnabled());
    QCOMPARE(child<QTreeWidget>(dialog, "treeDays")->topLevelItem(0)->text(0), QStringLiteral("Monday"));
    QVERIFY(child<QSpinBox>(dialog, "sbSplitMins")->isEnabled());
    QVERIFY(child<QCheckBox>(dialog, "chkAutoStart")->isChecked());
    QVERIFY(child<QLabel>(dialog, "lblHelp")->text().isEmpty());
    QCOMPARE(child<QLabel>(dialog, "lblTimedSplit")->text(), QStringLiteral("Timed split (minutes)"));
    auto *actions = child<QComboBox>(dialog, "cbEndAction");
    QStringList offered;
    for (int i = 0; i < actions->count(); ++i)
        offered << actions->itemText(i);
    // Texts and order are both compared. The braces are in extra parentheses because the macro
    // would otherwise split the list at its commas.
    QCOMPARE(offered, (QStringList{"Stop Playing", "Sleep Computer", "Hibernate Computer", "Exit Application"}));

    // Changing the box is enough: the dialog has to enable or disable the dependent widgets at
    // once, without OK.
    selectData(child<QComboBox>(dialog, "cbFrequency"), Schedule::Weekly);
    QVERIFY(child<QTreeWidget>(dialog, "treeDays")->isEnabled());
    selectData(child<QComboBox>(dialog, "cbRecTypes"), Schedule::NoSplitting);
    QVERIFY(!child<QSpinBox>(dialog, "sbSplitMins")->isEnabled());
}

void TestScheduleDlg::defaultsRecordForAnHour()
{
    // OK on a new schedule as it opens: a recording of one hour, no question.
    ScheduleDlg dialog;
    dialog.setPreset(scheduledStation(QStringLiteral("ST1"), QStringLiteral("Morning FM")));
    dialog.show();
    QCOMPARE(child<QSpinBox>(dialog, "sbHours")->value(), 1);
    QCOMPARE(child<QSpinBox>(dialog, "sbMinutes")->value(), 0);
    // In place before the click, so that a question, if one came, would be caught and counted
    // instead of waiting for a user.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    clickButton(dialog, QDialogButtonBox::Ok);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.schedule().duration(), 3600);
    QVERIFY(dialog.schedule().startRecording());
    QCOMPARE(dialog.schedule().startTime(), QTime(7, 5));
    QCOMPARE(tasks().size(), 1);
    // The schedule counts its duration in seconds and the task in minutes: 3600 s against 60.
    QCOMPARE(tasks().first().trigger.MinutesDuration, 60u);
}

void TestScheduleDlg::weeklyTaskRunsTheProgram()
{
    ScheduleDlg dialog;
    dialog.setPreset(scheduledStation(QStringLiteral("ST1"), QStringLiteral("Morning FM")));
    dialog.show();
    selectData(child<QComboBox>(dialog, "cbFrequency"), Schedule::Weekly);
    // The clock's date is itself a Monday, so the start date can stay at m_day while Monday and
    // Wednesday are chosen.
    tickDays(dialog, {1, 3});
    child<QTimeEdit>(dialog, "timeEdit")->setTime(QTime(7, 30));
    child<QSpinBox>(dialog, "sbHours")->setValue(1);
    child<QLineEdit>(dialog, "teFilePrefix")->setText(QStringLiteral("Morning"));
    selectData(child<QComboBox>(dialog, "cbEndAction"), Schedule::Sleep);
    clickButton(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    const Schedule schedule = dialog.schedule();
    QCOMPARE(schedule.frequency(), int(Schedule::Weekly));
    QCOMPARE(schedule.days(), (QList<int>{1, 3}));
    QCOMPARE(schedule.startDate(), m_day);
    QCOMPARE(schedule.startTime(), QTime(7, 30));
    QCOMPARE(schedule.duration(), 3600);
    QCOMPARE(schedule.filePrefix(), QStringLiteral("Morning"));
    QCOMPARE(schedule.endAction(), int(Schedule::Sleep));
    // Not touched in this test, so this is the dialog's default record type coming back.
    QCOMPARE(schedule.recordType(), int(Schedule::SplitSongs));
    QVERIFY(schedule.startRecording());
    QVERIFY(schedule.autoStart());
    QCOMPARE(schedule.station().stationName(), QStringLiteral("Morning FM"));
    QVERIFY(!schedule.externalName().isEmpty());

    const QList<ScheduledTask> stored = tasks();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().name, schedule.externalName());
    // The program to start is the running executable, which in this case is the test binary.
    QCOMPARE(stored.first().program, QCoreApplication::applicationFilePath());
    QCOMPARE(stored.first().arguments.last(), QStringLiteral("/scheduled"));
    QCOMPARE(stored.first().trigger.MinutesDuration, 60u);
    // The days {1, 3} and the time 07:30 as a calendar expression: weekdays, any date, time with
    // seconds.
    QCOMPARE(taskFile(schedule.externalName()).value(QStringLiteral("onCalendar")).toString(),
             QStringLiteral("Mon,Wed *-*-* 07:30:00"));
}

void TestScheduleDlg::noDuration_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("accepted");
    // The cast is needed because a value has to match the type of its column, which is int.
    QTest::newRow("confirmed") << int(QT_EXT::MsgYes) << true;
    QTest::newRow("not confirmed") << int(QT_EXT::MsgNo) << false;
}

void TestScheduleDlg::noDuration()
{
    QFETCH(int, answer);
    QFETCH(bool, accepted);
    ScheduleDlg dialog;
    dialog.setPreset(scheduledStation(QStringLiteral("ST1"), QStringLiteral("Morning FM")));
    dialog.show();
    // The minutes are 0 by default, so taking the hours from 1 to 0 leaves no duration at all.
    child<QSpinBox>(dialog, "sbHours")->setValue(0);
    QT_EXT::ScopedMessageBoxAnswers boxes;
    // Queued before the click, because the question comes up and is answered while the click is
    // still being handled.
    boxes.answer(answer);
    clickButton(dialog, QDialogButtonBox::Ok);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("You have not specified a duration which means you will have to "
                                               "stop it manually. Continue?"));
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    if (!accepted) {
        QVERIFY(dialog.isVisible());
        // The user is taken back to the field that needs a value. The dialog's own focusWidget()
        // is asked, which doesn't depend on the window being active.
        QCOMPARE(dialog.focusWidget(), child<QSpinBox>(dialog, "sbHours"));
        QVERIFY(tasks().isEmpty());
        return;
    }
    // No limit for the schedule; the task still runs for an hour.
    QCOMPARE(dialog.schedule().duration(), 0);
    QCOMPARE(dialog.schedule().frequency(), int(Schedule::OneTime));
    const QList<ScheduledTask> stored = tasks();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().trigger.MinutesDuration, 60u);
    QCOMPARE(stored.first().trigger.TriggerType, quint32(PlatformDesktop::TaskTrigger::Once));
    QCOMPARE(dialog.schedule().externalName(), stored.first().name);
}

void TestScheduleDlg::oneTimeInThePastIsRefused()
{
    ScheduleDlg dialog;
    dialog.setPreset(scheduledStation(QStringLiteral("ST1"), QStringLiteral("Morning FM")));
    dialog.show();
    // One minute before the test clock's 07:00 on the same day.
    child<QTimeEdit>(dialog, "timeEdit")->setTime(QTime(6, 59));
    clickButton(dialog, QDialogButtonBox::Ok);
    // This refusal is a line in the dialog, not a message box, so no answers are prepared here.
    QCOMPARE(child<QLabel>(dialog, "lblHelp")->text(), QStringLiteral("The start time is not valid."));
    QVERIFY(dialog.isVisible());
    QVERIFY(tasks().isEmpty());

    // Daily with the same start is fine.
    selectData(child<QComboBox>(dialog, "cbFrequency"), Schedule::Daily);
    child<QSpinBox>(dialog, "sbMinutes")->setValue(30);
    // A second OK on the same dialog: the refusal before must not keep it from being accepted.
    clickButton(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.schedule().frequency(), int(Schedule::Daily));
}

void TestScheduleDlg::storedScheduleIsShown_data()
{
    QTest::addColumn<int>("endAction");
    QTest::addColumn<QString>("shownAction");
    QTest::addColumn<int>("storedAction");
    QTest::newRow("sleep") << 2 << "Sleep Computer" << 2;
    QTest::newRow("exit") << 4 << "Exit Application" << 4;
    // The value 1 has no entry in the box, so the box shows an empty text, and OK then gives back
    // 0 instead of the 1 that was stored.
    QTest::newRow("shut down is not offered") << 1 << "" << 0;
}

void TestScheduleDlg::storedScheduleIsShown()
{
    QFETCH(int, endAction);
    Schedule stored = makeSchedule(Schedule::Weekly, m_day, QTime(9, 15),
                                   scheduledStation(QStringLiteral("ST2"), QStringLiteral("Stored FM")), {2, 5});
    stored.setId(42);
    // 5400 s is 1 x 3600 + 30 x 60, which the two spin boxes have to show as 1 and 30.
    stored.setDuration(5400);
    stored.setEndAction(endAction);
    stored.setRecordType(Schedule::NoSplitting);
    stored.setFilePrefix(QStringLiteral("Late"));
    stored.setMute(true);
    // The check box has the opposite sense: not recording is shown as "play only" ticked.
    stored.setStartRecording(false);
    ScheduleDlg dialog;
    dialog.setSchedule(stored);
    QCOMPARE(child<QSpinBox>(dialog, "sbHours")->value(), 1);
    QCOMPARE(child<QSpinBox>(dialog, "sbMinutes")->value(), 30);
    QCOMPARE(child<QComboBox>(dialog, "cbFrequency")->currentText(), QStringLiteral("Weekly"));
    QCOMPARE(child<QComboBox>(dialog, "cbRecTypes")->currentText(), QStringLiteral("No splitting"));
    QTEST(child<QComboBox>(dialog, "cbEndAction")->currentText(), "shownAction");
    QVERIFY(child<QCheckBox>(dialog, "chkPlayOnly")->isChecked());
    QVERIFY(child<QCheckBox>(dialog, "chkMuteVolume")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "chkAutoStart")->isChecked());
    QCOMPARE(child<QLineEdit>(dialog, "teFilePrefix")->text(), QStringLiteral("Late"));
    QCOMPARE(child<QTimeEdit>(dialog, "timeEdit")->time(), QTime(9, 15));
    QCOMPARE(child<QLabel>(dialog, "lblStartDate")->text(), QLocale::system().toString(m_day, "ddd d MMM yyyy"));
    auto *days = child<QTreeWidget>(dialog, "treeDays");
    // Rows count from 0 and days from 1, so day 2 is row 1 and day 5 is row 4.
    QCOMPARE(days->topLevelItem(1)->checkState(0), Qt::Checked);
    QCOMPARE(days->topLevelItem(4)->checkState(0), Qt::Checked);
    QCOMPARE(days->topLevelItem(0)->checkState(0), Qt::Unchecked);

    dialog.show();
    clickButton(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The id has no widget, so it must be carried through the dialog untouched for the schedule to
    // be recognised later.
    QCOMPARE(dialog.schedule().id(), 42u);
    QCOMPARE(dialog.schedule().duration(), 5400);
    QCOMPARE(dialog.schedule().days(), (QList<int>{2, 5}));
    QTEST(dialog.schedule().endAction(), "storedAction");
    // Auto start was off when the schedule was loaded, so OK must not create a task.
    QVERIFY(tasks().isEmpty());
}

void TestScheduleDlg::failedTaskKeepsTheOldOne()
{
    const Schedule stored = storedWithTask();
    const QString oldTask = stored.externalName();
    QVERIFY(!oldTask.isEmpty());
    // Set only now, because storedWithTask() needs a store that works.
    TaskStore::failCreate = true;

    ScheduleDlg dialog;
    dialog.setSchedule(stored);
    dialog.show();
    child<QTimeEdit>(dialog, "timeEdit")->setTime(QTime(8, 30));
    QT_EXT::ScopedMessageBoxAnswers boxes;
    clickButton(dialog, QDialogButtonBox::Ok);
    QCOMPARE(boxes.count(), 1);
    // The message is a fixed first line followed by the store's own text, which the next check
    // looks for.
    QVERIFY2(boxes.last().text.startsWith(QStringLiteral("Failed to create scheduled task.\n")),
             qPrintable(boxes.last().text));
    QVERIFY(boxes.last().text.contains(QStringLiteral("no room for tasks")));
    QVERIFY(dialog.isVisible());
    // After the failure the schedule still names the old task, so the link to it isn't lost, but
    // its auto start is off.
    QCOMPARE(dialog.schedule().externalName(), oldTask);
    QVERIFY(!dialog.schedule().autoStart());

    clickButton(dialog, QDialogButtonBox::Cancel);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    const QList<ScheduledTask> left = tasks();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().name, oldTask);
    // Still 07:30 and not the edited 08:30: the old file was neither removed nor overwritten by
    // the failed attempt.
    QCOMPARE(taskFile(oldTask).value(QStringLiteral("onCalendar")).toString(), QStringLiteral("Mon *-*-* 07:30:00"));
}

void TestScheduleDlg::cancelKeepsTheOldTask()
{
    const Schedule stored = storedWithTask();
    ScheduleDlg dialog;
    dialog.setSchedule(stored);
    dialog.show();
    child<QTimeEdit>(dialog, "timeEdit")->setTime(QTime(8, 30));
    // Either change would alter or delete the task on OK; Cancel has to drop both.
    child<QCheckBox>(dialog, "chkAutoStart")->setChecked(false);
    clickButton(dialog, QDialogButtonBox::Cancel);
    const QList<ScheduledTask> left = tasks();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().name, stored.externalName());
    QCOMPARE(left.first().trigger.wStartMinute, quint16(30));
    QCOMPARE(left.first().trigger.wStartHour, quint16(7));
}

void TestScheduleDlg::okReplacesTheOldTask()
{
    const Schedule stored = storedWithTask();
    ScheduleDlg dialog;
    dialog.setSchedule(stored);
    dialog.show();
    child<QTimeEdit>(dialog, "timeEdit")->setTime(QTime(8, 45));
    clickButton(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QList<ScheduledTask> left = tasks();
    // One task, not two: the task for 07:30 must be gone once the one for 08:45 exists. Its name
    // is taken from the returned schedule, so a new name would do as well as the old one.
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().name, dialog.schedule().externalName());
    QCOMPARE(taskFile(left.first().name).value(QStringLiteral("onCalendar")).toString(),
             QStringLiteral("Mon *-*-* 08:45:00"));
}

void TestScheduleDlg::autoStartOffDeletesTheTask()
{
    const Schedule stored = storedWithTask();
    ScheduleDlg dialog;
    dialog.setSchedule(stored);
    dialog.show();
    child<QCheckBox>(dialog, "chkAutoStart")->setChecked(false);
    clickButton(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The name is cleared along with the task, so the schedule doesn't point to something that no
    // longer exists.
    QVERIFY(dialog.schedule().externalName().isEmpty());
    QVERIFY(!dialog.schedule().autoStart());
    QVERIFY(tasks().isEmpty());
}

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because a class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestScheduleDlg)
#include "tst_scheduledlg.moc"
