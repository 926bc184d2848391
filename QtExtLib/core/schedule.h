#pragma once

#include "desktop/tasktrigger.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace QT_EXT {

using TaskTrigger = PlatformDesktop::TaskTrigger;
using TASK_TRIGGER = PlatformDesktop::TaskTrigger;

// One scheduled task as the task service creates or reads it: when it
// starts, how it repeats, which program it runs with which parameters, and
// under which task name. The repeat rule is kept in a trigger record that is
// filled as the start and the repeat kind are set.
//
// Week-day masks: Sunday 1, Monday 2, Tuesday 4 ... Saturday 64. Month masks:
// January 1 up to December 2048. Day-of-month masks: bit n-1 for day n.
class Schedule : public QObject
{
    Q_OBJECT
public:
    using Choice = QSharedPointer<QPair<QString, int>>;

    explicit Schedule(QObject *parent = nullptr);

    QDateTime start() const { return m_start; }
    void setStart(const QDateTime &start);
    QDateTime endTime() const;

    QString taskName() const { return m_taskName; }
    void setTaskName(const QString &v) { m_taskName = v; }
    QString comment() const { return m_comment; }
    void setComment(const QString &v) { m_comment = v; }
    QString namePrefix() const { return m_namePrefix; }
    void setNamePrefix(const QString &v) { m_namePrefix = v; }
    QString userName() const { return m_userName; }
    void setUserName(const QString &v) { m_userName = v; }
    QString password() const { return m_password; }
    void setPassword(const QString &v) { m_password = v; }
    QString storedComment() const { return m_storedComment; }
    void setStoredComment(const QString &v) { m_storedComment = v; }
    QString applicationName() const { return m_applicationName; }
    void setApplicationName(const QString &v) { m_applicationName = v; }
    QString parameters() const { return m_parameters; }
    void setParameters(const QString &v) { m_parameters = v; }
    quint32 duration() const { return m_trigger.MinutesDuration; }
    void setDuration(quint32 minutes) { m_trigger.MinutesDuration = minutes; }

    void trigger(TaskTrigger *destination) const;
    TaskTrigger trigger() const { return m_trigger; }
    void setTrigger(const TaskTrigger &trigger);

    void setDaily(quint16 daysInterval = 1);
    void setWeekly(quint16 weekDays, quint16 weeksInterval);
    // Day numbers 1 Monday to 7 Sunday.
    void setWeeklyDays(const QList<int> &days);
    // Day numbers 1 Sunday to 7 Saturday, separated by ",".
    void setWeeklyDaysText(const QString &text);
    void setMonthlyDate(quint32 days, quint16 months);
    void setMonthlyDateText(const QString &text);
    void setMonthlyDayOfWeek(quint16 whichWeek, quint16 weekDays, quint16 months);

    static void frequencyChoices(QVector<Choice> &choices);
    static void dayChoices(QVector<Choice> &choices);

    // The numbers of a "," list, in order, up to the first one that is 0 or
    // not a number, at most 100.
    static QList<int> readNumberList(const QString &text);

private:
    QDateTime m_start;
    QString m_taskName;
    QString m_comment;
    QString m_namePrefix;
    QString m_userName;
    QString m_password;
    QString m_storedComment;
    QString m_applicationName;
    QString m_parameters;
    TaskTrigger m_trigger;
};

} // namespace QT_EXT
