#pragma once

#include "schedulerbackend.h"

namespace PlatformDesktop {

// Tasks as systemd user timers: for each task a "<unit>.timer" with its
// OnCalendar rule and a "<unit>.service" that starts the program, in the
// user's unit folder ($XDG_CONFIG_HOME/systemd/user unless told otherwise).
// The unit name is "ondavia-" and the task name escaped as systemd does, so
// no user text ever reaches a file name or a command line unescaped.
//
// The service does not run the program itself but hands it to systemd-run
// as a unit of its own, so a program that is still running from an earlier
// start does not keep the next start from happening. A one-time task
// disables and removes its own units once it has run.
class SystemdTimerBackend : public SchedulerBackend
{
public:
    SystemdTimerBackend();
    SystemdTimerBackend(const QString &unitFolder, const QString &systemctl,
                        const QString &systemdRun);

    QString kind() const override { return QStringLiteral("systemd"); }
    bool createTask(const ScheduledTask &task, bool replace, QString *error) override;
    bool deleteTask(const QString &name, QString *error) override;
    bool hasTask(const QString &name) override;
    QList<ScheduledTask> listTasks(QString *error) override;

    QString unitFolder() const { return m_unitFolder; }

    // Enables the timers for the running manager only ("enable --runtime"),
    // for units kept in the manager's runtime folder.
    void setRuntimeOnly(bool on) { m_runtime = on; }
    QString timerPath(const QString &taskName) const;
    QString servicePath(const QString &taskName) const;

    // The two unit files' texts for a task.
    bool unitTexts(const ScheduledTask &task, QString *timer, QString *service,
                   QString *error) const;

    // One argument of an Exec line, quoted and escaped for systemd.
    static QString quoteExecArgument(const QString &arg);

    static QString defaultUnitFolder();
    static bool userManagerAnswers(const QString &systemctl = QStringLiteral("systemctl"));

private:
    SchedulerBackend::ToolResult systemctl(const QStringList &arguments) const;
    QStringList enableArguments(const QString &verb, const QString &unit) const;

    QString m_unitFolder;
    QString m_systemctl;
    QString m_systemdRun;
    bool m_runtime = false;
};

} // namespace PlatformDesktop
