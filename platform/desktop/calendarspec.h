#pragma once

#include "tasktrigger.h"

#include <QDateTime>
#include <QString>

namespace PlatformDesktop {

// A trigger in the forms of the system schedulers: a systemd OnCalendar
// expression (with a repeat period for the rules it cannot say) and the five
// time fields of a crontab line.
class CalendarSpec
{
public:
    struct Systemd
    {
        QString onCalendar;
        qint64 repeatSeconds = 0; // > 0: repeat this long after each run
    };

    // Fails with a reason for triggers that cannot be expressed (a weekly
    // rule every few weeks on more than one day, no day chosen, a bad time).
    // `now` decides the first start of rules that repeat every few days or
    // weeks from their begin date.
    static bool toSystemd(const TaskTrigger &trigger, const QDateTime &now, Systemd *out,
                          QString *error);

    // "minute hour day-of-month month day-of-week"; a one-time trigger gives
    // its date, and `year` is set to the year the caller must check.
    static bool toCron(const TaskTrigger &trigger, QString *fields, int *year, QString *error);

    // "Sun,Mon,..." for a week-day mask, in week order from Sunday.
    static QString weekDayNames(quint16 mask);

    // The begin date and start time of a trigger; invalid when they are.
    static QDateTime beginOf(const TaskTrigger &trigger);
};

} // namespace PlatformDesktop
