/*
 * Turns a Schedule into a ScheduledTask for the scheduler backend, and stored tasks back into
 * Schedules. Creating and both ways of replacing run through create(), which settles the name,
 * fills in the task and hands it over. An operation clears the previous outcome with reset()
 * before it starts, so errorText speaks of the latest one. When the backend fails, hr and
 * m_failure are set first, because checkError() builds the text from them. The backend is made on
 * first use unless the constructor was given one.
 */
#include "taskscheduler.h"
#include "logcategories.h"

#include "desktop/schedulerbackend.h"
#include "stringhelpers.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QProcess>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

using PlatformDesktop::ScheduledTask;
using PlatformDesktop::SchedulerBackend;

namespace QT_EXT {

namespace {

// The wait cursor while the scheduler works, where there is an interface.
class WaitCursor
{
public:
    // The cast gives null without an application object and also for a plain QCoreApplication,
    // which has no override cursor. The answer is kept so that the destructor restores a cursor
    // only if this object set one.
    WaitCursor() : m_on(qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }

private:
    bool m_on;
};

// Builds one command line from the list, to be taken apart again by the splitCommand call in
// create(), which reads three double quotes in a row as one literal quote. The argument say "hi"
// becomes "say """hi"""", while --fast stays bare.
QString joinArguments(const QStringList &arguments)
{
    QStringList parts;
    for (QString arg : arguments) {
        if (arg.isEmpty() || arg.contains(QLatin1Char(' ')) || arg.contains(QLatin1Char('"'))) {
            // Inner quotes are tripled before the outer pair goes on; the other way round the
            // outer pair would be tripled too.
            arg.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
            arg = QLatin1Char('"') + arg + QLatin1Char('"');
        }
        parts << arg;
    }
    return parts.join(QLatin1Char(' '));
}

// A task name as a file name, without backslashes and without points.
QString sanitizeTaskName(QString name)
{
    makeFileNameSafe(name);
    name.remove(QLatin1Char('\\'));
    name.remove(QLatin1Char('.'));
    return name;
}

} // namespace

TaskScheduler::TaskScheduler(QObject *parent) : QObject(parent) {}

TaskScheduler::TaskScheduler(std::unique_ptr<SchedulerBackend> backend, QObject *parent)
    : QObject(parent), m_backend(std::move(backend))
{
}

TaskScheduler::~TaskScheduler() = default;

SchedulerBackend *TaskScheduler::backend()
{
    if (!m_backend)
        m_backend = SchedulerBackend::createDefault();
    return m_backend.get();
}

void TaskScheduler::reset()
{
    m_errorText.clear();
    m_failure.clear();
    hr = 0;
}

void TaskScheduler::checkError(const QString &context, Schedule *schedule)
{
    // With hr at 0 there is no failure to report, and an errorText set directly stays as it is.
    if (hr == 0)
        return;
    m_errorText = QStringLiteral("%1\n\n").arg(m_failure) + context;
    if (schedule) {
        schedule->setUserName(QString());
        schedule->setPassword(QString());
    }
}

QString TaskScheduler::currentUserName()
{
    if (const passwd *pw = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

QString TaskScheduler::makeTaskName(const Schedule &schedule, const QDateTime &now)
{
    // TextDate gives text such as "Wed May 20 03:40:13 1998", which becomes
    // "Wed_May_20_03_40_13_1998". With the prefix "App" and the comment "Daily run" the name is
    // "App_Daily_run_" followed by that stamp.
    QString stamp = now.toString(Qt::TextDate);
    stamp.replace(QRegularExpression(QStringLiteral("[ /:\\-]")), QStringLiteral("_"));

    QString base = schedule.comment().isEmpty() ? QStringLiteral("Unknown") : schedule.comment();
    base.replace(QLatin1Char(' '), QLatin1Char('_'));
    QString name = schedule.namePrefix().isEmpty()
            ? QStringLiteral("%1_%2").arg(base, stamp)
            : QStringLiteral("%1_%2_%3").arg(schedule.namePrefix(), base, stamp);
    return name;
}

bool TaskScheduler::createTask(Schedule &schedule)
{
    return create(schedule, false);
}

bool TaskScheduler::replaceTask(Schedule &schedule)
{
    return create(schedule, true);
}

bool TaskScheduler::replaceTask(Schedule &schedule, const QString &previousTaskName)
{
    // Overwriting is allowed only when the schedule keeps its previous name. Under a new name, a
    // task that already has that name makes the call fail, and neither that task nor the previous
    // one is touched.
    if (!create(schedule, schedule.taskName() == previousTaskName))
        return false;
    if (!previousTaskName.isEmpty() && previousTaskName != schedule.taskName()) {
        // The new task stands; a previous one that cannot be deleted is
        // reported in errorText but does not undo it.
        QString error;
        if (!backend()->deleteTask(previousTaskName, &error)) {
            qCWarning(lcSchedules) << "Could not delete the previous scheduled task" << previousTaskName
                       << error;
            m_errorText = error;
        }
    }
    return true;
}

bool TaskScheduler::create(Schedule &schedule, bool replace)
{
    if (schedule.applicationName().isEmpty()) {
        reset();
        m_errorText = QStringLiteral("Failed to set application name");
        return false;
    }
    reset();
    SchedulerBackend *scheduler = backend();

    QString name = schedule.taskName();
    const bool madeUp = name.isEmpty();
    if (madeUp)
        name = makeTaskName(schedule, QDateTime::currentDateTime());
    // Both given and made-up names are cleaned here, before hasTask() is asked, so the check and
    // the stored task use the same name. Cleaning can leave nothing, hence the second test for
    // empty.
    name = sanitizeTaskName(name);
    if (name.isEmpty()) {
        m_errorText = QStringLiteral("Failed to set task name");
        return false;
    }
    if (madeUp) {
        // Two tasks made within the same second would share a name.
        const QString base = name;
        // Counts up from 2 until a name is free: with "X" and "X_2" taken, the new task becomes
        // "X_3".
        for (int n = 2; scheduler->hasTask(name); ++n)
            name = QStringLiteral("%1_%2").arg(base).arg(n);
    } else if (!replace && scheduler->hasTask(name)) {
        hr = -1;
        m_failure = QStringLiteral("A task of that name already exists.");
        // The schedule is not passed on, so its user name and password stay as they were; a
        // failure in the backend below empties them.
        checkError(name);
        return false;
    }
    // Written back before the backend runs, so the caller sees the final name, and replaceTask()
    // can compare it with the previous one.
    schedule.setTaskName(name);

    ScheduledTask task;
    task.name = name;
    task.comment = schedule.comment();
    task.program = schedule.applicationName();
    task.arguments = QProcess::splitCommand(schedule.parameters());
    task.trigger = schedule.trigger();
    // A task that runs once has no further use after its run, so it is marked for removal;
    // repeating triggers keep theirs.
    task.deleteWhenDone = task.trigger.TriggerType == PlatformDesktop::TaskTrigger::Once;

    // The task runs as the current user; a password is never kept.
    schedule.setUserName(currentUserName());
    schedule.setPassword(QString());
    task.account = schedule.userName();

    // Made only after the checks, so a refused schedule shows no wait cursor; it is restored on
    // either return below.
    WaitCursor wait;
    QString error;
    if (!scheduler->createTask(task, replace, &error)) {
        hr = -1;
        m_failure = error;
        checkError(QString(), &schedule);
        return false;
    }
    return true;
}

bool TaskScheduler::deleteTask(const QString &taskName)
{
    if (taskName.isEmpty()) {
        reset();
        m_errorText = QStringLiteral("Failed to set task name");
        return false;
    }
    reset();
    QString error;
    // The name goes to the backend uncleaned, so callers must pass it as stored, for example as
    // create() wrote it back.
    if (!backend()->deleteTask(taskName, &error)) {
        hr = -1;
        m_failure = error;
        checkError(QString());
        return false;
    }
    return true;
}

void TaskScheduler::listTasks(QVector<QSharedPointer<Schedule>> &tasks, const QString &filter)
{
    reset();
    // An empty filter lists nothing, rather than everything.
    if (filter.isEmpty())
        return;
    QString error;
    const QList<ScheduledTask> found = backend()->listTasks(&error);
    if (!error.isEmpty()) {
        hr = -1;
        m_failure = error;
        // There is no return here: tasks the backend delivered in spite of the error are still
        // added, so callers must look at errorText as well as the list.
        checkError(QString());
    }
    for (const ScheduledTask &task : found) {
        if (!task.name.contains(filter, Qt::CaseInsensitive))
            continue;
        QSharedPointer<Schedule> schedule(new Schedule);
        schedule->setTaskName(task.name);
        schedule->setStoredComment(task.comment);
        schedule->setParameters(joinArguments(task.arguments));
        schedule->setApplicationName(task.program);
        schedule->setTrigger(task.trigger);
        // Matches are added behind what the caller's list already holds; it is not cleared first.
        tasks.append(schedule);
    }
}

} // namespace QT_EXT
