/*
 * Stores scheduled tasks as JSON files and reads them back, with no copy in memory, so each call
 * works on what the folder holds at that moment. The path that filePath() derives from a task's
 * name is the task's identity: creating, deleting and looking up all meet there. Listing goes the
 * other way, picking files by the shared name prefix and rebuilding each task from the map inside.
 */
#include "fileschedulerbackend.h"

#include "calendarspec.h"
#include "unitname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace PlatformDesktop {

FileSchedulerBackend::FileSchedulerBackend(const QString &folder) : m_folder(folder) {}

QString FileSchedulerBackend::filePath(const QString &taskName) const
{
    return m_folder + QLatin1Char('/') + UnitName::fromTaskName(taskName) + QStringLiteral(".json");
}

bool FileSchedulerBackend::createTask(const ScheduledTask &task, bool replace, QString *error)
{
    if (task.name.isEmpty()) {
        *error = QStringLiteral("The task has no name");
        return false;
    }
    CalendarSpec::Systemd calendar;
    // A trigger with no systemd calendar form is refused here, before the folder or any file is
    // touched.
    if (!CalendarSpec::toSystemd(task.trigger, QDateTime::currentDateTime(), &calendar, error))
        return false;
    const QString path = filePath(task.name);
    if (!replace && QFileInfo::exists(path)) {
        *error = QStringLiteral("A task named \"%1\" already exists").arg(task.name);
        return false;
    }
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("Cannot create the folder %1").arg(m_folder);
        return false;
    }

    QVariantMap map = task.toMap();
    map.insert(QStringLiteral("onCalendar"), calendar.onCalendar);
    map.insert(QStringLiteral("repeatSeconds"), calendar.repeatSeconds);
    QString cron;
    QString cronError;
    int year = 0;
    // Failing to convert to cron is not an error: the file then simply has no "cron" key, and the
    // message and the year are dropped.
    if (CalendarSpec::toCron(task.trigger, &cron, &year, &cronError))
        map.insert(QStringLiteral("cron"), cron);

    // QSaveFile writes to a temporary file that commit() renames over the path. A replaced task
    // therefore keeps its old file if anything fails earlier, and a failed write() also makes
    // commit() return false.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    file.write(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson());
    if (!file.commit()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool FileSchedulerBackend::deleteTask(const QString &name, QString *error)
{
    const QString path = filePath(name);
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("The task \"%1\" does not exist").arg(name);
        return false;
    }
    if (!QFile::remove(path)) {
        *error = QStringLiteral("Cannot delete %1").arg(path);
        return false;
    }
    return true;
}

bool FileSchedulerBackend::hasTask(const QString &name)
{
    return QFileInfo::exists(filePath(name));
}

QList<ScheduledTask> FileSchedulerBackend::listTasks(QString *error)
{
    Q_UNUSED(error);
    QList<ScheduledTask> tasks;
    const QDir dir(m_folder);
    // Sorting by name keeps the order the same between calls. A folder that does not exist yet
    // gives an empty list.
    const QStringList files = dir.entryList({UnitName::prefix() + QStringLiteral("*.json")},
                                            QDir::Files, QDir::Name);
    for (const QString &fileName : files) {
        QFile file(dir.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        if (!doc.isObject())
            continue; // a damaged file is skipped, the others still count
        bool ok = false;
        const ScheduledTask task = ScheduledTask::fromMap(doc.object().toVariantMap(), &ok);
        if (ok)
            tasks << task;
    }
    return tasks;
}

} // namespace PlatformDesktop
