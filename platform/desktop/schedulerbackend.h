#pragma once

#include "scheduledtask.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace PlatformDesktop {

// The system scheduler that starts a program at a set time even when it is
// not running. Three backends: systemd user timers (where a user manager
// answers), the user's crontab (where it does not), and a folder of task
// files (for tests). All run in the current user's account; no password is
// ever kept.
class SchedulerBackend
{
public:
    virtual ~SchedulerBackend();

    virtual QString kind() const = 0;

    // Stores the task and arms it. With `replace` false a task of the same
    // name makes it fail; with `replace` true the old one is overwritten in
    // one step, so a failure leaves the old task as it was.
    virtual bool createTask(const ScheduledTask &task, bool replace, QString *error) = 0;
    virtual bool deleteTask(const QString &name, QString *error) = 0;
    virtual bool hasTask(const QString &name);
    virtual QList<ScheduledTask> listTasks(QString *error) = 0;

    // The backend for this machine: systemd when the user manager answers,
    // else the crontab when the crontab program exists, else one that fails
    // every call with a clear message. A factory set for tests wins.
    static std::unique_ptr<SchedulerBackend> createDefault();
    static void setFactory(std::function<std::unique_ptr<SchedulerBackend>()> factory);

    struct ToolResult
    {
        bool started = false;
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
        bool ok() const { return started && exitCode == 0; }
        QString message(const QString &what) const;
    };

    // Runs a helper program with an argument list (never a shell) and waits
    // for it, up to `timeoutMs`.
    static ToolResult runTool(const QString &program, const QStringList &arguments,
                              const QByteArray &input = QByteArray(), int timeoutMs = 15000);
};

// Used where no scheduler exists: every call fails with the reason.
class UnavailableSchedulerBackend : public SchedulerBackend
{
public:
    explicit UnavailableSchedulerBackend(const QString &reason) : m_reason(reason) {}
    QString kind() const override { return QStringLiteral("none"); }
    bool createTask(const ScheduledTask &, bool, QString *error) override;
    bool deleteTask(const QString &, QString *error) override;
    QList<ScheduledTask> listTasks(QString *error) override;

private:
    QString m_reason;
};

} // namespace PlatformDesktop
