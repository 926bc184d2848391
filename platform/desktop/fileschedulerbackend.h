#pragma once

#include "schedulerbackend.h"

namespace PlatformDesktop {

// Tasks kept as one JSON file each in a folder, nothing armed: the store the
// tests use in place of the system's scheduler. Each file also holds the
// systemd calendar expression and the crontab fields the task would get, so
// the conversions can be checked end to end.
class FileSchedulerBackend : public SchedulerBackend
{
public:
    explicit FileSchedulerBackend(const QString &folder);

    QString kind() const override { return QStringLiteral("file"); }
    bool createTask(const ScheduledTask &task, bool replace, QString *error) override;
    bool deleteTask(const QString &name, QString *error) override;
    bool hasTask(const QString &name) override;
    QList<ScheduledTask> listTasks(QString *error) override;

    QString folder() const { return m_folder; }
    QString filePath(const QString &taskName) const;

private:
    QString m_folder;
};

} // namespace PlatformDesktop
