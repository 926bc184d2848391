#include "schedulerbackend.h"

#include "crontabbackend.h"
#include "systemdtimerbackend.h"

#include <QProcess>
#include <QStandardPaths>

namespace PlatformDesktop {

namespace {

std::function<std::unique_ptr<SchedulerBackend>()> &factory()
{
    static std::function<std::unique_ptr<SchedulerBackend>()> f;
    return f;
}

} // namespace

SchedulerBackend::~SchedulerBackend() = default;

// Searches by exact name through listTasks(), whose error is dropped: a task missing from the
// returned list counts as absent.
bool SchedulerBackend::hasTask(const QString &name)
{
    QString error;
    const QList<ScheduledTask> tasks = listTasks(&error);
    for (const ScheduledTask &t : tasks) {
        if (t.name == name)
            return true;
    }
    return false;
}

void SchedulerBackend::setFactory(std::function<std::unique_ptr<SchedulerBackend>()> f)
{
    factory() = std::move(f);
}

std::unique_ptr<SchedulerBackend> SchedulerBackend::createDefault()
{
    if (factory())
        return factory()();
    // This runs systemctl, so creating a backend can block for some seconds.
    if (SystemdTimerBackend::userManagerAnswers())
        return std::make_unique<SystemdTimerBackend>();
    if (!QStandardPaths::findExecutable(QStringLiteral("crontab")).isEmpty())
        return std::make_unique<CrontabBackend>();
    return std::make_unique<UnavailableSchedulerBackend>(
            QStringLiteral("No system scheduler is available: neither a systemd user manager "
                           "nor the crontab program answers"));
}

QString SchedulerBackend::ToolResult::message(const QString &what) const
{
    if (!started)
        return QStringLiteral("%1 could not be started").arg(what);
    // The tool's own words come first: error output, then normal output, then the number, as in
    // "systemctl failed: exit code 1".
    QString text = QString::fromLocal8Bit(err).trimmed();
    if (text.isEmpty())
        text = QString::fromLocal8Bit(out).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("exit code %1").arg(exitCode);
    return QStringLiteral("%1 failed: %2").arg(what, text);
}

SchedulerBackend::ToolResult SchedulerBackend::runTool(const QString &program,
                                                       const QStringList &arguments,
                                                       const QByteArray &input, int timeoutMs)
{
    ToolResult r;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    // The limit applies to the start and again to the finish, so 15000 ms can add up to 30
    // seconds.
    if (!process.waitForStarted(timeoutMs))
        return r;
    r.started = true;
    if (!input.isEmpty())
        process.write(input);
    // A tool that reads its input to the end would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        r.exitCode = -1;
        r.err = "timed out";
        return r;
    }
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    // After a crash exitCode() means nothing, so -1 keeps ok() false.
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return r;
}

// Writes through `error` unchecked, so callers must pass a valid pointer.
bool UnavailableSchedulerBackend::createTask(const ScheduledTask &, bool, QString *error)
{
    *error = m_reason;
    return false;
}

bool UnavailableSchedulerBackend::deleteTask(const QString &, QString *error)
{
    *error = m_reason;
    return false;
}

QList<ScheduledTask> UnavailableSchedulerBackend::listTasks(QString *error)
{
    *error = m_reason;
    return {};
}

} // namespace PlatformDesktop
