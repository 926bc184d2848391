/*
 * Checks how scheduled tasks are turned into systemd timers, crontab lines and files, and read
 * back from them. The first tests feed triggers and names from data tables straight to the
 * converters and compare the text. The later ones take whole backends through create, list,
 * replace and delete inside one temporary folder, where shell scripts play systemctl and crontab:
 * they log calls, fail on demand or keep the table in a file. A few need the installed systemd
 * tools to judge the result, and only the last one creates a timer in a real user manager.
 */
#include "desktop/calendarspec.h"
#include "desktop/crontabbackend.h"
#include "desktop/fileschedulerbackend.h"
#include "desktop/systemdtimerbackend.h"
#include "desktop/unitname.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include "requirements.h"

using namespace PlatformDesktop;

Q_DECLARE_METATYPE(PlatformDesktop::TaskTrigger)

namespace {

// Leaves the trigger type at its default, which the tests use as the one-time kind. Nothing is
// checked here, so impossible dates such as 30 February pass through to the code under test.
TaskTrigger at(int y, int mo, int d, int h, int mi)
{
    TaskTrigger t;
    t.wBeginYear = quint16(y);
    t.wBeginMonth = quint16(mo);
    t.wBeginDay = quint16(d);
    t.wStartHour = quint16(h);
    t.wStartMinute = quint16(mi);
    return t;
}

QString writeScript(const QString &path, const QString &body)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write("#!/bin/sh\n" + body.toUtf8());
    // Closing writes out the buffer and ends the write access; Linux refuses to execute a file
    // that is still open for writing.
    f.close();
    ::chmod(QFile::encodeName(path).constData(), 0755);
    return path;
}

// A crontab program that keeps the table in a file of the test's own.
QString fakeCrontab(const QString &path, const QString &store)
{
    // With -l the script prints the table, or fails with status 1 and a message if no table exists
    // yet, as crontab does for a user without one. With - it replaces the whole table from
    // standard input; other calls end with status 2. arg() fills every %1 with the same path.
    return writeScript(
            path,
            QStringLiteral("if [ \"$1\" = -l ]; then [ -f '%1' ] || { echo 'no crontab for tester' >&2; exit 1; }; cat '%1'; exit 0; fi\n"
                           "if [ \"$1\" = - ]; then cat > '%1'; exit 0; fi\nexit 2\n").arg(store));
}

// A file that cannot be opened reads as empty text, so a missing file and an empty one look the
// same to the caller.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Text that the formats have to escape: % is special to systemd units and to cron, a line break
// would end a unit or crontab line, and the space, apostrophe, dollar and double quotes test the
// quoting of the command. Only a one-time trigger asks for removal after the run.
ScheduledTask sampleTask(const QString &name, const TaskTrigger &trigger)
{
    ScheduledTask task;
    task.name = name;
    task.comment = QStringLiteral("100% jazz\nall night");
    task.program = QStringLiteral("/opt/My Radio/Ondavia");
    task.arguments = QStringList{QStringLiteral("/scheduled"), QStringLiteral("it's $HOME \"x\"")};
    task.trigger = trigger;
    task.deleteWhenDone = trigger.TriggerType == TaskTrigger::Once;
    return task;
}

} // namespace

class TestSchedulerBackends : public QObject
{
    Q_OBJECT

private slots:
    void systemdCalendar_data();
    void systemdCalendar();
    void calendarsSystemdAccepts();
    void cronFields_data();
    void cronFields();
    void unitNames_data();
    void unitNames();
    void systemdUnits();
    void systemdUnitsVerify();
    void systemdFailureRestores();
    void crontabKeepsOtherLines();
    void crontabReplaceAndPurge();
    void crontabQuoting();
    void fileBackendSkipsDamagedFiles();
    void liveUserManager();

private:
    // One folder for all tests of the run, so each test uses file names of its own inside it. It
    // is deleted with the test object.
    QTemporaryDir m_dir;
};

// A repeat of 0 means the calendar expression is enough by itself. Above 0 it is the number of
// seconds between runs, counted from the given date, and -1 marks a trigger that has to be
// refused.
void TestSchedulerBackends::systemdCalendar_data()
{
    QTest::addColumn<TaskTrigger>("trigger");
    QTest::addColumn<QString>("onCalendar");
    QTest::addColumn<qint64>("repeat");

    TaskTrigger once = at(2031, 5, 17, 20, 5);
    QTest::newRow("one time") << once << "2031-05-17 20:05:00" << qint64(0);

    TaskTrigger daily = at(2020, 1, 1, 6, 0);
    daily.TriggerType = TaskTrigger::Daily;
    daily.Type.Daily.DaysInterval = 1;
    QTest::newRow("daily") << daily << "*-*-* 06:00:00" << qint64(0);

    TaskTrigger everyThird = at(2026, 12, 1, 7, 30);
    everyThird.TriggerType = TaskTrigger::Daily;
    // A calendar expression has no way to count every third day across month ends, so the result
    // is the next run as a fixed date plus a step of 3 * 86400 = 259200 seconds.
    everyThird.Type.Daily.DaysInterval = 3;
    // Now is 16 December 2026 at noon: 1, 4, ... 16 (passed at 7:30), 19.
    QTest::newRow("every third day") << everyThird << "2026-12-19 07:30:00" << qint64(3 * 86400);

    TaskTrigger weekly = at(2026, 1, 1, 21, 0);
    weekly.TriggerType = TaskTrigger::Weekly;
    weekly.Type.Weekly.WeeksInterval = 1;
    weekly.Type.Weekly.rgfDaysOfTheWeek = 1 | 64;
    QTest::newRow("weekly Sunday and Saturday") << weekly << "Sun,Sat *-*-* 21:00:00" << qint64(0);

    TaskTrigger fortnight = at(2026, 12, 1, 9, 0); // a Tuesday
    fortnight.TriggerType = TaskTrigger::Weekly;
    // Counting in weeks from the start date, Friday 4 December is the first run and 11 December is
    // left out. With now at 16 December the next is the 18th, and the step is 14 * 86400 = 1209600
    // seconds.
    fortnight.Type.Weekly.WeeksInterval = 2;
    fortnight.Type.Weekly.rgfDaysOfTheWeek = 32; // Friday: 4th, 18th ...
    QTest::newRow("every second Friday") << fortnight << "2026-12-18 09:00:00" << qint64(14 * 86400);

    TaskTrigger monthly = at(2026, 1, 1, 8, 15);
    monthly.TriggerType = TaskTrigger::MonthlyDate;
    // Day d is bit d - 1, so bits 0 and 30 are the 1st and the 31st. All twelve month bits, 4095,
    // become a star.
    monthly.Type.MonthlyDate.rgfDays = 1 | (1u << 30);
    monthly.Type.MonthlyDate.rgfMonths = 4095;
    QTest::newRow("1st and 31st") << monthly << "*-*-01,31 08:15:00" << qint64(0);

    TaskTrigger firstMonday = at(2026, 1, 1, 10, 0);
    firstMonday.TriggerType = TaskTrigger::MonthlyDayOfWeek;
    // The second Monday falls on one of the days 8 to 14, hence Mon together with 08..14. Month
    // bits 1 | 4 are January and March.
    firstMonday.Type.MonthlyDOW.wWhichWeek = 2;
    firstMonday.Type.MonthlyDOW.rgfDaysOfTheWeek = 2;
    firstMonday.Type.MonthlyDOW.rgfMonths = 1 | 4;
    QTest::newRow("second Monday of Jan and Mar") << firstMonday << "Mon *-01,03-08..14 10:00:00" << qint64(0);

    TaskTrigger lastSunday = firstMonday;
    // The tilde counts from the end of the month: ~07/1 covers the last seven days, which hold
    // exactly one Sunday. In a month of 31 days these are the 25th to the 31st.
    lastSunday.Type.MonthlyDOW.wWhichWeek = TaskTrigger::LastWeek;
    lastSunday.Type.MonthlyDOW.rgfDaysOfTheWeek = 1;
    lastSunday.Type.MonthlyDOW.rgfMonths = 4095;
    QTest::newRow("last Sunday") << lastSunday << "Sun *-*~07/1 10:00:00" << qint64(0);

    TaskTrigger noDay = weekly;
    noDay.Type.Weekly.rgfDaysOfTheWeek = 0;
    QTest::newRow("no day chosen") << noDay << "" << qint64(-1);

    TaskTrigger twoDaysFortnightly = fortnight;
    // One start date with one step can carry a single weekday, so Monday and Friday (2 | 32) every
    // second week must be refused.
    twoDaysFortnightly.Type.Weekly.rgfDaysOfTheWeek = 2 | 32;
    QTest::newRow("two days every second week") << twoDaysFortnightly << "" << qint64(-1);

    TaskTrigger badTime = once;
    badTime.wStartHour = 24;
    QTest::newRow("hour 24") << badTime << "" << qint64(-1);

    TaskTrigger badDate = at(2031, 2, 30, 1, 0);
    QTest::newRow("30 February") << badDate << "" << qint64(-1);
}

void TestSchedulerBackends::systemdCalendar()
{
    QFETCH(TaskTrigger, trigger);
    QFETCH(QString, onCalendar);
    QFETCH(qint64, repeat);
    CalendarSpec::Systemd out;
    QString error;
    // Now is passed in, so the expected dates do not depend on the day the test runs.
    const bool ok = CalendarSpec::toSystemd(trigger, QDateTime(QDate(2026, 12, 16), QTime(12, 0)),
                                            &out, &error);
    if (repeat < 0) {
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(out.onCalendar, onCalendar);
    QCOMPARE(out.repeatSeconds, repeat);
}

// Asks the real parser about expressions expected in systemdCalendar_data. The list is a copy, so
// a new form in that table is covered only if it is added here too.
void TestSchedulerBackends::calendarsSystemdAccepts()
{
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        ONDAVIA_MISSING("systemd-analyze is not installed");
    const QStringList expressions = {
        QStringLiteral("2031-05-17 20:05:00"), QStringLiteral("*-*-* 06:00:00"),
        QStringLiteral("Sun,Sat *-*-* 21:00:00"), QStringLiteral("*-*-01,31 08:15:00"),
        QStringLiteral("Mon *-01,03-08..14 10:00:00"), QStringLiteral("Sun *-*~07/1 10:00:00")};
    QProcess p;
    p.start(analyze, QStringList{QStringLiteral("calendar")} + expressions);
    QVERIFY(p.waitForFinished(10000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

// Cron has five fields, minute first, and none for the year. A one-time task therefore hands its
// year back separately; 0 stands for every year and -1 marks a trigger that must be refused.
void TestSchedulerBackends::cronFields_data()
{
    QTest::addColumn<TaskTrigger>("trigger");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<int>("year");

    QTest::newRow("one time") << at(2031, 5, 17, 20, 5) << "5 20 17 5 *" << 2031;
    TaskTrigger daily = at(2020, 1, 1, 6, 0);
    daily.TriggerType = TaskTrigger::Daily;
    daily.Type.Daily.DaysInterval = 1;
    QTest::newRow("daily") << daily << "0 6 * * *" << 0;
    TaskTrigger weekly = daily;
    weekly.TriggerType = TaskTrigger::Weekly;
    weekly.Type.Weekly.WeeksInterval = 1;
    weekly.Type.Weekly.rgfDaysOfTheWeek = 1 | 2 | 64;
    QTest::newRow("Sun, Mon, Sat") << weekly << "0 6 * * 0,1,6" << 0;
    TaskTrigger monthly = daily;
    monthly.TriggerType = TaskTrigger::MonthlyDate;
    monthly.Type.MonthlyDate.rgfDays = 1 << 14;
    monthly.Type.MonthlyDate.rgfMonths = 1 | 2048;
    QTest::newRow("15 Jan and Dec") << monthly << "0 6 15 1,12 *" << 0;
    TaskTrigger everyOther = daily;
    everyOther.Type.Daily.DaysInterval = 2;
    QTest::newRow("every other day") << everyOther << "" << -1;
}

void TestSchedulerBackends::cronFields()
{
    QFETCH(TaskTrigger, trigger);
    QFETCH(QString, fields);
    QFETCH(int, year);
    QString got;
    QString error;
    // No row expects -5, so even a year of 0 has to be written by the converter to pass.
    int gotYear = -5;
    const bool ok = CalendarSpec::toCron(trigger, &got, &gotYear, &error);
    if (year < 0) {
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(got, fields);
    QCOMPARE(gotYear, year);
}

// Bytes other than the letters, digits and underscores in these rows become \x and two hex digits,
// after the prefix ondavia-. The hyphen is escaped as well, and ö becomes two escapes, one for
// each UTF-8 byte.
void TestSchedulerBackends::unitNames_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("unit");
    QTest::newRow("editor name") << "Ondavia 185_Unknown_Wed_Dec_16_14_51_35_2026"
                                 << "ondavia-Ondavia\\x20185_Unknown_Wed_Dec_16_14_51_35_2026";
    QTest::newRow("path tricks") << "../x/y" << "ondavia-\\x2e\\x2e\\x2fx\\x2fy";
    QTest::newRow("utf-8") << QString::fromUtf8("Köln") << "ondavia-K\\xc3\\xb6ln";
    QTest::newRow("shell") << "$(rm -rf)`;'" << "ondavia-\\x24\\x28rm\\x20\\x2drf\\x29\\x60\\x3b\\x27";
}

void TestSchedulerBackends::unitNames()
{
    QFETCH(QString, task);
    QFETCH(QString, unit);
    const QString made = UnitName::fromTaskName(task);
    QCOMPARE(made, unit);
    QVERIFY(!made.contains(QLatin1Char('/')));
    // The escaping must be reversible, while names without the prefix or with a cut-off escape
    // give an empty result instead of a guess.
    QCOMPARE(UnitName::toTaskName(made), task);
    QCOMPARE(UnitName::toTaskName(QStringLiteral("other-unit")), QString());
    QCOMPARE(UnitName::toTaskName(QStringLiteral("ondavia-bad\\x2")), QString());
}

void TestSchedulerBackends::systemdUnits()
{
    const QString folder = m_dir.path() + QStringLiteral("/units");
    const QString log = m_dir.path() + QStringLiteral("/systemctl.log");
    // This systemctl only appends its arguments to the log, one line per call, so the units are
    // written but no manager learns of them.
    const QString systemctl = writeScript(m_dir.path() + QStringLiteral("/systemctl"),
                                          QStringLiteral("echo \"$*\" >> '%1'\nexit 0\n").arg(log));
    SystemdTimerBackend backend(folder, systemctl, QStringLiteral("/usr/bin/systemd-run"));

    ScheduledTask task = sampleTask(QStringLiteral("Ondavia 185_Jazz"), at(2031, 5, 17, 20, 5));
    QString error;
    QVERIFY2(backend.createTask(task, false, &error), qPrintable(error));
    const QString timer = readAll(backend.timerPath(task.name));
    const QString service = readAll(backend.servicePath(task.name));
    QVERIFY(backend.timerPath(task.name).endsWith(QStringLiteral("/ondavia-Ondavia\\x20185_Jazz.timer")));

    QVERIFY2(timer.contains(QStringLiteral("\nOnCalendar=2031-05-17 20:05:00\n")), qPrintable(timer));
    QVERIFY(timer.contains(QStringLiteral("\nUnit=ondavia-Ondavia\\x20185_Jazz.service\n")));
    QVERIFY(timer.contains(QStringLiteral("\nWantedBy=timers.target\n")));
    // The comment is one line without specifiers.
    QVERIFY(timer.contains(QStringLiteral("\nDescription=100%% jazz all night\n")));
    // Every argument is quoted; $ and % cannot expand.
    QVERIFY2(service.contains(QStringLiteral(
                     "ExecStart=\"/usr/bin/systemd-run\" --user --collect --quiet --no-block -- "
                     "\"/opt/My Radio/Ondavia\" \"/scheduled\" \"it's $$HOME \\\"x\\\"\"\n")),
             qPrintable(service));
    // A one-time task removes itself once it has run.
    QVERIFY(service.contains(QStringLiteral(" --user disable \"ondavia-Ondavia\\\\x20185_Jazz.timer\"")));
    QVERIFY(service.contains(QStringLiteral(" -f -- \"") + folder));

    // The whole log is compared, so the order is part of the contract: the manager rereads its
    // unit files first, then the timer is enabled, then restarted so that it runs with the new
    // times.
    QCOMPARE(readAll(log), QStringLiteral("--user daemon-reload\n"
                                          "--user enable ondavia-Ondavia\\x20185_Jazz.timer\n"
                                          "--user restart ondavia-Ondavia\\x20185_Jazz.timer\n"));

    // It reads back as it was written.
    const QList<ScheduledTask> listed = backend.listTasks(&error);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().name, task.name);
    QCOMPARE(listed.first().arguments, task.arguments);
    // The line break is back, although the Description line has a space in its place, so the
    // listed comment cannot come from that line alone.
    QCOMPARE(listed.first().comment, task.comment);
    QCOMPARE(listed.first().trigger, task.trigger);

    // Same name again fails unless replacing.
    QVERIFY(!backend.createTask(task, false, &error));
    TaskTrigger daily = task.trigger;
    daily.TriggerType = TaskTrigger::Daily;
    daily.Type.Daily.DaysInterval = 1;
    task.trigger = daily;
    task.deleteWhenDone = false;
    QVERIFY(backend.createTask(task, true, &error));
    QVERIFY(readAll(backend.timerPath(task.name)).contains(QStringLiteral("OnCalendar=*-*-* 20:05:00")));
    // A repeating task must not carry the step that removes it after a run.
    QVERIFY(!readAll(backend.servicePath(task.name)).contains(QStringLiteral("ExecStartPost")));

    QFile::remove(log);
    QVERIFY(backend.deleteTask(task.name, &error));
    QVERIFY(!QFile::exists(backend.timerPath(task.name)));
    QVERIFY(!QFile::exists(backend.servicePath(task.name)));
    QVERIFY(readAll(log).startsWith(QStringLiteral("--user disable ondavia-Ondavia\\x20185_Jazz.timer --now\n")));
    QVERIFY(!backend.deleteTask(task.name, &error));
    QVERIFY(error.contains(QStringLiteral("does not exist")));

    // Escaping makes a name longer; one too long for a unit is refused.
    const ScheduledTask tooLong = sampleTask(QString(70, QChar(0xE9)), at(2031, 5, 17, 20, 5));
    // Each é is two UTF-8 bytes and each byte becomes four characters, so 70 of them make 560, far
    // beyond the 255 a unit name can have.
    QVERIFY(!backend.createTask(tooLong, false, &error));
    QVERIFY(error.contains(QStringLiteral("too long")));
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
}

void TestSchedulerBackends::systemdUnitsVerify()
{
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        ONDAVIA_MISSING("systemd-analyze is not installed");
    const QString folder = m_dir.path() + QStringLiteral("/verify");
    const QString systemctl = writeScript(m_dir.path() + QStringLiteral("/ok-systemctl"),
                                          QStringLiteral("exit 0\n"));
    SystemdTimerBackend backend(folder, systemctl, QStringLiteral("/usr/bin/systemd-run"));
    const ScheduledTask task = sampleTask(QStringLiteral("Ondavia 185_Verify"), at(2031, 5, 17, 20, 5));
    QString error;
    QVERIFY(backend.createTask(task, false, &error));

    // systemd itself reads the units without a complaint.
    QProcess p;
    p.start(analyze, {QStringLiteral("verify"), QStringLiteral("--man=no"),
                      backend.timerPath(task.name), backend.servicePath(task.name)});
    QVERIFY(p.waitForFinished(20000));
    // Both outputs are collected because systemd-analyze can print a warning and still exit with
    // 0.
    const QByteArray complaints = p.readAllStandardError() + p.readAllStandardOutput();
    QVERIFY2(p.exitCode() == 0 && complaints.trimmed().isEmpty(), complaints.constData());
}

void TestSchedulerBackends::systemdFailureRestores()
{
    const QString folder = m_dir.path() + QStringLiteral("/restore");
    // Its presence alone decides whether restart fails, so one script serves both the working
    // first creation and the failing replacement.
    const QString flag = m_dir.path() + QStringLiteral("/fail-restart");
    // Fails "restart" while the flag file exists.
    const QString systemctl = writeScript(
            m_dir.path() + QStringLiteral("/flaky-systemctl"),
            QStringLiteral("case \"$*\" in *restart*) [ -f '%1' ] && { echo 'Unit failed' >&2; exit 1; };; esac\nexit 0\n")
                    .arg(flag));
    SystemdTimerBackend backend(folder, systemctl, QStringLiteral("/usr/bin/systemd-run"));
    ScheduledTask task = sampleTask(QStringLiteral("keep"), at(2031, 5, 17, 20, 5));
    QString error;
    QVERIFY(backend.createTask(task, false, &error));
    const QString timerBefore = readAll(backend.timerPath(task.name));
    const QString serviceBefore = readAll(backend.servicePath(task.name));

    QFile(flag).open(QIODevice::WriteOnly);
    // A different hour gives different unit text, so the comparisons below can tell a restored
    // timer from a new one.
    task.trigger.wStartHour = 5;
    QVERIFY(!backend.createTask(task, true, &error));
    QVERIFY2(error.contains(QStringLiteral("Unit failed")), qPrintable(error));
    QCOMPARE(readAll(backend.timerPath(task.name)), timerBefore);
    QCOMPARE(readAll(backend.servicePath(task.name)), serviceBefore);

    // A new task that cannot be armed leaves no files behind.
    ScheduledTask fresh = sampleTask(QStringLiteral("fresh"), at(2031, 5, 17, 20, 5));
    QVERIFY(!backend.createTask(fresh, false, &error));
    QVERIFY(!QFile::exists(backend.timerPath(fresh.name)));
    QVERIFY(!QFile::exists(backend.servicePath(fresh.name)));
}

void TestSchedulerBackends::crontabKeepsOtherLines()
{
    const QString store = m_dir.path() + QStringLiteral("/crontab.txt");
    const QString crontab = fakeCrontab(m_dir.path() + QStringLiteral("/crontab"), store);
    CrontabBackend backend(crontab);
    backend.setNow(QDateTime(QDate(2026, 12, 16), QTime(12, 0)));

    QString error;
    // No table exists yet, so crontab -l fails with status 1. That has to count as an empty list,
    // not an error.
    QVERIFY(backend.listTasks(&error).isEmpty());
    QVERIFY(error.isEmpty());

    QFile f(store);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A setting, a comment and a job of the user's own, which creating and deleting a task must
    // hand back byte for byte.
    f.write("MAILTO=me@example.org\n# my own job\n*/5 * * * * /usr/bin/backup\n");
    f.close();

    TaskTrigger daily = at(2026, 1, 1, 6, 30);
    daily.TriggerType = TaskTrigger::Daily;
    daily.Type.Daily.DaysInterval = 1;
    const ScheduledTask task = sampleTask(QStringLiteral("Morning"), daily);
    QVERIFY2(backend.createTask(task, false, &error), qPrintable(error));
    const QString text = readAll(store);
    QVERIFY(text.startsWith(QStringLiteral("MAILTO=me@example.org\n# my own job\n*/5 * * * * /usr/bin/backup\n# ondavia-task ")));
    QCOMPARE(backend.listTasks(&error).size(), 1);
    QCOMPARE(backend.listTasks(&error).first().arguments, task.arguments);

    QVERIFY(!backend.createTask(task, false, &error));
    QVERIFY(backend.deleteTask(task.name, &error));
    QCOMPARE(readAll(store), QStringLiteral("MAILTO=me@example.org\n# my own job\n*/5 * * * * /usr/bin/backup\n"));
    QVERIFY(!backend.deleteTask(task.name, &error));
}

void TestSchedulerBackends::crontabReplaceAndPurge()
{
    const QString store = m_dir.path() + QStringLiteral("/crontab2.txt");
    const QString crontab = fakeCrontab(m_dir.path() + QStringLiteral("/crontab2"), store);
    CrontabBackend backend(crontab);
    backend.setNow(QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
    QString error;
    const ScheduledTask past = sampleTask(QStringLiteral("yesterday"), at(2026, 12, 15, 20, 0));
    const ScheduledTask future = sampleTask(QStringLiteral("tomorrow"), at(2026, 12, 17, 20, 0));
    // At noon on 16 December, 15 December 20:00 is already over. Creating this task still
    // succeeds, and the next createTask drops it.
    QVERIFY(backend.createTask(past, false, &error));
    QVERIFY(backend.createTask(future, false, &error));
    // The one-time task whose time has gone is dropped at the next change.
    QStringList names;
    for (const ScheduledTask &t : backend.listTasks(&error))
        names << t.name;
    QCOMPARE(names, QStringList{QStringLiteral("tomorrow")});

    ScheduledTask moved = future;
    moved.trigger.wStartHour = 22;
    QVERIFY(backend.createTask(moved, true, &error));
    const QList<ScheduledTask> tasks = backend.listTasks(&error);
    QCOMPARE(tasks.size(), 1);
    QCOMPARE(tasks.first().trigger.wStartHour, quint16(22));
    // The time fields alone would match every 17 December, so the shell first compares the year
    // and runs the program in 2026 only. The % is written as \% because cron turns a bare one into
    // a line break.
    QVERIFY(readAll(store).contains(QStringLiteral("\n0 22 17 12 * [ \"$(date +\\%Y)\" = \"2026\" ] && ")));
}

void TestSchedulerBackends::crontabQuoting()
{
    TaskTrigger daily = at(2026, 1, 1, 6, 30);
    daily.TriggerType = TaskTrigger::Daily;
    daily.Type.Daily.DaysInterval = 1;
    ScheduledTask task = sampleTask(QStringLiteral("q"), daily);
    task.arguments << QStringLiteral("50%");
    QString line;
    QString error;
    QVERIFY(CrontabBackend::jobLine(task, {QStringLiteral("DISPLAY=:0")}, &line, &error));
    // An apostrophe cannot stand inside single quotes, so the quotes are closed, an escaped
    // apostrophe follows, and they are opened again. The variable goes before the program, where
    // the shell reads it as an assignment for that command.
    QCOMPARE(line, QStringLiteral("30 6 * * * DISPLAY=':0' '/opt/My Radio/Ondavia' '/scheduled' "
                                  "'it'\\''s $HOME \"x\"' '50\\%'"));

    // What the shell makes of it (after cron's own "\%" step) is the
    // argument list as given.
    QString command = line.section(QLatin1Char(' '), 5);
    command.replace(QStringLiteral("\\%"), QStringLiteral("%"));
    // printf repeats its format for each remaining argument, so every argument comes out in its
    // own brackets and a wrong split would show.
    command.replace(QStringLiteral("'/opt/My Radio/Ondavia'"), QStringLiteral("printf '[%s]\\n'"));
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    QVERIFY(sh.waitForFinished(5000));
    QCOMPARE(QString::fromUtf8(sh.readAllStandardOutput()),
             QStringLiteral("[/scheduled]\n[it's $HOME \"x\"]\n[50%]\n"));

    // A crontab entry is one line, so an argument with a line break cannot be written and the job
    // is refused.
    task.arguments << QStringLiteral("two\nlines");
    QVERIFY(!CrontabBackend::jobLine(task, {}, &line, &error));
}

void TestSchedulerBackends::fileBackendSkipsDamagedFiles()
{
    const QString folder = m_dir.path() + QStringLiteral("/files");
    FileSchedulerBackend backend(folder);
    QString error;
    QVERIFY(backend.createTask(sampleTask(QStringLiteral("good"), at(2031, 1, 1, 1, 1)), false, &error));
    QFile bad(folder + QStringLiteral("/ondavia-bad.json"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("{ not json");
    bad.close();
    const QList<ScheduledTask> tasks = backend.listTasks(&error);
    // The unreadable file costs only its own task, and the good one is still listed.
    QCOMPARE(tasks.size(), 1);
    QCOMPARE(tasks.first().name, QStringLiteral("good"));
    // A trigger no scheduler can run is refused before anything is written.
    TaskTrigger bogus = at(2031, 1, 1, 1, 1);
    bogus.TriggerType = 9;
    QVERIFY(!backend.createTask(sampleTask(QStringLiteral("bogus"), bogus), false, &error));
    QVERIFY(!QFile::exists(backend.filePath(QStringLiteral("bogus"))));
}

void TestSchedulerBackends::liveUserManager()
{
    if (!SystemdTimerBackend::userManagerAnswers())
        QSKIP("No systemd user manager answers here");
    // The units go to the manager's runtime folder, which is gone at the end
    // of the session, and are enabled for this run of the manager only.
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (runtime.isEmpty())
        QSKIP("No runtime folder");
    SystemdTimerBackend backend(runtime + QStringLiteral("/systemd/user"),
                                QStringLiteral("systemctl"),
                                QStandardPaths::findExecutable(QStringLiteral("systemd-run")));
    backend.setRuntimeOnly(true);
    ScheduledTask task;
    task.name = QStringLiteral("test %1").arg(QCoreApplication::applicationPid());
    task.program = QStringLiteral("/bin/true");
    // Far enough ahead that the timer is waiting, not firing, while the test looks at it.
    task.trigger = at(2099, 1, 1, 3, 0);
    task.deleteWhenDone = true;
    QString error;
    QVERIFY2(backend.createTask(task, false, &error), qPrintable(error));
    const QString unit = UnitName::fromTaskName(task.name) + QStringLiteral(".timer");
    QProcess p;
    p.start(QStringLiteral("systemctl"), {QStringLiteral("--user"), QStringLiteral("is-active"), unit});
    p.waitForFinished(5000);
    const QByteArray state = p.readAllStandardOutput().trimmed();
    // Deleted before the state is compared, as a failing QCOMPARE returns at once and would leave
    // the timer in the user's manager.
    QVERIFY(backend.deleteTask(task.name, &error));
    QCOMPARE(state, QByteArray("active"));
}

QTEST_GUILESS_MAIN(TestSchedulerBackends)
#include "tst_schedulerbackends.moc"
