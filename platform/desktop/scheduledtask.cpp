/*
 * Turns a task into a flat map and then into one line of text, and back again. Writing goes from
 * toMap() through compact JSON to percent encoding, and reading undoes these steps in reverse. The
 * map keys are the stored format, so both directions must use the same spelling. A key renamed on
 * one side reads back as zero or empty without an error, unless it is the name or the program.
 */
#include "scheduledtask.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace PlatformDesktop {

namespace {

// The fields of every schedule kind are written, whatever the trigger's type. Kinds with similar
// fields have keys of their own: "weekDays" is the weekly one and "dowWeekDays" the one of
// MonthlyDOW.
QVariantMap triggerToMap(const TaskTrigger &t)
{
    QVariantMap m;
    m.insert(QStringLiteral("beginYear"), t.wBeginYear);
    m.insert(QStringLiteral("beginMonth"), t.wBeginMonth);
    m.insert(QStringLiteral("beginDay"), t.wBeginDay);
    m.insert(QStringLiteral("endYear"), t.wEndYear);
    m.insert(QStringLiteral("endMonth"), t.wEndMonth);
    m.insert(QStringLiteral("endDay"), t.wEndDay);
    m.insert(QStringLiteral("startHour"), t.wStartHour);
    m.insert(QStringLiteral("startMinute"), t.wStartMinute);
    m.insert(QStringLiteral("minutesDuration"), t.MinutesDuration);
    m.insert(QStringLiteral("minutesInterval"), t.MinutesInterval);
    m.insert(QStringLiteral("flags"), t.rgFlags);
    m.insert(QStringLiteral("type"), t.TriggerType);
    m.insert(QStringLiteral("randomMinutes"), t.wRandomMinutesInterval);
    m.insert(QStringLiteral("daysInterval"), t.Type.Daily.DaysInterval);
    m.insert(QStringLiteral("weeksInterval"), t.Type.Weekly.WeeksInterval);
    m.insert(QStringLiteral("weekDays"), t.Type.Weekly.rgfDaysOfTheWeek);
    m.insert(QStringLiteral("monthDays"), t.Type.MonthlyDate.rgfDays);
    m.insert(QStringLiteral("dateMonths"), t.Type.MonthlyDate.rgfMonths);
    m.insert(QStringLiteral("whichWeek"), t.Type.MonthlyDOW.wWhichWeek);
    m.insert(QStringLiteral("dowWeekDays"), t.Type.MonthlyDOW.rgfDaysOfTheWeek);
    m.insert(QStringLiteral("dowMonths"), t.Type.MonthlyDOW.rgfMonths);
    return m;
}

TaskTrigger triggerFromMap(const QVariantMap &m)
{
    // A missing key or one that is no number gives 0, so a record without some field still loads.
    // Larger values are cut to the field's width: 65537 in a 16-bit field becomes 1.
    auto u16 = [&m](const char *key) { return quint16(m.value(QLatin1String(key)).toUInt()); };
    auto u32 = [&m](const char *key) { return quint32(m.value(QLatin1String(key)).toUInt()); };
    TaskTrigger t;
    t.wBeginYear = u16("beginYear");
    t.wBeginMonth = u16("beginMonth");
    t.wBeginDay = u16("beginDay");
    t.wEndYear = u16("endYear");
    t.wEndMonth = u16("endMonth");
    t.wEndDay = u16("endDay");
    t.wStartHour = u16("startHour");
    t.wStartMinute = u16("startMinute");
    t.MinutesDuration = u32("minutesDuration");
    t.MinutesInterval = u32("minutesInterval");
    t.rgFlags = u32("flags");
    t.TriggerType = u32("type");
    t.wRandomMinutesInterval = u16("randomMinutes");
    t.Type.Daily.DaysInterval = u16("daysInterval");
    t.Type.Weekly.WeeksInterval = u16("weeksInterval");
    t.Type.Weekly.rgfDaysOfTheWeek = u16("weekDays");
    t.Type.MonthlyDate.rgfDays = u32("monthDays");
    t.Type.MonthlyDate.rgfMonths = u16("dateMonths");
    t.Type.MonthlyDOW.wWhichWeek = u16("whichWeek");
    t.Type.MonthlyDOW.rgfDaysOfTheWeek = u16("dowWeekDays");
    t.Type.MonthlyDOW.rgfMonths = u16("dowMonths");
    return t;
}

} // namespace

QVariantMap ScheduledTask::toMap() const
{
    QVariantMap m;
    m.insert(QStringLiteral("name"), name);
    m.insert(QStringLiteral("comment"), comment);
    m.insert(QStringLiteral("program"), program);
    m.insert(QStringLiteral("arguments"), arguments);
    m.insert(QStringLiteral("account"), account);
    m.insert(QStringLiteral("deleteWhenDone"), deleteWhenDone);
    m.insert(QStringLiteral("trigger"), triggerToMap(trigger));
    return m;
}

ScheduledTask ScheduledTask::fromMap(const QVariantMap &map, bool *ok)
{
    ScheduledTask t;
    t.name = map.value(QStringLiteral("name")).toString();
    t.comment = map.value(QStringLiteral("comment")).toString();
    t.program = map.value(QStringLiteral("program")).toString();
    t.arguments = map.value(QStringLiteral("arguments")).toStringList();
    t.account = map.value(QStringLiteral("account")).toString();
    t.deleteWhenDone = map.value(QStringLiteral("deleteWhenDone")).toBool();
    t.trigger = triggerFromMap(map.value(QStringLiteral("trigger")).toMap());
    // Name and program are the only fields a task cannot do without. The task is returned filled
    // even when this test fails, so callers must look at `ok`.
    if (ok)
        *ok = !t.name.isEmpty() && !t.program.isEmpty();
    return t;
}

// JSON escapes line breaks inside strings and percent encoding then covers quotes, spaces and
// non-ASCII letters. A piece such as {"name":"a b"} becomes %7B%22name%22%3A%22a%20b%22%7D, which
// is plain ASCII without spaces.
QByteArray ScheduledTask::toEncodedLine() const
{
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(toMap()))
            .toJson(QJsonDocument::Compact);
    return QUrl::toPercentEncoding(QString::fromUtf8(json));
}

ScheduledTask ScheduledTask::fromEncodedLine(const QByteArray &line, bool *ok)
{
    // Trimming before decoding removes only the line end and padding of the surrounding file;
    // spaces that belong to the data are still %20 at this point.
    const QByteArray json = QByteArray::fromPercentEncoding(line.trimmed());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // An empty or damaged line, or JSON that is not an object, ends here with `ok` false and a
    // default task.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        if (ok)
            *ok = false;
        return ScheduledTask();
    }
    return fromMap(doc.object().toVariantMap(), ok);
}

} // namespace PlatformDesktop
