/*
 * Fills a task trigger record from a start time and one repeat rule. Each repeat setter writes the
 * trigger type together with the fields that belong to it, so the last one called decides how the
 * task repeats. The list and text setters first turn day numbers into a bit mask and then call the
 * plain setters.
 */
#include "schedule.h"

#include <QLocale>

namespace QT_EXT {

Schedule::Schedule(QObject *parent) : QObject(parent) {}

void Schedule::setStart(const QDateTime &start)
{
    // The full start stays here, while the trigger holds it only to the minute.
    m_start = start;
    const QDate d = start.date();
    const QTime t = start.time();
    m_trigger.wBeginYear = quint16(d.year());
    m_trigger.wBeginMonth = quint16(d.month());
    m_trigger.wBeginDay = quint16(d.day());
    m_trigger.wStartHour = quint16(t.hour());
    m_trigger.wStartMinute = quint16(t.minute());
}

QDateTime Schedule::endTime() const
{
    // Widened before multiplying, so a long duration does not overflow 32 bits; 90 minutes gives
    // 5400 seconds.
    return m_start.addSecs(qint64(m_trigger.MinutesDuration) * 60);
}

void Schedule::trigger(TaskTrigger *destination) const
{
    if (destination)
        *destination = m_trigger;
}

void Schedule::setTrigger(const TaskTrigger &trigger)
{
    m_trigger = trigger;
    // Rebuilds the start from the record so that both agree; the seconds become 0.
    setStart(QDateTime(QDate(trigger.wBeginYear, trigger.wBeginMonth, trigger.wBeginDay),
                       QTime(trigger.wStartHour, trigger.wStartMinute, 0)));
}

void Schedule::setDaily(quint16 daysInterval)
{
    m_trigger.TriggerType = TaskTrigger::Daily;
    m_trigger.Type.Daily.DaysInterval = daysInterval;
}

void Schedule::setWeekly(quint16 weekDays, quint16 weeksInterval)
{
    m_trigger.TriggerType = TaskTrigger::Weekly;
    m_trigger.Type.Weekly.rgfDaysOfTheWeek = weekDays;
    m_trigger.Type.Weekly.WeeksInterval = weeksInterval;
}

void Schedule::setWeeklyDays(const QList<int> &days)
{
    // Days 1, 3 and 7 give 2 + 8 + 1 = 11. Numbers outside 1 to 7 are skipped.
    quint16 mask = 0;
    for (const int day : days) {
        if (day >= 1 && day <= 6)
            mask |= quint16(1 << day); // Monday 2 ... Saturday 64
        else if (day == 7)
            mask |= 1; // Sunday
    }
    setWeekly(mask, 1);
}

void Schedule::setWeeklyDaysText(const QString &text)
{
    quint16 mask = 0;
    for (const int day : readNumberList(text)) {
        // Here Sunday is 1, unlike in setWeeklyDays(), so the shift is one less: "1,3" gives 1 + 4
        // = 5, Sunday and Tuesday.
        if (day >= 1 && day <= 7)
            mask |= quint16(1 << (day - 1));
    }
    setWeekly(mask, 1);
}

void Schedule::setMonthlyDate(quint32 days, quint16 months)
{
    m_trigger.TriggerType = TaskTrigger::MonthlyDate;
    m_trigger.Type.MonthlyDate.rgfDays = days;
    m_trigger.Type.MonthlyDate.rgfMonths = months;
}

void Schedule::setMonthlyDateText(const QString &text)
{
    quint32 days = 0;
    for (const int day : readNumberList(text)) {
        if (day >= 1 && day <= 32)
            days |= quint32(1) << (day - 1);
    }
    // 4095 sets all twelve month bits. The text "1,15" gives the day mask 1 + 16384 = 16385.
    setMonthlyDate(days, 4095);
}

void Schedule::setMonthlyDayOfWeek(quint16 whichWeek, quint16 weekDays, quint16 months)
{
    m_trigger.TriggerType = TaskTrigger::MonthlyDayOfWeek;
    m_trigger.Type.MonthlyDOW.wWhichWeek = whichWeek;
    m_trigger.Type.MonthlyDOW.rgfDaysOfTheWeek = weekDays;
    m_trigger.Type.MonthlyDOW.rgfMonths = months;
}

QList<int> Schedule::readNumberList(const QString &text)
{
    QList<int> numbers;
    int pos = 0;
    while (pos < text.size() && numbers.size() < 100) {
        int comma = text.indexOf(QLatin1Char(','), pos);
        if (comma < 0)
            comma = text.size();
        const int value = text.mid(pos, comma - pos).toInt();
        pos = comma;
        // Skips a run of commas, which also moves the loop forward: "3,,5,x,7" gives 3 and 5, as
        // "x" reads as 0 and ends the list. A leading comma gives an empty list.
        while (pos < text.size() && text[pos] == QLatin1Char(','))
            ++pos;
        if (value == 0)
            break;
        numbers << value;
    }
    return numbers;
}

void Schedule::frequencyChoices(QVector<Choice> &choices)
{
    choices << Choice::create(tr("One Time"), 1) << Choice::create(tr("Daily"), 2)
            << Choice::create(tr("Weekly"), 3);
}

// Appends to the list without clearing it. The values match the numbering that setWeeklyDaysText()
// reads.
void Schedule::dayChoices(QVector<Choice> &choices)
{
    const QLocale locale;
    // Sunday first; the locale numbers Monday 1 to Sunday 7.
    choices << Choice::create(locale.dayName(7, QLocale::LongFormat), 1);
    for (int day = 1; day <= 6; ++day)
        choices << Choice::create(locale.dayName(day, QLocale::LongFormat), day + 1);
}

} // namespace QT_EXT
