/*
 * Keeps each task as a pair of systemd user units, a timer that says when and a service that says
 * what. The timer file also carries the whole task as an encoded line, and listTasks() reads that
 * line back instead of interpreting the units. Creating a task first builds both texts, then
 * writes the files, then has systemctl reload, enable and restart the timer; a failure after
 * writing begins puts the old files back. The folder is the only store, so existence checks look
 * at files and do not ask the manager.
 */
#include "systemdtimerbackend.h"

#include "calendarspec.h"
#include "unitname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace PlatformDesktop {

namespace {

// systemd ignores keys that begin with "X-", so the record can sit in the [Unit] section. This
// must stay an array: listTasks() takes its length with sizeof, which for a pointer would give the
// pointer's size.
const char kTaskKey[] = "X-Ondavia-Task=";

QString findTool(const QString &name, const QString &fallback)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? fallback : found;
}

// Free text for a unit file value: one line, no specifiers.
QString plainValue(QString text)
{
    // A line break would end the value and let the rest of the text be read as further unit
    // settings.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return text.trimmed();
}

bool readFile(const QString &path, QByteArray *data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *data = file.readAll();
    return true;
}

bool writeFile(const QString &path, const QByteArray &data, QString *error)
{
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
    // leaves the previous unit file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

// systemctl is given by plain name, while systemd-run is looked up and left empty when absent.
// unitTexts() takes the empty path as the sign to start the program directly.
SystemdTimerBackend::SystemdTimerBackend()
    : SystemdTimerBackend(defaultUnitFolder(), QStringLiteral("systemctl"),
                          findTool(QStringLiteral("systemd-run"), QString()))
{
}

SystemdTimerBackend::SystemdTimerBackend(const QString &unitFolder, const QString &systemctl,
                                         const QString &systemdRun)
    : m_unitFolder(unitFolder), m_systemctl(systemctl), m_systemdRun(systemdRun)
{
}

QString SystemdTimerBackend::defaultUnitFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/systemd/user");
}

// Asks for something harmless that needs a running user manager; the exit code alone decides. The
// shorter limit keeps the choice of a backend from hanging on a manager that does not reply.
bool SystemdTimerBackend::userManagerAnswers(const QString &systemctl)
{
    return runTool(systemctl, {QStringLiteral("--user"), QStringLiteral("show-environment")},
                   QByteArray(), 3000)
            .ok();
}

QString SystemdTimerBackend::timerPath(const QString &taskName) const
{
    return m_unitFolder + QLatin1Char('/') + UnitName::fromTaskName(taskName)
            + QStringLiteral(".timer");
}

QString SystemdTimerBackend::servicePath(const QString &taskName) const
{
    return m_unitFolder + QLatin1Char('/') + UnitName::fromTaskName(taskName)
            + QStringLiteral(".service");
}

// Each character is handled once, so an added backslash is not escaped again. Percent signs and
// dollars are doubled because systemd would expand them even inside quotes: 50% of $HOME becomes
// "50%% of $$HOME". An empty argument yields a pair of quotes and so keeps its place in the
// command.
QString SystemdTimerBackend::quoteExecArgument(const QString &arg)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : arg) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '%': out += QStringLiteral("%%"); break;
        case '$': out += QStringLiteral("$$"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QStringList SystemdTimerBackend::enableArguments(const QString &verb, const QString &unit) const
{
    QStringList args{verb};
    // A unit enabled with --runtime has its link in the runtime folder, so disabling needs the
    // same flag. createTask(), deleteTask() and the clean-up line in the service all follow
    // m_runtime for this reason.
    if (m_runtime)
        args << QStringLiteral("--runtime");
    args << unit;
    return args;
}

SchedulerBackend::ToolResult SystemdTimerBackend::systemctl(const QStringList &arguments) const
{
    return runTool(m_systemctl, QStringList{QStringLiteral("--user")} + arguments);
}

// Builds both texts without touching the disk, so a trigger that has no calendar form fails before
// anything is changed. The outputs are assigned only at the end and stay as they were on failure.
bool SystemdTimerBackend::unitTexts(const ScheduledTask &task, QString *timer, QString *service,
                                    QString *error) const
{
    CalendarSpec::Systemd calendar;
    if (!CalendarSpec::toSystemd(task.trigger, QDateTime::currentDateTime(), &calendar, error))
        return false;
    const QString unit = UnitName::fromTaskName(task.name);
    const QString description = plainValue(task.comment.isEmpty() ? task.name : task.comment);
    const QString record = QString::fromLatin1(kTaskKey) + QString::fromLatin1(task.toEncodedLine());

    QString t;
    t += QStringLiteral("[Unit]\n");
    t += QStringLiteral("Description=") + description + QLatin1Char('\n');
    t += record + QLatin1Char('\n');
    t += QStringLiteral("\n[Timer]\n");
    t += QStringLiteral("OnCalendar=") + calendar.onCalendar + QLatin1Char('\n');
    // A repeat of 300 seconds adds "OnUnitActiveSec=300s", which counts from the last activation
    // of the service; 0 adds no line.
    if (calendar.repeatSeconds > 0)
        t += QStringLiteral("OnUnitActiveSec=%1s\n").arg(calendar.repeatSeconds);
    // systemd's default accuracy is one minute, so without this line a task could start noticeably
    // late.
    t += QStringLiteral("AccuracySec=1s\n");
    t += QStringLiteral("Unit=") + unit + QStringLiteral(".service\n");
    // `systemctl enable` needs an [Install] section to know where to link the timer; timers.target
    // then starts it with the user manager.
    t += QStringLiteral("\n[Install]\nWantedBy=timers.target\n");

    QStringList command;
    command << quoteExecArgument(task.program);
    for (const QString &arg : task.arguments)
        command << quoteExecArgument(arg);

    QString s;
    s += QStringLiteral("[Unit]\n");
    s += QStringLiteral("Description=") + description + QLatin1Char('\n');
    s += QStringLiteral("\n[Service]\n");
    // With systemd-run the program gets a transient unit of its own, and --no-block lets the
    // service finish as soon as the start is queued. The service is then inactive again while the
    // program runs on, and the next trigger can start it. The "--" keeps the program's arguments
    // from being read as options of systemd-run.
    if (!m_systemdRun.isEmpty()) {
        s += QStringLiteral("Type=oneshot\n");
        s += QStringLiteral("ExecStart=") + quoteExecArgument(m_systemdRun)
                + QStringLiteral(" --user --collect --quiet --no-block -- ")
                + command.join(QLatin1Char(' ')) + QLatin1Char('\n');
    } else {
        s += QStringLiteral("Type=simple\n");
        s += QStringLiteral("ExecStart=") + command.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    // The clean-up runs once the start command has done its part: disable the timer, delete both
    // files, then reload so that the manager forgets them. The files can go while the service runs
    // because systemd has already loaded it. The "-" before each command makes systemd ignore its
    // failure, so one failed step does not stop the next.
    if (task.deleteWhenDone) {
        const QString ctl = quoteExecArgument(findTool(m_systemctl, m_systemctl));
        const QString rm = quoteExecArgument(findTool(QStringLiteral("rm"), QStringLiteral("/bin/rm")));
        s += QStringLiteral("ExecStartPost=-") + ctl + QStringLiteral(" --user disable ")
                + (m_runtime ? QStringLiteral("--runtime ") : QString())
                + quoteExecArgument(unit + QStringLiteral(".timer")) + QLatin1Char('\n');
        s += QStringLiteral("ExecStartPost=-") + rm + QStringLiteral(" -f -- ")
                + quoteExecArgument(timerPath(task.name)) + QLatin1Char(' ')
                + quoteExecArgument(servicePath(task.name)) + QLatin1Char('\n');
        s += QStringLiteral("ExecStartPost=-") + ctl + QStringLiteral(" --user daemon-reload\n");
    }
    *timer = t;
    *service = s;
    return true;
}

// All checks and the building of the texts come before the first write. The length test uses
// ".service", the longer of the two endings: it takes 8 characters, so 247 are left for the unit
// name itself.
bool SystemdTimerBackend::createTask(const ScheduledTask &task, bool replace, QString *error)
{
    if (task.name.isEmpty()) {
        *error = QStringLiteral("The task has no name");
        return false;
    }
    // systemd takes unit names of up to 255 characters.
    if (UnitName::fromTaskName(task.name).size() + int(sizeof(".service")) - 1 > 255) {
        *error = QStringLiteral("The task name is too long for a timer unit");
        return false;
    }
    QString timerText;
    QString serviceText;
    if (!unitTexts(task, &timerText, &serviceText, error))
        return false;

    const QString timer = timerPath(task.name);
    const QString service = servicePath(task.name);
    // The timer file alone decides whether the task exists, as in hasTask(). A service file left
    // over without its timer does not block a new task.
    const bool existed = QFileInfo::exists(timer);
    if (existed && !replace) {
        *error = QStringLiteral("A task named \"%1\" already exists").arg(task.name);
        return false;
    }
    if (!QDir().mkpath(m_unitFolder)) {
        *error = QStringLiteral("Cannot create the folder %1").arg(m_unitFolder);
        return false;
    }

    // Keep what was there, so that a failure can put it back.
    QByteArray oldTimer;
    QByteArray oldService;
    // The two files are remembered separately because either may exist without the other;
    // restore() writes back the one that was there and removes the one that was not.
    const bool hadTimer = readFile(timer, &oldTimer);
    const bool hadService = readFile(service, &oldService);
    auto restore = [&]() {
        QString ignored;
        if (hadService)
            writeFile(service, oldService, &ignored);
        else
            QFile::remove(service);
        if (hadTimer)
            writeFile(timer, oldTimer, &ignored);
        else
            QFile::remove(timer);
        // The manager must read the restored files before the old timer is restarted further down,
        // or it would go on with the failed texts.
        systemctl({QStringLiteral("daemon-reload")});
    };

    if (!writeFile(service, serviceText.toUtf8(), error)
        || !writeFile(timer, timerText.toUtf8(), error)) {
        restore();
        return false;
    }
    const QString timerUnit = UnitName::fromTaskName(task.name) + QStringLiteral(".timer");
    // Each step needs the one before it: the manager has to know the new files before it can
    // enable the timer, and enabling only links it for later sessions. The restart arms it now,
    // and makes a timer that is already running take over the new schedule.
    ToolResult r = systemctl({QStringLiteral("daemon-reload")});
    if (r.ok())
        r = systemctl(enableArguments(QStringLiteral("enable"), timerUnit));
    if (r.ok())
        r = systemctl({QStringLiteral("restart"), timerUnit});
    if (!r.ok()) {
        *error = r.message(QStringLiteral("systemctl"));
        restore();
        if (existed)
            systemctl({QStringLiteral("restart"), timerUnit});
        else
            systemctl(enableArguments(QStringLiteral("disable"), timerUnit));
        return false;
    }
    return true;
}

// One of the two files is enough to go ahead, so half a task can be removed too. The timer is
// disabled while its file still exists, and the reload at the end runs even if a file could not be
// removed.
bool SystemdTimerBackend::deleteTask(const QString &name, QString *error)
{
    const QString timer = timerPath(name);
    const QString service = servicePath(name);
    if (!QFileInfo::exists(timer) && !QFileInfo::exists(service)) {
        *error = QStringLiteral("The task \"%1\" does not exist").arg(name);
        return false;
    }
    const QString timerUnit = UnitName::fromTaskName(name) + QStringLiteral(".timer");
    // Stopping may fail when the manager never loaded the unit; the files
    // still go.
    systemctl(enableArguments(QStringLiteral("disable"), timerUnit) << QStringLiteral("--now"));
    bool removed = true;
    if (QFileInfo::exists(timer))
        removed = QFile::remove(timer) && removed;
    // The removal stands left of the && so that it is tried even after the timer's removal failed,
    // while `removed` still remembers that failure.
    if (QFileInfo::exists(service))
        removed = QFile::remove(service) && removed;
    systemctl({QStringLiteral("daemon-reload")});
    if (!removed) {
        *error = QStringLiteral("Cannot delete the unit files of \"%1\"").arg(name);
        return false;
    }
    return true;
}

// Replaces the base class's search through all records with a single file check, so a timer whose
// record cannot be decoded still counts as existing.
bool SystemdTimerBackend::hasTask(const QString &name)
{
    return QFileInfo::exists(timerPath(name));
}

// Files come in name order. One that cannot be opened or decoded is passed over, and a missing
// folder gives an empty list; `error` is not written in any case.
QList<ScheduledTask> SystemdTimerBackend::listTasks(QString *error)
{
    Q_UNUSED(error);
    QList<ScheduledTask> tasks;
    const QDir dir(m_unitFolder);
    const QStringList files = dir.entryList({UnitName::prefix() + QStringLiteral("*.timer")},
                                            QDir::Files, QDir::Name);
    for (const QString &fileName : files) {
        QFile file(dir.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (!line.startsWith(kTaskKey))
                continue;
            bool ok = false;
            // sizeof counts the closing null character as well: 16 - 1 skips the 15 characters of
            // the key and leaves the encoded record.
            const ScheduledTask task = ScheduledTask::fromEncodedLine(line.mid(int(sizeof(kTaskKey)) - 1), &ok);
            if (ok)
                tasks << task;
            // Only the first record line of a file is looked at, even when it does not decode.
            break;
        }
    }
    return tasks;
}

} // namespace PlatformDesktop
