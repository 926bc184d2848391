/*
 * Translates a task trigger into the text that systemd timers or cron understand. Both
 * translations check the start time first, then switch on the trigger type, turn its bit masks
 * into lists and give a reason when the rule does not fit the target. Rules that repeat every few
 * days or weeks become, for systemd, one dated first run plus a period in seconds; cron has no
 * such form and refuses them. The functions keep no state, and they write through the result and
 * error pointers unchecked, so callers must pass real ones.
 */
#include "calendarspec.h"

#include <QStringList>

namespace PlatformDesktop {

namespace {

// The index is the bit number in a week-day mask, so Sunday must stay first.
const char *const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool validTime(const TaskTrigger &t, QString *error)
{
    if (t.wStartHour > 23 || t.wStartMinute > 59) {
        *error = QStringLiteral("The start time is not a valid time");
        return false;
    }
    return true;
}

QString timeText(const TaskTrigger &t)
{
    // Both numbers are padded to two digits: 9 hours and 5 minutes give "09:05:00".
    return QStringLiteral("%1:%2:00").arg(t.wStartHour, 2, 10, QLatin1Char('0'))
            .arg(t.wStartMinute, 2, 10, QLatin1Char('0'));
}

QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// "1,3,12" for the set bits of a mask, counting from `first`; "*" when every
// one of `count` bits is set.
QString bitList(quint32 mask, int count, int first)
{
    // Bit i stands for the value i + first: mask 5 gives "1,3" when counting from 1 and "0,2" when
    // counting from 0. An empty mask gives an empty string, so callers reject it beforehand.
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        if (mask & (quint32(1) << i))
            parts << QString::number(i + first);
    }
    if (parts.size() == count)
        return QStringLiteral("*");
    return parts.join(QLatin1Char(','));
}

// Like bitList, but padded and counted from 1, for the months and days of a systemd date: mask 5
// gives "01,03".
QString twoDigitList(quint32 mask, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        if (mask & (quint32(1) << i))
            parts << QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    }
    if (parts.size() == count)
        return QStringLiteral("*");
    return parts.join(QLatin1Char(','));
}

// Returns the bit number of the one day set, or -1 when there is none or more than one: mask 8
// gives 3, mask 10 gives -1.
int singleWeekDay(quint16 mask)
{
    int found = -1;
    for (int i = 0; i < 7; ++i) {
        if (mask & (1 << i)) {
            if (found >= 0)
                return -1;
            found = i;
        }
    }
    return found;
}

// The first start at or after `now` of a rule that begins at `begin` and
// repeats every `period` days.
QDateTime nextOccurrence(const QDateTime &begin, int periodDays, const QDateTime &now)
{
    QDateTime next = begin;
    if (next >= now)
        return next;
    // Skips the whole periods in one step, then the loop moves on if that start is already past.
    // With a begin on 1 March 09:00, a period of 3 and now 9 March 10:00, 8 days round down to 6;
    // 7 March is past, so the result is 10 March 09:00. periodDays must not be 0.
    const qint64 days = begin.date().daysTo(now.date());
    next = begin.addDays((days / periodDays) * periodDays);
    while (next < now)
        next = next.addDays(periodDays);
    return next;
}

} // namespace

// Mask 34 has bits 1 and 5 set and gives "Mon,Fri".
QString CalendarSpec::weekDayNames(quint16 mask)
{
    QStringList names;
    for (int i = 0; i < 7; ++i) {
        if (mask & (1 << i))
            names << QLatin1String(kDayNames[i]);
    }
    return names.join(QLatin1Char(','));
}

QDateTime CalendarSpec::beginOf(const TaskTrigger &t)
{
    // An impossible date such as 30 February yields an invalid QDateTime, which callers test with
    // isValid before they use it.
    const QDate date(t.wBeginYear, t.wBeginMonth, t.wBeginDay);
    const QTime time(t.wStartHour, t.wStartMinute);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

bool CalendarSpec::toSystemd(const TaskTrigger &t, const QDateTime &now, Systemd *out,
                             QString *error)
{
    *out = Systemd();
    if (!validTime(t, error))
        return false;
    const QString time = timeText(t);

    switch (t.TriggerType) {
    case TaskTrigger::Once: {
        const QDateTime begin = beginOf(t);
        if (!begin.isValid()) {
            *error = QStringLiteral("The start date is not a valid date");
            return false;
        }
        out->onCalendar = dateText(begin.date()) + QLatin1Char(' ') + time;
        return true;
    }
    case TaskTrigger::Daily: {
        // An interval of 0 is treated as 1. Every day needs no begin date, so that case does not
        // look at it.
        const int interval = qMax<int>(1, t.Type.Daily.DaysInterval);
        if (interval == 1) {
            out->onCalendar = QStringLiteral("*-*-* ") + time;
            return true;
        }
        const QDateTime begin = beginOf(t);
        if (!begin.isValid()) {
            *error = QStringLiteral("The start date is not a valid date");
            return false;
        }
        // A day step inside a calendar expression would start again each month, so the rule is
        // given as one dated run and a period. An interval of 3 gives 259200 seconds.
        const QDateTime first = nextOccurrence(begin, interval, now);
        out->onCalendar = dateText(first.date()) + QLatin1Char(' ') + time;
        out->repeatSeconds = qint64(interval) * 86400;
        return true;
    }
    case TaskTrigger::Weekly: {
        const quint16 days = t.Type.Weekly.rgfDaysOfTheWeek & 0x7F;
        if (days == 0) {
            *error = QStringLiteral("No day of the week is chosen");
            return false;
        }
        const int interval = qMax<int>(1, t.Type.Weekly.WeeksInterval);
        if (interval == 1) {
            out->onCalendar = weekDayNames(days) + QStringLiteral(" *-*-* ") + time;
            return true;
        }
        // One first date and one period can follow a single week day only, so a mask with several
        // days is refused here.
        const int day = singleWeekDay(days);
        const QDateTime begin = beginOf(t);
        if (day < 0 || !begin.isValid()) {
            *error = QStringLiteral("A rule every %1 weeks can only run on one day of the week")
                    .arg(interval);
            return false;
        }
        // The first such week day on or after the begin date.
        QDateTime first = begin;
        // Qt counts Monday as 1 and Sunday as 7; the remainder makes Sunday 0, as in the mask.
        // From a Wednesday begin to Monday the loop adds 5 days.
        while (first.date().dayOfWeek() % 7 != day)
            first = first.addDays(1);
        // Must follow the search for the week day: steps of whole weeks then keep that day. An
        // interval of 2 steps by 14 days.
        first = nextOccurrence(first, 7 * interval, now);
        out->onCalendar = dateText(first.date()) + QLatin1Char(' ') + time;
        out->repeatSeconds = qint64(interval) * 7 * 86400;
        return true;
    }
    case TaskTrigger::MonthlyDate: {
        // Bit 0 is day 1 and bit 30 is day 31; the masks cut off bits that stand for no day or
        // month.
        const quint32 days = t.Type.MonthlyDate.rgfDays & 0x7FFFFFFF;
        const quint16 months = t.Type.MonthlyDate.rgfMonths & 0xFFF;
        if (days == 0 || months == 0) {
            *error = QStringLiteral("No day or month is chosen");
            return false;
        }
        // January and March on days 1 and 15 at 09:00 give "*-01,03-01,15 09:00:00".
        out->onCalendar = QStringLiteral("*-%1-%2 ").arg(twoDigitList(months, 12),
                                                        twoDigitList(days, 31))
                + time;
        return true;
    }
    case TaskTrigger::MonthlyDayOfWeek: {
        const quint16 days = t.Type.MonthlyDOW.rgfDaysOfTheWeek & 0x7F;
        const quint16 months = t.Type.MonthlyDOW.rgfMonths & 0xFFF;
        const int week = t.Type.MonthlyDOW.wWhichWeek;
        if (days == 0 || months == 0 || week < 1 || week > TaskTrigger::LastWeek) {
            *error = QStringLiteral("No week, day or month is chosen");
            return false;
        }
        QString dayRange;
        // The tilde counts from the end of the month, so this covers its last seven days. Week 2
        // gives "-08..14" instead. Seven days in a row hold each week day once, so the day names
        // pick a single date for each chosen day.
        if (week == TaskTrigger::LastWeek)
            dayRange = QStringLiteral("~07/1");
        else
            dayRange = QStringLiteral("-%1..%2").arg((week - 1) * 7 + 1, 2, 10, QLatin1Char('0'))
                               .arg(week * 7, 2, 10, QLatin1Char('0'));
        out->onCalendar = weekDayNames(days) + QStringLiteral(" *-") + twoDigitList(months, 12)
                + dayRange + QLatin1Char(' ') + time;
        return true;
    }
    default:
        *error = QStringLiteral("Unknown kind of repeat: %1").arg(t.TriggerType);
        return false;
    }
}

bool CalendarSpec::toCron(const TaskTrigger &t, QString *fields, int *year, QString *error)
{
    *year = 0;
    if (!validTime(t, error))
        return false;
    // Cron wants the minute first and has no seconds: 09:05 becomes "5 9".
    const QString hm = QStringLiteral("%1 %2").arg(t.wStartMinute).arg(t.wStartHour);

    switch (t.TriggerType) {
    case TaskTrigger::Once: {
        // Cron has no year field, so the line alone would match again every year; the year goes
        // back separately for the caller to test. 5 June 2030 at 09:05 gives "5 9 5 6 *" and 2030.
        const QDateTime begin = beginOf(t);
        if (!begin.isValid()) {
            *error = QStringLiteral("The start date is not a valid date");
            return false;
        }
        *fields = hm + QStringLiteral(" %1 %2 *").arg(begin.date().day()).arg(begin.date().month());
        *year = begin.date().year();
        return true;
    }
    case TaskTrigger::Daily:
        if (t.Type.Daily.DaysInterval > 1) {
            *error = QStringLiteral("The crontab cannot repeat every %1 days")
                    .arg(t.Type.Daily.DaysInterval);
            return false;
        }
        *fields = hm + QStringLiteral(" * * *");
        return true;
    case TaskTrigger::Weekly: {
        // Bit 0 is Sunday, which is also 0 in cron, so the bit numbers can be written unchanged:
        // mask 34 gives "1,5".
        const quint16 days = t.Type.Weekly.rgfDaysOfTheWeek & 0x7F;
        if (days == 0) {
            *error = QStringLiteral("No day of the week is chosen");
            return false;
        }
        if (t.Type.Weekly.WeeksInterval > 1) {
            *error = QStringLiteral("The crontab cannot repeat every %1 weeks")
                    .arg(t.Type.Weekly.WeeksInterval);
            return false;
        }
        *fields = hm + QStringLiteral(" * * ") + bitList(days, 7, 0);
        return true;
    }
    case TaskTrigger::MonthlyDate: {
        // The week-day field stays "*" for these rules, because cron runs a job when either day
        // field matches once both are restricted.
        const quint32 days = t.Type.MonthlyDate.rgfDays & 0x7FFFFFFF;
        const quint16 months = t.Type.MonthlyDate.rgfMonths & 0xFFF;
        if (days == 0 || months == 0) {
            *error = QStringLiteral("No day or month is chosen");
            return false;
        }
        *fields = hm + QLatin1Char(' ') + bitList(days, 31, 1) + QLatin1Char(' ')
                + bitList(months, 12, 1) + QStringLiteral(" *");
        return true;
    }
    // MonthlyDayOfWeek ends here too: cron cannot require a day range and a week day together, so
    // "the second Monday" has no form in its five fields.
    default:
        *error = QStringLiteral("The crontab cannot express this kind of repeat");
        return false;
    }
}

} // namespace PlatformDesktop
