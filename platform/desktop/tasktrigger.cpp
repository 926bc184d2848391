/*
 * Compares two triggers field by field, so they are equal only when the size field, both dates,
 * the start time, the repeat values, the flags and all four detail groups match.
 */
#include "tasktrigger.h"

namespace PlatformDesktop {

// TriggerType does not narrow the comparison: two Daily triggers with the same DaysInterval still
// differ if one holds a leftover Weekly.WeeksInterval of 2 and the other 0.
bool TaskTrigger::operator==(const TaskTrigger &o) const
{
    return cbTriggerSize == o.cbTriggerSize && wBeginYear == o.wBeginYear
            && wBeginMonth == o.wBeginMonth && wBeginDay == o.wBeginDay
            && wEndYear == o.wEndYear && wEndMonth == o.wEndMonth && wEndDay == o.wEndDay
            && wStartHour == o.wStartHour && wStartMinute == o.wStartMinute
            && MinutesDuration == o.MinutesDuration && MinutesInterval == o.MinutesInterval
            && rgFlags == o.rgFlags && TriggerType == o.TriggerType
            && wRandomMinutesInterval == o.wRandomMinutesInterval
            && Type.Daily.DaysInterval == o.Type.Daily.DaysInterval
            && Type.Weekly.WeeksInterval == o.Type.Weekly.WeeksInterval
            && Type.Weekly.rgfDaysOfTheWeek == o.Type.Weekly.rgfDaysOfTheWeek
            && Type.MonthlyDate.rgfDays == o.Type.MonthlyDate.rgfDays
            && Type.MonthlyDate.rgfMonths == o.Type.MonthlyDate.rgfMonths
            && Type.MonthlyDOW.wWhichWeek == o.Type.MonthlyDOW.wWhichWeek
            && Type.MonthlyDOW.rgfDaysOfTheWeek == o.Type.MonthlyDOW.rgfDaysOfTheWeek
            && Type.MonthlyDOW.rgfMonths == o.Type.MonthlyDOW.rgfMonths;
}

} // namespace PlatformDesktop
