/*
 * Drives the task scheduler against a store that keeps its tasks as JSON files in a temporary
 * directory, and reads those files back to check what was really written. Before each test init
 * builds a new directory, store and scheduler. A typical test fills a schedule with the editor's
 * values, creates or replaces the task, then looks at the stored record or the error text. The
 * scheduler writes the final task name back into the schedule, and that name is the key to the
 * file. Failures are switched on through the store, which the scheduler owns.
 */
#include "taskscheduler.h"
#include "desktop/fileschedulerbackend.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using PlatformDesktop::FileSchedulerBackend;
using PlatformDesktop::ScheduledTask;
using QT_EXT::Schedule;
using QT_EXT::TaskScheduler;
using QT_EXT::TaskTrigger;

namespace {

// A store that can be told to refuse the next writes.
class FailingBackend : public FileSchedulerBackend
{
public:
    using FileSchedulerBackend::FileSchedulerBackend;
    // Both flags stay on until they are cleared, so one setting covers all later calls in the same
    // test.
    bool failCreate = false;
    bool failDelete = false;
    bool createTask(const ScheduledTask &task, bool replace, QString *error) override
    {
        // Returns before the base class is reached, so a refused create leaves the files as they
        // were. The error pointer must not be null while the flag is set.
        if (failCreate) {
            *error = QStringLiteral("disk full");
            return false;
        }
        return FileSchedulerBackend::createTask(task, replace, error);
    }
    bool deleteTask(const QString &name, QString *error) override
    {
        if (failDelete) {
            *error = QStringLiteral("locked");
            return false;
        }
        return FileSchedulerBackend::deleteTask(name, error);
    }
};

} // namespace

class TestTaskScheduler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void editorTaskName();
    void calendarStrings_data();
    void calendarStrings();
    void oneTimeDeletesItselfOthersDoNot();
    void accountIsTheCurrentUser();
    void missingApplicationName();
    void deleteTask();
    void sameSecondGivesDistinctNames();
    void givenNameMustBeNew();
    void replaceInPlace();
    void replaceCreatesBeforeDeleting();
    void failedReplaceLosesNothing();
    void listTasks();

private:
    void fillEditorSchedule(Schedule &s);
    QJsonObject stored(const QString &taskName);

    // Declared before the scheduler, so it is destroyed after it: the directory outlasts the store
    // that works in it.
    QScopedPointer<QTemporaryDir> m_dir;
    FailingBackend *m_backend = nullptr; // owned by m_scheduler
    QScopedPointer<TaskScheduler> m_scheduler;
};

void TestTaskScheduler::init()
{
    // Replacing the directory object removes the old directory with its files, so no task of an
    // earlier test can clash with a new name.
    m_dir.reset(new QTemporaryDir);
    auto backend = std::make_unique<FailingBackend>(m_dir->path());
    // The plain pointer has to be taken before the move, which leaves the unique_ptr empty.
    m_backend = backend.get();
    m_scheduler.reset(new TaskScheduler(std::move(backend)));
}

// Sets no trigger, no comment and no task name. The schedule therefore runs one time until a test
// calls setDaily or setWeeklyDays, and its name is made up by the scheduler.
void TestTaskScheduler::fillEditorSchedule(Schedule &s)
{
    // What the schedule editor hands over.
    s.setStart(QDateTime(QDate(2031, 5, 17), QTime(20, 15)));
    s.setDuration(60);
    s.setNamePrefix(QStringLiteral("Ondavia 1.85"));
    s.setApplicationName(QStringLiteral("/opt/ondavia/bin/Ondavia"));
    s.setParameters(QStringLiteral("/scheduled"));
}

// Gives an empty object when the file cannot be opened. Its values then read as empty or false, so
// a check for false means something only after createTask has been seen to succeed.
QJsonObject TestTaskScheduler::stored(const QString &taskName)
{
    QFile file(m_backend->filePath(taskName));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

void TestTaskScheduler::editorTaskName()
{
    Schedule s;
    fillEditorSchedule(s);
    QVERIFY2(m_scheduler->createTask(s), qPrintable(m_scheduler->errorText()));
    // The prefix without its point, "Unknown" for the missing comment, then
    // the time stamp with "_" for blanks and colons.
    const QRegularExpression form(QStringLiteral(
            "^Ondavia 185_Unknown_[A-Z][a-z]{2}_[A-Z][a-z]{2}_\\d{1,2}_\\d{2}_\\d{2}_\\d{2}_\\d{4}$"));
    QVERIFY2(form.match(s.taskName()).hasMatch(), qPrintable(s.taskName()));
    QVERIFY(!s.taskName().contains(QLatin1Char('.')));
    QVERIFY(!s.taskName().contains(QLatin1Char('\\')));
    QCOMPARE(stored(s.taskName()).value(QStringLiteral("program")).toString(),
             QStringLiteral("/opt/ondavia/bin/Ondavia"));
    // The parameter string is stored as a list of separate arguments.
    QCOMPARE(stored(s.taskName()).value(QStringLiteral("arguments")).toVariant().toStringList(),
             QStringList{QStringLiteral("/scheduled")});

    // makeTaskName keeps the point in "1.85", while the created task above is called "Ondavia
    // 185": the point is taken out later, on the way through createTask.
    QCOMPARE(TaskScheduler::makeTaskName(s, QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5))),
             QStringLiteral("Ondavia 1.85_Unknown_Thu_Jan_2_03_04_05_2031"));
    Schedule commented;
    commented.setComment(QStringLiteral("Morning show"));
    // Without a prefix the name starts with the comment and has no leading "_". Blanks in the
    // comment become "_", whereas the blank in the prefix "Ondavia 1.85" stays.
    QCOMPARE(TaskScheduler::makeTaskName(commented, QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5))),
             QStringLiteral("Morning_show_Thu_Jan_2_03_04_05_2031"));
}

void TestTaskScheduler::calendarStrings_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("onCalendar");
    QTest::addColumn<QString>("cron");
    // Cron has no field for the year, so its line holds minute 15, hour 20, day 17 and month 5,
    // while the other form keeps 2031.
    QTest::newRow("one time") << 0 << "2031-05-17 20:15:00" << "15 20 17 5 *";
    QTest::newRow("daily") << 1 << "*-*-* 20:15:00" << "15 20 * * *";
    // Days are given as 1 for Monday and 7 for Sunday. Cron gets 0 for Sunday, and both forms put
    // Sunday first although it was given last.
    QTest::newRow("weekly Monday and Sunday") << 2 << "Sun,Mon *-*-* 20:15:00" << "15 20 * * 0,1";
}

void TestTaskScheduler::calendarStrings()
{
    QFETCH(int, kind);
    QFETCH(QString, onCalendar);
    QFETCH(QString, cron);
    Schedule s;
    fillEditorSchedule(s);
    // Kind 0 falls through both branches and keeps the one-time trigger.
    if (kind == 1)
        s.setDaily();
    else if (kind == 2)
        s.setWeeklyDays({1, 7});
    QVERIFY2(m_scheduler->createTask(s), qPrintable(m_scheduler->errorText()));
    const QJsonObject record = stored(s.taskName());
    QCOMPARE(record.value(QStringLiteral("onCalendar")).toString(), onCalendar);
    QCOMPARE(record.value(QStringLiteral("cron")).toString(), cron);
}

void TestTaskScheduler::oneTimeDeletesItselfOthersDoNot()
{
    Schedule once;
    fillEditorSchedule(once);
    QVERIFY(m_scheduler->createTask(once));
    // A one-time task is marked for removal after its run; the daily and weekly ones below must
    // stay for their next run.
    QVERIFY(stored(once.taskName()).value(QStringLiteral("deleteWhenDone")).toBool());

    Schedule daily;
    fillEditorSchedule(daily);
    daily.setComment(QStringLiteral("daily"));
    daily.setDaily();
    QVERIFY(m_scheduler->createTask(daily));
    QVERIFY(!stored(daily.taskName()).value(QStringLiteral("deleteWhenDone")).toBool());

    Schedule weekly;
    fillEditorSchedule(weekly);
    weekly.setComment(QStringLiteral("weekly"));
    weekly.setWeeklyDays({3});
    QVERIFY(m_scheduler->createTask(weekly));
    QVERIFY(!stored(weekly.taskName()).value(QStringLiteral("deleteWhenDone")).toBool());
}

void TestTaskScheduler::accountIsTheCurrentUser()
{
    Schedule s;
    fillEditorSchedule(s);
    s.setUserName(QStringLiteral("someone else"));
    s.setPassword(QStringLiteral("secret"));
    QVERIFY(m_scheduler->createTask(s));
    // createTask changes the schedule it is given: the user name is replaced by the current one
    // and the password is emptied.
    QCOMPARE(s.userName(), TaskScheduler::currentUserName());
    QVERIFY(s.password().isEmpty());
    QFile file(m_backend->filePath(s.taskName()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Searches the raw bytes, so the password would be found under whatever key it was stored.
    QVERIFY(!file.readAll().contains("secret"));
}

void TestTaskScheduler::missingApplicationName()
{
    Schedule s;
    s.setStart(QDateTime(QDate(2031, 1, 1), QTime(1, 0)));
    QVERIFY(!m_scheduler->createTask(s));
    QCOMPARE(m_scheduler->errorText(), QStringLiteral("Failed to set application name"));
    // The missing name is noticed before anything is written, so the directory is still empty.
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void TestTaskScheduler::deleteTask()
{
    // An empty name gets its own message, different from that for a name the store does not know.
    QVERIFY(!m_scheduler->deleteTask(QString()));
    QCOMPARE(m_scheduler->errorText(), QStringLiteral("Failed to set task name"));

    QVERIFY(!m_scheduler->deleteTask(QStringLiteral("never made")));
    QCOMPARE(m_scheduler->errorText(),
             QStringLiteral("The task \"never made\" does not exist\n\n"));

    Schedule s;
    fillEditorSchedule(s);
    QVERIFY(m_scheduler->createTask(s));
    QVERIFY(m_scheduler->deleteTask(s.taskName()));
    // Success leaves no error text, although the two refusals above had set one.
    QVERIFY(m_scheduler->errorText().isEmpty());
    QVERIFY(!QFile::exists(m_backend->filePath(s.taskName())));
}

void TestTaskScheduler::sameSecondGivesDistinctNames()
{
    Schedule a;
    fillEditorSchedule(a);
    Schedule b;
    fillEditorSchedule(b);
    QVERIFY(m_scheduler->createTask(a));
    // Both names are normally made within the same second and would be equal. A made-up name that
    // is taken is varied, not refused.
    QVERIFY(m_scheduler->createTask(b));
    QVERIFY(a.taskName() != b.taskName());
    QCOMPARE(m_backend->listTasks(nullptr).size(), 2);
}

void TestTaskScheduler::givenNameMustBeNew()
{
    Schedule s;
    fillEditorSchedule(s);
    s.setTaskName(QStringLiteral("Nightly.v2"));
    QVERIFY(m_scheduler->createTask(s));
    // The point is removed from a given name too, and the changed name is written back.
    QCOMPARE(s.taskName(), QStringLiteral("Nightlyv2"));
    Schedule again;
    fillEditorSchedule(again);
    again.setTaskName(QStringLiteral("Nightlyv2"));
    // A given name that is taken is refused, unlike a made-up one, and the message ends with that
    // name.
    QVERIFY(!m_scheduler->createTask(again));
    QVERIFY(m_scheduler->errorText().endsWith(QStringLiteral("\n\nNightlyv2")));
}

void TestTaskScheduler::replaceInPlace()
{
    Schedule s;
    fillEditorSchedule(s);
    QVERIFY(m_scheduler->createTask(s));
    const QString name = s.taskName();
    s.setDaily();
    // Without an old name the schedule's own task is overwritten: same name, new calendar string,
    // still one task in the store.
    QVERIFY(m_scheduler->replaceTask(s));
    QCOMPARE(s.taskName(), name);
    QCOMPARE(stored(name).value(QStringLiteral("onCalendar")).toString(),
             QStringLiteral("*-*-* 20:15:00"));
    QCOMPARE(m_backend->listTasks(nullptr).size(), 1);
}

void TestTaskScheduler::replaceCreatesBeforeDeleting()
{
    Schedule s;
    fillEditorSchedule(s);
    QVERIFY(m_scheduler->createTask(s));
    const QString old = s.taskName();

    // The editor saves again: a new made-up name, then the old one goes.
    Schedule edited;
    // This schedule has no task name yet, so replaceTask has to make one up that differs from the
    // old name.
    fillEditorSchedule(edited);
    edited.setWeeklyDays({5});
    QVERIFY(m_scheduler->replaceTask(edited, old));
    QVERIFY(edited.taskName() != old);
    QVERIFY(!QFile::exists(m_backend->filePath(old)));
    QVERIFY(QFile::exists(m_backend->filePath(edited.taskName())));

    // When the old one cannot be deleted, the new one still stands.
    m_backend->failDelete = true;
    Schedule third;
    fillEditorSchedule(third);
    // The result is true although the old task is still there. The failed deletion shows in
    // errorText alone, so a caller has to read it after a success as well.
    QVERIFY(m_scheduler->replaceTask(third, edited.taskName()));
    QVERIFY(QFile::exists(m_backend->filePath(third.taskName())));
    QVERIFY(!m_scheduler->errorText().isEmpty());
}

void TestTaskScheduler::failedReplaceLosesNothing()
{
    Schedule s;
    fillEditorSchedule(s);
    QVERIFY(m_scheduler->createTask(s));
    const QString old = s.taskName();
    const QJsonObject before = stored(old);

    m_backend->failCreate = true;
    Schedule edited;
    fillEditorSchedule(edited);
    edited.setUserName(QStringLiteral("x"));
    QVERIFY(!m_scheduler->replaceTask(edited, old));
    // The scheduler adds two line breaks to the store's own text "disk full".
    QCOMPARE(m_scheduler->errorText(), QStringLiteral("disk full\n\n"));
    // Even a failed call changes the schedule passed in: the user name "x" is gone.
    QVERIFY(edited.userName().isEmpty());
    QCOMPARE(stored(old), before);

    s.setDaily();
    // Replacing in place meets the same refusal, and the old record must survive that as well.
    QVERIFY(!m_scheduler->replaceTask(s));
    QCOMPARE(stored(old), before);
}

void TestTaskScheduler::listTasks()
{
    Schedule a;
    fillEditorSchedule(a);
    a.setComment(QStringLiteral("Jazz night"));
    // The quotes make "two words" one argument. They have to come back from the stored list in the
    // same form, which is checked below.
    a.setParameters(QStringLiteral("/scheduled \"two words\""));
    a.setWeeklyDays({2, 4});
    QVERIFY(m_scheduler->createTask(a));
    Schedule b;
    fillEditorSchedule(b);
    // The other prefix keeps this task out of the first search.
    b.setNamePrefix(QStringLiteral("Other"));
    QVERIFY(m_scheduler->createTask(b));

    QVector<QSharedPointer<Schedule>> found;
    // The filter ignores case and looks for a part of the name: it finds "Ondavia 185" without the
    // point, as the name is stored.
    m_scheduler->listTasks(found, QStringLiteral("ondavia 185"));
    QCOMPARE(found.size(), 1);
    const Schedule &got = *found.first();
    QCOMPARE(got.taskName(), a.taskName());
    // The comment comes back with its blank, so it is not recovered from the task name, where
    // blanks turn into "_".
    QCOMPARE(got.storedComment(), QStringLiteral("Jazz night"));
    QCOMPARE(got.parameters(), QStringLiteral("/scheduled \"two words\""));
    QCOMPARE(got.trigger(), a.trigger());
    QCOMPARE(got.start(), QDateTime(QDate(2031, 5, 17), QTime(20, 15)));

    found.clear();
    m_scheduler->listTasks(found, QString());
    QVERIFY(found.isEmpty()); // an empty filter matches nothing
    // Each made-up name has "_" between its parts, so this filter finds both tasks.
    m_scheduler->listTasks(found, QStringLiteral("_"));
    QCOMPARE(found.size(), 2);
}

QTEST_GUILESS_MAIN(TestTaskScheduler)
#include "tst_taskscheduler.moc"
