#pragma once

#include <QtGlobal>

namespace PlatformDesktop {

// When a scheduled task runs: its first start and its repeat rule. The field
// names follow the trigger of the task records the schedules were designed
// around, so that records converted from them keep their meaning.
//
// Week-day masks: Sunday 1, Monday 2, Tuesday 4, Wednesday 8, Thursday 16,
// Friday 32, Saturday 64. Month masks: January 1 up to December 2048.
// Day-of-month masks: bit n-1 for day n.
struct TaskTrigger
{
    enum Kind : quint32 {
        Once = 0,
        Daily = 1,
        Weekly = 2,
        MonthlyDate = 3,
        MonthlyDayOfWeek = 4
    };
    enum : quint16 { TriggerSize = 48 };
    enum : quint16 { LastWeek = 5 }; // wWhichWeek of "the last week of the month"

    quint16 cbTriggerSize = TriggerSize;
    quint16 wBeginYear = 0;
    quint16 wBeginMonth = 0;
    quint16 wBeginDay = 0;
    quint16 wEndYear = 0;
    quint16 wEndMonth = 0;
    quint16 wEndDay = 0;
    quint16 wStartHour = 0;
    quint16 wStartMinute = 0;
    quint32 MinutesDuration = 0;
    quint32 MinutesInterval = 0;
    quint32 rgFlags = 0;
    quint32 TriggerType = Once;
    quint16 wRandomMinutesInterval = 0;

    // The repeat details; only the part that TriggerType names is used.
    struct Details
    {
        struct {
            quint16 DaysInterval = 0;
        } Daily;
        struct {
            quint16 WeeksInterval = 0;
            quint16 rgfDaysOfTheWeek = 0;
        } Weekly;
        struct {
            quint32 rgfDays = 0;
            quint16 rgfMonths = 0;
        } MonthlyDate;
        struct {
            quint16 wWhichWeek = 0;
            quint16 rgfDaysOfTheWeek = 0;
            quint16 rgfMonths = 0;
        } MonthlyDOW;
    } Type;

    bool operator==(const TaskTrigger &o) const;
    bool operator!=(const TaskTrigger &o) const { return !(*this == o); }
};

} // namespace PlatformDesktop
