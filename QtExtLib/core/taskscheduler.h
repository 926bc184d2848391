#pragma once

#include "schedule.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <memory>

namespace PlatformDesktop {
class SchedulerBackend;
}

namespace QT_EXT {

// Creates, replaces, deletes and lists the system's scheduled tasks, so that
// the system starts a program at a set time even when it is not running.
// The tasks go to the system scheduler (systemd user timers, or the crontab
// where there is no user manager); they always run as the current user and
// no password is kept.
class TaskScheduler : public QObject
{
    Q_OBJECT
public:
    explicit TaskScheduler(QObject *parent = nullptr);
    // Uses the given scheduler in place of the system's (tests).
    TaskScheduler(std::unique_ptr<PlatformDesktop::SchedulerBackend> backend,
                  QObject *parent = nullptr);
    ~TaskScheduler() override;

    // Creates a task from the schedule; a schedule without a task name gets
    // one made up from its prefix, comment and the time, which is written
    // back. A task of the same name must not exist yet.
    bool createTask(Schedule &schedule);
    bool deleteTask(const QString &taskName);
    // Writes the schedule's task over the one of the same name in one step:
    // when it fails, the old task is still there as it was.
    bool replaceTask(Schedule &schedule);
    // Creates the schedule's new task first and only then deletes the
    // previous one, so a failure loses nothing.
    bool replaceTask(Schedule &schedule, const QString &previousTaskName);
    void listTasks(QVector<QSharedPointer<Schedule>> &tasks, const QString &filter);

    QString errorText() const { return m_errorText; }
    void reset();
    // After a failure: errorText becomes the failure's message, two line
    // breaks and the context; the schedule's user name and password are
    // emptied.
    void checkError(const QString &context, Schedule *schedule = nullptr);

    // The name a new task of the schedule gets when it has none.
    static QString makeTaskName(const Schedule &schedule, const QDateTime &now);
    static QString currentUserName();

private:
    bool create(Schedule &schedule, bool replace);
    PlatformDesktop::SchedulerBackend *backend();

    std::unique_ptr<PlatformDesktop::SchedulerBackend> m_backend;
    QString m_errorText;
    QString m_failure; // the last failure's message, before checkError
    int hr = 0;        // 0 after success or a reset, -1 after a failure
};

} // namespace QT_EXT
