#pragma once

#include "schedulerbackend.h"

#include <QDateTime>

namespace PlatformDesktop {

// Tasks as lines of the user's crontab, for systems without a systemd user
// manager. Each task is a comment line that holds its record, followed by
// its job line; lines that are not ours are kept exactly as they were. The
// whole crontab is written in one step, so a replaced task never goes
// missing. Every argument is quoted for the shell cron runs it with, and a
// one-time task checks its year and is dropped from the crontab at the next
// change after its time has passed.
class CrontabBackend : public SchedulerBackend
{
public:
    explicit CrontabBackend(const QString &crontab = QStringLiteral("crontab"));

    QString kind() const override { return QStringLiteral("crontab"); }
    bool createTask(const ScheduledTask &task, bool replace, QString *error) override;
    bool deleteTask(const QString &name, QString *error) override;
    QList<ScheduledTask> listTasks(QString *error) override;

    // The job line for a task (without the comment line before it).
    static bool jobLine(const ScheduledTask &task, const QStringList &environment, QString *line,
                        QString *error);
    static QString shellQuote(const QString &text);

    // For tests: the time one-time tasks are compared with.
    void setNow(const QDateTime &now) { m_now = now; }

private:
    struct Entry
    {
        bool ours = false;
        ScheduledTask task;
        QStringList lines;
    };

    bool readCrontab(QList<Entry> *entries, QString *error) const;
    bool writeCrontab(const QList<Entry> &entries, QString *error) const;
    QDateTime now() const { return m_now.isValid() ? m_now : QDateTime::currentDateTime(); }

    QString m_crontab;
    QDateTime m_now;
};

} // namespace PlatformDesktop
