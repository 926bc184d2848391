/*
 * Exercises how a Schedule turns a start time, a duration and a recurrence into the fields of a
 * TaskTrigger record, and back. The usual path is a fresh Schedule, one setter, then trigger()
 * read field by field, so the recurrence tests share no object. A slot ending in _data supplies
 * rows, and Qt Test runs its namesake once per row. Two day numberings meet here: setWeeklyDays()
 * counts from Monday, while setWeeklyDaysText() and dayChoices() count from Sunday.
 */
#include "schedule.h"

#include <QLocale>
#include <QtTest>

using QT_EXT::Schedule;
using QT_EXT::TaskTrigger;

class TestSchedule : public QObject
{
    Q_OBJECT

private slots:
    void newRecordIsOneTime();
    void startFillsTrigger();
    void endTime();
    void repeatSetters();
    void weeklyDays_data();
    void weeklyDays();
    void weeklyDaysText_data();
    void weeklyDaysText();
    void monthlyDateText_data();
    void monthlyDateText();
    void setTriggerSetsStart();
    void choices();
};

void TestSchedule::newRecordIsOneTime()
{
    Schedule s;
    TaskTrigger t;
    s.trigger(&t);
    QCOMPARE(t.cbTriggerSize, quint16(48));
    QCOMPARE(t.TriggerType, quint32(TaskTrigger::Once));
    TaskTrigger zero;
    // Beyond the two fields above, the whole record must equal a default-constructed one, so a new
    // Schedule adds nothing of its own to it.
    QCOMPARE(t, zero);
    QVERIFY(s.start().isNull());
    QVERIFY(s.taskName().isEmpty() && s.applicationName().isEmpty() && s.password().isEmpty());
}

void TestSchedule::startFillsTrigger()
{
    Schedule s;
    // The 59 seconds must survive in start(), although the trigger fields checked below go no
    // finer than the minute.
    const QDateTime start(QDate(2027, 3, 14), QTime(21, 5, 59));
    s.setStart(start);
    const TaskTrigger t = s.trigger();
    QCOMPARE(s.start(), start);
    QCOMPARE(t.wBeginYear, quint16(2027));
    QCOMPARE(t.wBeginMonth, quint16(3));
    QCOMPARE(t.wBeginDay, quint16(14));
    QCOMPARE(t.wStartHour, quint16(21));
    QCOMPARE(t.wStartMinute, quint16(5));
}

void TestSchedule::endTime()
{
    Schedule s;
    // The duration counts minutes: 23:00 plus 90 is 00:30 the next day, which here also crosses
    // from January into February.
    s.setStart(QDateTime(QDate(2027, 1, 31), QTime(23, 0)));
    s.setDuration(90);
    QCOMPARE(s.duration(), 90u);
    QCOMPARE(s.endTime(), QDateTime(QDate(2027, 2, 1), QTime(0, 30)));
}

void TestSchedule::repeatSetters()
{
    Schedule s;
    // One Schedule goes through all four recurrences, so each setter must also replace the
    // TriggerType left by the one before it.
    s.setDaily();
    QCOMPARE(s.trigger().TriggerType, quint32(TaskTrigger::Daily));
    QCOMPARE(s.trigger().Type.Daily.DaysInterval, quint16(1));
    s.setDaily(3);
    QCOMPARE(s.trigger().Type.Daily.DaysInterval, quint16(3));

    // The days are a bit mask with Sunday as bit 0, so 2 | 8 is Monday and Wednesday, stored as
    // 10.
    s.setWeekly(2 | 8, 2);
    QCOMPARE(s.trigger().TriggerType, quint32(TaskTrigger::Weekly));
    QCOMPARE(s.trigger().Type.Weekly.rgfDaysOfTheWeek, quint16(10));
    QCOMPARE(s.trigger().Type.Weekly.WeeksInterval, quint16(2));

    // Bit 0 stands for the first day or month: 0x5 is days 1 and 3, 0x801 is January and December.
    s.setMonthlyDate(0x5, 0x801);
    QCOMPARE(s.trigger().TriggerType, quint32(TaskTrigger::MonthlyDate));
    QCOMPARE(s.trigger().Type.MonthlyDate.rgfDays, quint32(5));
    QCOMPARE(s.trigger().Type.MonthlyDate.rgfMonths, quint16(0x801));

    // The week is a plain number, but the other two are masks: 64 is bit 6, Saturday, and 4095 has
    // the twelve month bits set.
    s.setMonthlyDayOfWeek(5, 64, 4095);
    QCOMPARE(s.trigger().TriggerType, quint32(TaskTrigger::MonthlyDayOfWeek));
    QCOMPARE(s.trigger().Type.MonthlyDOW.wWhichWeek, quint16(5));
    QCOMPARE(s.trigger().Type.MonthlyDOW.rgfDaysOfTheWeek, quint16(64));
    QCOMPARE(s.trigger().Type.MonthlyDOW.rgfMonths, quint16(4095));
}

void TestSchedule::weeklyDays_data()
{
    QTest::addColumn<QList<int>>("days");
    // In the mask Sunday is bit 0, so days 1 to 6 become 1 << day and 7 wraps round to bit 0: {1,
    // 7} gives 2 + 1 = 3.
    QTest::addColumn<int>("mask");
    // Monday is 1 and Sunday 7 here.
    QTest::newRow("Monday and Sunday") << QList<int>{1, 7} << 3;
    QTest::newRow("Saturday") << QList<int>{6} << 64;
    QTest::newRow("whole week") << QList<int>{1, 2, 3, 4, 5, 6, 7} << 127;
    // Numbers outside 1 to 7 are skipped without ending the list, so the 3 after them still
    // counts: 1 << 3 = 8.
    QTest::newRow("others add nothing") << QList<int>{0, 8, -1, 3} << 8;
    QTest::newRow("none") << QList<int>{} << 0;
}

void TestSchedule::weeklyDays()
{
    QFETCH(QList<int>, days);
    QFETCH(int, mask);
    Schedule s;
    s.setWeeklyDays(days);
    QCOMPARE(s.trigger().TriggerType, quint32(TaskTrigger::Weekly));
    QCOMPARE(int(s.trigger().Type.Weekly.rgfDaysOfTheWeek), mask);
    QCOMPARE(s.trigger().Type.Weekly.WeeksInterval, quint16(1));
}

void TestSchedule::weeklyDaysText_data()
{
    QTest::addColumn<QString>("text");
    // Counting from Sunday, day n is bit n - 1, so "1,7" gives 1 + 64 = 65.
    QTest::addColumn<int>("mask");
    // Sunday is 1 and Saturday 7 here.
    QTest::newRow("1,7") << "1,7" << 65;
    QTest::newRow("2,x,3 stops at x") << "2,x,3" << 2;
    // A zero ends the text list, unlike in setWeeklyDays(), where it is skipped and later days
    // still count.
    QTest::newRow("0 ends the list") << "2,0,3" << 2;
    // Empty items are passed over and do not end the list: 1 and 4 give 1 + 8 = 9.
    QTest::newRow("repeated commas") << "1,,,4" << 9;
    QTest::newRow("out of range adds nothing") << "9,3" << 4;
    QTest::newRow("empty") << "" << 0;
}

void TestSchedule::weeklyDaysText()
{
    QFETCH(QString, text);
    QFETCH(int, mask);
    Schedule s;
    s.setWeeklyDaysText(text);
    QCOMPARE(s.trigger().TriggerType, quint32(TaskTrigger::Weekly));
    QCOMPARE(int(s.trigger().Type.Weekly.rgfDaysOfTheWeek), mask);
    QCOMPARE(s.trigger().Type.Weekly.WeeksInterval, quint16(1));
}

void TestSchedule::monthlyDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("days");
    QTest::newRow("1,31") << "1,31" << ((1u << 0) | (1u << 30));
    QTest::newRow("15") << "15" << (1u << 14);
    QTest::newRow("stops at text") << "3,abc,4" << (1u << 2);
    // Day 40 has no bit in a 32-bit mask; it is dropped and reading goes on to 2.
    QTest::newRow("too large ignored") << "40,2" << (1u << 1);
}

void TestSchedule::monthlyDateText()
{
    QFETCH(QString, text);
    QFETCH(quint32, days);
    Schedule s;
    s.setMonthlyDateText(text);
    QCOMPARE(s.trigger().TriggerType, quint32(TaskTrigger::MonthlyDate));
    QCOMPARE(s.trigger().Type.MonthlyDate.rgfDays, days);
    // The text names days only, so the trigger must cover all twelve months.
    QCOMPARE(s.trigger().Type.MonthlyDate.rgfMonths, quint16(4095));
}

void TestSchedule::setTriggerSetsStart()
{
    TaskTrigger t;
    t.wBeginYear = 2028;
    t.wBeginMonth = 2;
    // 29 February exists in 2028 but not in most years, so the date is valid only if year, month
    // and day are taken over together.
    t.wBeginDay = 29;
    t.wStartHour = 6;
    t.wStartMinute = 45;
    t.TriggerType = TaskTrigger::Daily;
    t.Type.Daily.DaysInterval = 1;
    Schedule s;
    s.setTrigger(t);
    QCOMPARE(s.start(), QDateTime(QDate(2028, 2, 29), QTime(6, 45, 0)));
    QCOMPARE(s.trigger(), t);

    // The text holds 151 numbers, one plus 150 repeats, and the reader stops at 100 entries.
    QCOMPARE(Schedule::readNumberList(QString::number(1) + QString(",1").repeated(150)).size(), 100);
}

void TestSchedule::choices()
{
    QVector<Schedule::Choice> frequencies;
    Schedule::frequencyChoices(frequencies);
    QCOMPARE(frequencies.size(), 3);
    QCOMPARE(frequencies.at(0)->first, QStringLiteral("One Time"));
    QCOMPARE(frequencies.at(0)->second, 1);
    QCOMPARE(frequencies.at(2)->first, QStringLiteral("Weekly"));
    // The numbers paired with the labels start at 1, so the entry at index 2 carries 3.
    QCOMPARE(frequencies.at(2)->second, 3);

    // The expected day names are English, so the default locale is fixed first. It stays set for
    // the rest of the process.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVector<Schedule::Choice> days;
    Schedule::dayChoices(days);
    QCOMPARE(days.size(), 7);
    QCOMPARE(days.at(0)->first, QStringLiteral("Sunday"));
    QCOMPARE(days.at(0)->second, 1);
    QCOMPARE(days.at(1)->first, QStringLiteral("Monday"));
    QCOMPARE(days.at(6)->first, QStringLiteral("Saturday"));
    QCOMPARE(days.at(6)->second, 7);
}

QTEST_GUILESS_MAIN(TestSchedule)
#include "tst_schedule.moc"
