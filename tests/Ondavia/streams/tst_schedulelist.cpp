// The schedule list: its file, ids, removal with the system task, and the
// due check on a fixed clock, with the scheduled starts it hands over.
#include "streams/eventstream.h"
#include "desktop/fileschedulerbackend.h"
#include "environment.h"
#include "messageboxes.h"
#include "schedulefixtures.h"
#include "streams/schedulelist.h"
#include "settingsfixture.h"
#include "presets/favoritesindex.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Set during static initialisation, before main runs, so the locale is in place before a test
// formats or parses anything. initTestCase checks the result, since nothing can be reported this
// early.
const bool s_cLocale = useCLocale();

// Monday.
const QDate Day1(2026, 12, 21);

// Keeps the scheduled starts that reach it.
class StartReceiver : public QObject
{
public:
    // Holds copies, because Qt deletes a posted event once it has been delivered.
    QList<Schedule> starts;
    bool event(QEvent *event) override
    {
        // The type check is what makes the cast below valid: events of this type are
        // EventConnectSchedule objects.
        if (event->type() == QEvent::Type(EventTypeConnectSchedule)) {
            starts << static_cast<EventConnectSchedule *>(event)->schedule();
            return true;
        }
        // Other events still need the base class, which handles timers and deferred deletion among
        // them.
        return QObject::event(event);
    }
};

// A file that cannot be opened gives the same empty result as an empty file, so a check that some
// text is missing also holds when there is no file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// init and cleanup run around each test function, and around each row of due, so a test starts
// with an empty list, a fresh profile and the clock at 07:00. Time moves only when a test calls
// checkAt, while the handed-over starts arrive through the real event loop.
class TestScheduleList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(s_cLocale); }
    void init();
    void cleanup();

    void defaultFileFollowsTheProfile();
    void saveAndLoadKeepTheRecords();
    void idsStayUnique();
    void replacingKeepsThePlace();
    void mergeReplacesAndAppends();
    void removalDeletesTheTaskFirst();
    void stationQuestions();

    void due_data();
    void due();
    void oneTimeFiresOnceAndLeavesTheFile();
    void earlierDayNeverFires();
    void dailyFiresEveryDayWithoutAStop();
    void twoOfOneMinuteFireOnePassApart();
    void emptyStationComesFromTheFavourites();
    void unresolvedStationIsNotHandedOver();

    void damagedFileIsKeptBeforeTheNextSave();
    void unwritableFileIsReported();

private:
    // The list's first check at `now`, and the starts it hands over.
    bool checkAt(const QDateTime &now);

    std::unique_ptr<SettingsFixture> m_settings;
    std::unique_ptr<ScheduleList> m_list;
    std::unique_ptr<StartReceiver> m_receiver;
    std::unique_ptr<QT_EXT::ScopedClock> m_clock;
    // Shared by the whole run; init gives each test function a folder of its own inside it.
    QTemporaryDir m_tasks;
};

void TestScheduleList::init()
{
    // Comes first because the list takes its default file from the profile that the fixture sets
    // up.
    m_settings = std::make_unique<SettingsFixture>();
    m_list = std::make_unique<ScheduleList>();
    m_receiver = std::make_unique<StartReceiver>();
    // The list gets a plain pointer, so the receiver must live longer than the list; cleanup keeps
    // to that order.
    m_list->setReceiver(m_receiver.get());
    // Stops the clock half an hour before the 07:30 that due uses, so no schedule there is due
    // until checkAt moves the time.
    m_clock = std::make_unique<QT_EXT::ScopedClock>(QDateTime(Day1, QTime(7, 0)));
    // The name is that of the function without the row, so the rows of a data test share one
    // folder.
    const QString folder = m_tasks.path() + QStringLiteral("/") + QTest::currentTestFunction();
    // The lambda copies the folder name because it runs long after init has returned. Each call
    // makes a new backend; what they have in common is the folder on disk, which lets a test look
    // at tasks through a backend of its own.
    PlatformDesktop::SchedulerBackend::setFactory(
        [folder] { return std::make_unique<PlatformDesktop::FileSchedulerBackend>(folder); });
}

// Takes things down so that nothing is used after it is gone: the list goes before the receiver it
// points to, and the settings go last.
void TestScheduleList::cleanup()
{
    PlatformDesktop::SchedulerBackend::setFactory(nullptr);
    m_clock.reset();
    m_list.reset();
    m_receiver.reset();
    m_settings.reset();
}

// One pass of the due check at a chosen time. True means that a start was handed over; the start
// itself reaches the receiver only later, so callers wait for it with QTRY_COMPARE.
bool TestScheduleList::checkAt(const QDateTime &now)
{
    m_clock->set(now);
    return m_list->checkSchedules();
}

void TestScheduleList::defaultFileFollowsTheProfile()
{
    QCOMPARE(QFileInfo(m_list->fileName()).fileName(), QStringLiteral("schedules.xml"));
    // Any file name would do for the comparison: only the folder counts, and the settings are
    // asked for it so that no path is fixed here.
    QCOMPARE(QFileInfo(m_list->fileName()).absolutePath(),
             QFileInfo(AppSettings::instance().GetDataFilePath(QStringLiteral("x"))).absolutePath());
    // The path need not exist, since setting the name does not touch the disk.
    m_list->setFileName(QStringLiteral("/tmp/elsewhere.xml"));
    QCOMPARE(m_list->fileName(), QStringLiteral("/tmp/elsewhere.xml"));
}

void TestScheduleList::saveAndLoadKeepTheRecords()
{
    // No file yet: an empty list and no message.
    QVERIFY(m_list->load());
    QVERIFY(m_list->isEmpty());

    // The second argument of addSchedule says whether to save at once. The first record is only
    // kept in memory; adding the second with true writes both.
    m_list->addSchedule(makeSchedule(Schedule::Daily, Day1, QTime(7, 30),
                                     scheduledStation(QStringLiteral("A"), QStringLiteral("Alpha"))),
                        false);
    m_list->addSchedule(makeSchedule(Schedule::Weekly, Day1, QTime(9, 15),
                                     scheduledStation(QStringLiteral("B"), QStringLiteral("Beta")), {1, 3}),
                        true);
    const QByteArray bytes = fileBytes(m_list->fileName());
    QVERIFY(bytes.startsWith("<?xml"));
    QVERIFY(bytes.contains("<schedules><schedule><id>"));
    // The XML is written without line breaks, so the tags checked above follow each other
    // directly.
    QVERIFY(!bytes.contains('\n'));

    // No name is set here either, so both lists use the default file of the same profile.
    ScheduleList again;
    QVERIFY(again.load());
    // The pointers lead to the records inside the list and hold only as long as the list keeps
    // them.
    QList<Schedule *> read;
    again.schedules(read);
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(0)->station().stationName(), QStringLiteral("Alpha"));
    QCOMPARE(read.at(1)->days(), (QList<int>{1, 3}));
    QCOMPARE(read.at(1)->startTime(), QTime(9, 15));
}

// Ids cannot rest on the time alone, or the three records would share one.
void TestScheduleList::idsStayUnique()
{
    // Added within one second (the clock stands still): ids still differ.
    QSet<quint32> ids;
    for (int i = 0; i < 3; ++i) {
        const quint32 id = m_list->addSchedule(
            makeSchedule(Schedule::Daily, Day1, QTime(8, i), scheduledStation(QStringLiteral("A"), "A")), false);
        // Zero is no valid id for a stored record.
        QVERIFY(id != 0);
        ids << id;
    }
    QCOMPARE(ids.size(), 3);
    QCOMPARE(m_list->count(), 3);
}

// addSchedule also serves as update: a record with a stored id takes the place of the old one,
// keeps its position and returns the same id.
void TestScheduleList::replacingKeepsThePlace()
{
    const quint32 first = m_list->addSchedule(
        makeSchedule(Schedule::Daily, Day1, QTime(8, 0), scheduledStation(QStringLiteral("A"), "A")), false);
    m_list->addSchedule(makeSchedule(Schedule::Daily, Day1, QTime(9, 0), scheduledStation(QStringLiteral("B"), "B")),
                        false);
    // A copy by value, so the new time reaches the list only through addSchedule.
    Schedule changed = *m_list->findSchedule(first);
    changed.setStartTime(QTime(8, 45));
    QCOMPARE(m_list->addSchedule(changed, false), first);
    QList<Schedule *> all;
    m_list->schedules(all);
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.first()->id(), first);
    QCOMPARE(all.first()->startTime(), QTime(8, 45));

    // A copy whose id is not stored comes in as a new record.
    changed.setId(12345);
    // The count goes from 2 to 3 and the first record stays as it is.
    QVERIFY(m_list->addSchedule(changed, false) != first);
    QCOMPARE(m_list->count(), 3);
}

// An imported list joins the stored one: records of a stored id replace
// it, the others come at the end with ids of their own.
void TestScheduleList::mergeReplacesAndAppends()
{
    const quint32 kept = m_list->addSchedule(
        makeSchedule(Schedule::Daily, Day1, QTime(8, 0), scheduledStation("A", "Alpha")), false);
    QTemporaryDir dir;
    ScheduleList imported;
    imported.setFileName(dir.path() + QStringLiteral("/imported.xml"));
    Schedule changed = *m_list->findSchedule(kept);
    changed.setStartTime(QTime(9, 30));
    // The copy of the stored record, under its id.
    imported.findSchedule(imported.addSchedule(changed, false))->setId(kept);
    // Saved only now, after the id of the first record has been put back, so the file carries that
    // id as well.
    imported.addSchedule(makeSchedule(Schedule::Weekly, Day1, QTime(10, 0), scheduledStation("B", "Beta"), {2}),
                         true);
    QCOMPARE(imported.count(), 2);
    // Merges a list loaded from the file rather than the one in memory, so the ids must survive
    // the XML for the match to work.
    ScheduleList reread;
    reread.setFileName(imported.fileName());
    QVERIFY(reread.load());

    m_list->merge(reread);
    QList<Schedule *> all;
    m_list->schedules(all);
    // One stored and two imported records give two and not three, because the changed one replaced
    // its original.
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0)->id(), kept);
    QCOMPARE(all.at(0)->startTime(), QTime(9, 30));
    QCOMPARE(all.at(1)->station().stationName(), QStringLiteral("Beta"));
    QVERIFY(all.at(1)->id() != kept);
}

// A schedule can have a matching task in the system scheduler, tied to it by its external name.
// Removing the schedule must remove the task too, and a failure there must not keep the record in
// the list.
void TestScheduleList::removalDeletesTheTaskFirst()
{
    const QString folder = m_tasks.path() + QStringLiteral("/removalDeletesTheTaskFirst");
    // Works on the folder that init gave to the factory, so it sees the tasks that the list
    // deletes through its own backend.
    PlatformDesktop::FileSchedulerBackend tasks(folder);
    PlatformDesktop::ScheduledTask task;
    task.name = QStringLiteral("Ondavia_Morning");
    task.program = QStringLiteral("/usr/bin/true");
    task.trigger.wBeginYear = 2026;
    task.trigger.wBeginMonth = 12;
    task.trigger.wBeginDay = 22;
    QString error;
    QVERIFY2(tasks.createTask(task, false, &error), qPrintable(error));

    Schedule withTask = makeSchedule(Schedule::Daily, Day1, QTime(8, 0), scheduledStation("A", "A"));
    // This name is the only link between record and task; without it the list would not know which
    // task to delete.
    withTask.setExternalName(task.name);
    const quint32 id = m_list->addSchedule(withTask, false);
    m_list->removeSchedule(*m_list->findSchedule(id));
    QVERIFY(m_list->isEmpty());
    QVERIFY(!tasks.hasTask(task.name));

    // A task that is gone already: the message, and the record goes all the same.
    const quint32 again = m_list->addSchedule(withTask, false);
    // Answers the message box in place of a user, so the test does not stop at a dialog, and
    // records what was shown.
    QT_EXT::ScopedMessageBoxAnswers boxes;
    m_list->removeSchedule(*m_list->findSchedule(again));
    QCOMPARE(boxes.count(), 1);
    // Only the start is compared, because the reason after the line break depends on the backend.
    QVERIFY(boxes.last().text.startsWith(QStringLiteral("Failed to delete external task.\n")));
    QVERIFY(m_list->isEmpty());
}

void TestScheduleList::stationQuestions()
{
    m_list->addSchedule(makeSchedule(Schedule::Daily, Day1, QTime(8, 0), scheduledStation("A", "A")), false);
    m_list->addSchedule(makeSchedule(Schedule::OneTime, Day1, QTime(9, 0), scheduledStation("B", "B")), false);
    m_list->addSchedule(makeSchedule(Schedule::Weekly, Day1, QTime(10, 0), scheduledStation("A", "A"), {2}), false);
    QVERIFY(m_list->isScheduled(QStringLiteral("A")));
    // Station ids are compared by exact case.
    QVERIFY(!m_list->isScheduled(QStringLiteral("a")));
    QList<Schedule *> forA;
    m_list->schedulesForStation(QStringLiteral("A"), forA);
    QCOMPARE(forA.size(), 2);
    const QString html = m_list->stationSchedulesHtml(QStringLiteral("A"));
    // The texts follow the order of the list, with the break only between them and none at the
    // end. A station without schedules gives an empty text.
    QCOMPARE(html, forA.at(0)->toHtml() + QStringLiteral("<br/>") + forA.at(1)->toHtml());
    QVERIFY(m_list->stationSchedulesHtml(QStringLiteral("C")).isEmpty());
}

// The frequencies are 1 for one time, 2 for daily, 3 for weekly and 0 for unset. In the day lists
// 1 is Monday and 3 is Wednesday; Day1 is a Monday, so Day1 plus two days is the Wednesday row.
void TestScheduleList::due_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QDate>("startDate");
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("fires");
    const QTime at(7, 30);
    QTest::newRow("one time at its minute") << 1 << Day1 << QList<int>{} << QDateTime(Day1, at) << true;
    // A one-time schedule may still start later on its day, so a program opened at 09:00 catches
    // up on 07:30.
    QTest::newRow("one time after its minute") << 1 << Day1 << QList<int>{} << QDateTime(Day1, QTime(9, 0)) << true;
    QTest::newRow("one time before its minute") << 1 << Day1 << QList<int>{} << QDateTime(Day1, QTime(7, 29, 59))
                                                << false;
    QTest::newRow("one time of tomorrow") << 1 << Day1.addDays(1) << QList<int>{} << QDateTime(Day1, at) << false;
    // Repeating schedules start only within their own minute: 07:30:50 still counts and 07:31:00
    // in the next row does not.
    QTest::newRow("daily in its minute") << 2 << Day1 << QList<int>{} << QDateTime(Day1, QTime(7, 30, 50)) << true;
    QTest::newRow("daily a minute late") << 2 << Day1 << QList<int>{} << QDateTime(Day1, QTime(7, 31)) << false;
    QTest::newRow("daily before its start date") << 2 << Day1.addDays(1) << QList<int>{} << QDateTime(Day1, at)
                                                 << false;
    QTest::newRow("weekly on Monday") << 3 << Day1 << QList<int>{1, 3} << QDateTime(Day1, at) << true;
    QTest::newRow("weekly on Tuesday") << 3 << Day1 << QList<int>{1, 3} << QDateTime(Day1.addDays(1), at) << false;
    QTest::newRow("weekly on Wednesday") << 3 << Day1 << QList<int>{1, 3} << QDateTime(Day1.addDays(2), at) << true;
    // Monday is among the days, but the start date is the Wednesday after it, and the start date
    // wins.
    QTest::newRow("weekly before its start date") << 3 << Day1.addDays(2) << QList<int>{1, 3} << QDateTime(Day1, at)
                                                  << false;
    // With no day chosen a weekly schedule has no day on which it could be due.
    QTest::newRow("weekly without days") << 3 << Day1 << QList<int>{} << QDateTime(Day1, at) << false;
    QTest::newRow("frequency unset") << 0 << Day1 << QList<int>{} << QDateTime(Day1, at) << false;
}

// Each row gets its own list with a single schedule at 07:30 and makes a single pass at the given
// time.
void TestScheduleList::due()
{
    QFETCH(int, frequency);
    QFETCH(QDate, startDate);
    QFETCH(QList<int>, days);
    QFETCH(QDateTime, now);
    QFETCH(bool, fires);
    m_list->addSchedule(makeSchedule(frequency, startDate, QTime(7, 30), scheduledStation("A", "A"), days), false);
    QCOMPARE(checkAt(now), fires);
    if (fires) {
        // Runs the event loop until the start has arrived, since the list delivers it after the
        // check has returned.
        QTRY_COMPARE(m_receiver->starts.size(), 1);
        QCOMPARE(m_receiver->starts.first().station().stationId(), QStringLiteral("A"));
    }
}

void TestScheduleList::oneTimeFiresOnceAndLeavesTheFile()
{
    Schedule once = makeSchedule(Schedule::OneTime, Day1, QTime(8, 0), scheduledStation("M", "Morning FM"));
    once.setFilePrefix(QStringLiteral("Morning"));
    // Not saved yet; the next call writes both records.
    m_list->addSchedule(once, false);
    m_list->addSchedule(makeSchedule(Schedule::Daily, Day1, QTime(12, 0), scheduledStation("N", "Noon FM")), true);
    QVERIFY(fileBytes(m_list->fileName()).contains("Morning FM"));

    // The program starts at 08:05.
    QVERIFY(checkAt(QDateTime(Day1, QTime(8, 5))));
    // The fired record leaves the file during the check itself, before the start is delivered, so
    // a restart straight afterwards would not fire it again.
    QVERIFY(!fileBytes(m_list->fileName()).contains("Morning FM"));
    QVERIFY(fileBytes(m_list->fileName()).contains("Noon FM"));
    QCOMPARE(m_list->count(), 1);
    // Handed over half a second later, not during the check.
    QVERIFY(m_receiver->starts.isEmpty());
    // The macro keeps processing events for up to five seconds, well beyond the delay of the
    // hand-over.
    QTRY_COMPARE(m_receiver->starts.size(), 1);
    const Schedule start = m_receiver->starts.first();
    // The record is gone from the list by now, so the start must carry its own copy of the prefix.
    QCOMPARE(start.filePrefix(), QStringLiteral("Morning"));
    QCOMPARE(start.recordType(), int(Schedule::SplitSongs)); // unset is split songs
    QCOMPARE(start.station().recordMode(), int(Schedule::SplitSongs));

    // The next pass finds nothing.
    QVERIFY(!checkAt(QDateTime(Day1, QTime(8, 5, 10))));
    // Reads the file once more: only the daily schedule is left.
    ScheduleList reloaded;
    QVERIFY(reloaded.load());
    QCOMPARE(reloaded.count(), 1);
}

// A one-time schedule whose day has passed is neither started nor removed. The record stays in the
// list and in the file.
void TestScheduleList::earlierDayNeverFires()
{
    m_list->addSchedule(makeSchedule(Schedule::OneTime, Day1.addDays(-1), QTime(8, 0), scheduledStation("Y", "Y")),
                        true);
    // The first minute of the day, the time of the schedule and the last minute: the time alone
    // must not match when the date is another.
    for (const QTime &time : {QTime(0, 0), QTime(8, 0), QTime(23, 59)})
        QVERIFY(!checkAt(QDateTime(Day1, time)));
    QCOMPARE(m_list->count(), 1);
    ScheduleList reloaded;
    QVERIFY(reloaded.load());
    QCOMPARE(reloaded.count(), 1);
}

// Follows one schedule over three days with a single list, so whatever the list remembers about a
// start must not block the next day.
void TestScheduleList::dailyFiresEveryDayWithoutAStop()
{
    m_list->addSchedule(makeSchedule(Schedule::Daily, Day1, QTime(7, 30), scheduledStation("D", "D")), false);
    // Started at 07:31: not that day.
    QVERIFY(!checkAt(QDateTime(Day1, QTime(7, 31))));
    // The next day at its minute, once in that minute.
    QVERIFY(checkAt(QDateTime(Day1.addDays(1), QTime(7, 30, 5))));
    // The check runs several times within a minute, so the list has to remember that this minute
    // has been served.
    QVERIFY(!checkAt(QDateTime(Day1.addDays(1), QTime(7, 30, 15))));
    QVERIFY(!checkAt(QDateTime(Day1.addDays(1), QTime(7, 30, 55))));
    // The day after, with no stream stopped in between, again.
    QVERIFY(checkAt(QDateTime(Day1.addDays(2), QTime(7, 30, 0))));
    // One start from the second day and one from the third; the late check on the first day added
    // none.
    QTRY_COMPARE(m_receiver->starts.size(), 2);
    // A reset of the fired flags within the minute does not start it twice.
    m_list->resetFired();
    // The flags have just been cleared and 07:30:40 lies in the minute that fired at 07:30:00, so
    // the list must also know when the schedule last fired.
    QVERIFY(!checkAt(QDateTime(Day1.addDays(2), QTime(7, 30, 40))));
    QCOMPARE(m_list->count(), 1);
}

// A pass hands over one start at most. The first record in the list goes first, the other waits
// for the next pass ten seconds later, and a third pass in the same minute finds nothing.
void TestScheduleList::twoOfOneMinuteFireOnePassApart()
{
    const quint32 first = m_list->addSchedule(
        makeSchedule(Schedule::Daily, Day1, QTime(8, 0), scheduledStation("F", "First")), false);
    const quint32 second = m_list->addSchedule(
        makeSchedule(Schedule::Daily, Day1, QTime(8, 0), scheduledStation("S", "Second")), false);
    QVERIFY(checkAt(QDateTime(Day1, QTime(8, 0, 0))));
    QTRY_COMPARE(m_receiver->starts.size(), 1);
    QCOMPARE(m_receiver->starts.at(0).id(), first);
    QVERIFY(checkAt(QDateTime(Day1, QTime(8, 0, 10))));
    QTRY_COMPARE(m_receiver->starts.size(), 2);
    QCOMPARE(m_receiver->starts.at(1).id(), second);
    QVERIFY(!checkAt(QDateTime(Day1, QTime(8, 0, 20))));
}

// A schedule may hold little more than the id of its station. When it is due, the list completes
// the station from the favourites by that id.
void TestScheduleList::emptyStationComesFromTheFavourites()
{
    Preset favorite = scheduledStation(QStringLiteral("FAV1"), QStringLiteral("Favourite FM"));
    // Registers a copy of its own, owned by the shared pointer.
    registerFavoriteStation(PresetPtr(new Preset(favorite)));
    Schedule schedule = makeSchedule(Schedule::Daily, Day1, QTime(8, 0),
                                     scheduledStation(QStringLiteral("FAV1"), QString(), false));
    schedule.setStartRecording(false);
    m_list->addSchedule(schedule, false);
    QVERIFY(checkAt(QDateTime(Day1, QTime(8, 0))));
    // Taken out before the start arrives. The name is there all the same, which shows that the
    // station is looked up during the check and not at delivery.
    forgetFavoriteStation(QStringLiteral("FAV1"));
    QTRY_COMPARE(m_receiver->starts.size(), 1);
    QCOMPARE(m_receiver->starts.first().station().stationName(), QStringLiteral("Favourite FM"));
    // Play only: the station is not asked to record.
    QCOMPARE(m_receiver->starts.first().station().recordMode(), 0);
}

// A due schedule whose station is in no favourites list gives no start. A one-time schedule is
// removed all the same, since it could not start later.
void TestScheduleList::unresolvedStationIsNotHandedOver()
{
    m_list->addSchedule(makeSchedule(Schedule::OneTime, Day1, QTime(8, 0),
                                     scheduledStation(QStringLiteral("GONE"), QStringLiteral("Gone FM"), false)),
                        false);
    m_list->addSchedule(makeSchedule(Schedule::Daily, Day1, QTime(8, 1), scheduledStation("OK", "Still FM")), true);
    // Both expectations have to be set before the check that logs them; Qt Test fails the test if
    // one of the messages does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be found")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("one-time schedule .* is removed")));
    // The schedule is due, yet the result is false because nothing was handed over.
    QVERIFY(!checkAt(QDateTime(Day1, QTime(8, 0, 30))));
    // Its time is past: out of the list and out of the file.
    QCOMPARE(m_list->count(), 1);
    // The file held both records after the save above, so the check itself must have written it
    // again.
    QVERIFY(!fileBytes(m_list->fileName()).contains("GONE"));
    // The next schedule's start is the first one handed over.
    QVERIFY(checkAt(QDateTime(Day1, QTime(8, 1))));
    // Exactly one start in total shows that nothing was sent for the missing station, not even
    // late.
    QTRY_COMPARE(m_receiver->starts.size(), 1);
    QCOMPARE(m_receiver->starts.first().station().stationName(), QStringLiteral("Still FM"));
}

// A file that loads only in part must not be lost to the next save, which would write just the
// records that could be read. The list therefore copies the damaged file before it first writes
// over it.
void TestScheduleList::damagedFileIsKeptBeforeTheNextSave()
{
    m_list->addSchedule(makeSchedule(Schedule::Daily, Day1, QTime(7, 0), scheduledStation("A", "Alpha")), false);
    m_list->addSchedule(makeSchedule(Schedule::Daily, Day1, QTime(8, 0), scheduledStation("B", "Beta")), false);
    m_list->addSchedule(makeSchedule(Schedule::Daily, Day1, QTime(9, 0), scheduledStation("C", "Gamma")), true);
    const QString path = m_list->fileName();
    QByteArray whole = fileBytes(path);
    // Cuts inside the third record, just before its station name: two records are complete and the
    // third has no end.
    const QByteArray truncated = whole.left(whole.indexOf("Gamma"));
    {
        // The block closes the file, so the shortened content is on disk before the list loads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(truncated);
    }

    ScheduleList damaged;
    QT_EXT::ScopedMessageBoxAnswers boxes;
    QVERIFY(!damaged.load());
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().kind, QT_EXT::MessageBoxRequest::Critical);
    QVERIFY(!damaged.lastError().isEmpty());
    QCOMPARE(damaged.count(), 2); // the records before the damage
    // Loading alone makes no copy; that waits until a save is about to replace the file.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".1.bak")));

    damaged.addSchedule(makeSchedule(Schedule::Daily, Day1, QTime(10, 0), scheduledStation("D", "Delta")), true);
    // The copy must equal the damaged bytes exactly, so the lost part can still be looked at.
    QCOMPARE(fileBytes(path + QStringLiteral(".1.bak")), truncated);
    // The new file is whole and holds what the list holds.
    ScheduleList reread;
    QVERIFY(reread.load());
    // The two records that were read plus the one just added.
    QCOMPARE(reread.count(), 3);
    // One copy of the damaged file: later saves write over a sound one.
    damaged.save();
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".2.bak")));
    // Still the one message from loading: neither the backup nor the saves show another.
    QCOMPARE(boxes.count(), 1);
}

// A save that fails shows one message, keeps the reason in lastError and leaves the records in
// memory.
void TestScheduleList::unwritableFileIsReported()
{
    QTemporaryDir dir;
    // The folders do not exist, so there is no place in which the file could be created.
    m_list->setFileName(dir.path() + QStringLiteral("/missing/folder/schedules.xml"));
    QT_EXT::ScopedMessageBoxAnswers boxes;
    // Added without saving, so the single message counted below comes from the explicit save.
    m_list->addSchedule(makeSchedule(Schedule::Daily, Day1, QTime(7, 0), scheduledStation("A", "A")), false);
    QVERIFY(!m_list->save());
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.contains(QStringLiteral("not saved")));
    QVERIFY(!m_list->lastError().isEmpty());
    QCOMPARE(m_list->count(), 1);
}

// The event loop that delivers the starts needs the application object this macro creates. The moc
// output is included below since the test class is defined in this source file.
QTEST_MAIN(TestScheduleList)
#include "tst_schedulelist.moc"
