/*
 * Keeps scheduled tasks in the user's crontab, next to lines that belong to others. Each task
 * takes two lines: a marker comment holding the encoded task, from which it is read back, and the
 * job line that cron runs. Creating and deleting read the whole table into entries, change the
 * list and write all of it back, so foreign lines must pass through unchanged and a failed read
 * must stop the operation before anything is written.
 */
#include "crontabbackend.h"

#include "calendarspec.h"

namespace PlatformDesktop {

namespace {

// The space at the end is part of the marker. Tasks already in a crontab are recognised by this
// exact text.
const char kMarker[] = "# ondavia-task ";

// The display of the session that creates a task: cron starts programs
// without one.
QStringList sessionEnvironment()
{
    QStringList env;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR",
                             "DBUS_SESSION_BUS_ADDRESS"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            env << QString::fromLatin1(name) + QLatin1Char('=') + QString::fromLocal8Bit(value);
    }
    return env;
}

// A crontab is read line by line, so a line break inside a value would cut the job in two.
bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

CrontabBackend::CrontabBackend(const QString &crontab) : m_crontab(crontab) {}

// A single quote cannot be escaped inside single quotes, so the text is closed, an escaped quote
// added and the text opened again: it's becomes 'it'\''s'.
QString CrontabBackend::shellQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Builds the time fields, then the environment assignments, the program and its arguments as one
// shell command. line is set on success alone.
bool CrontabBackend::jobLine(const ScheduledTask &task, const QStringList &environment,
                             QString *line, QString *error)
{
    QString fields;
    int year = 0;
    if (!CalendarSpec::toCron(task.trigger, &fields, &year, error))
        return false;
    QStringList words;
    for (const QString &assignment : environment) {
        const int eq = assignment.indexOf(QLatin1Char('='));
        // An assignment without a name or with a line break is left out and the job goes on
        // without it, whereas a line break in the program or an argument fails the call.
        if (eq <= 0 || hasLineBreak(assignment))
            continue;
        words << assignment.left(eq) + QLatin1Char('=') + shellQuote(assignment.mid(eq + 1));
    }
    if (hasLineBreak(task.program)) {
        *error = QStringLiteral("The program path holds a line break");
        return false;
    }
    words << shellQuote(task.program);
    for (const QString &arg : task.arguments) {
        if (hasLineBreak(arg)) {
            *error = QStringLiteral("An argument holds a line break");
            return false;
        }
        words << shellQuote(arg);
    }
    QString command = words.join(QLatin1Char(' '));
    // Added before the percent signs are escaped, so that the one in the date format is escaped as
    // well. The test lets a one-time job run in its own year alone.
    if (year > 0)
        command = QStringLiteral("[ \"$(date +%Y)\" = \"%1\" ] && ").arg(year) + command;
    // cron reads an unescaped % as the end of the command.
    command.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    *line = fields + QLatin1Char(' ') + command;
    return true;
}

bool CrontabBackend::readCrontab(QList<Entry> *entries, QString *error) const
{
    entries->clear();
    const ToolResult r = runTool(m_crontab, {QStringLiteral("-l")});
    if (!r.started) {
        *error = r.message(QStringLiteral("crontab"));
        return false;
    }
    if (r.exitCode != 0) {
        // No crontab yet is an empty one.
        if (r.err.contains("no crontab"))
            return true;
        *error = r.message(QStringLiteral("crontab -l"));
        return false;
    }
    const QList<QByteArray> lines = r.out.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        // The output ends with a line feed, so the split leaves an empty last piece. Keeping it
        // would add a blank line at each rewrite.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        Entry e;
        // A marker on the last line has no job line after it and is kept as an ordinary line, as
        // is one whose task cannot be decoded.
        if (line.startsWith(kMarker) && i + 1 < lines.size()) {
            bool ok = false;
            // sizeof counts the terminating zero, hence the minus one: the rest starts right after
            // the marker's space.
            e.task = ScheduledTask::fromEncodedLine(line.mid(int(sizeof(kMarker)) - 1), &ok);
            if (ok) {
                e.ours = true;
                e.lines << QString::fromUtf8(line) << QString::fromUtf8(lines.at(i + 1));
                // Steps over the job line, which now belongs to this entry.
                ++i;
                entries->append(e);
                continue;
            }
        }
        e.lines << QString::fromUtf8(line);
        entries->append(e);
    }
    return true;
}

bool CrontabBackend::writeCrontab(const QList<Entry> &entries, QString *error) const
{
    QByteArray text;
    const QDateTime current = now();
    for (const Entry &e : entries) {
        // One-time tasks whose time has passed have run (or cannot any more).
        if (e.ours && e.task.deleteWhenDone) {
            // A task is dropped once more than 60 seconds have passed since its start: one set for
            // 09:00 stays in the table until 09:01. This happens when the table is written, so
            // listTasks can still report it before then.
            const QDateTime begin = CalendarSpec::beginOf(e.task.trigger);
            if (begin.isValid() && begin.addSecs(60) < current)
                continue;
        }
        for (const QString &line : e.lines)
            text += line.toUtf8() + '\n';
    }
    // The dash makes crontab read the new table from standard input, and it replaces the old one
    // as a whole.
    const ToolResult r = runTool(m_crontab, {QStringLiteral("-")}, text);
    if (!r.ok()) {
        *error = r.message(QStringLiteral("crontab"));
        return false;
    }
    return true;
}

bool CrontabBackend::createTask(const ScheduledTask &task, bool replace, QString *error)
{
    if (task.name.isEmpty()) {
        *error = QStringLiteral("The task has no name");
        return false;
    }
    QString job;
    // Built before the crontab is read, so a trigger cron cannot express fails without running the
    // tool.
    if (!jobLine(task, sessionEnvironment(), &job, error))
        return false;
    QList<Entry> entries;
    if (!readCrontab(&entries, error))
        return false;
    int existing = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).ours && entries.at(i).task.name == task.name)
            existing = i;
    }
    if (existing >= 0 && !replace) {
        *error = QStringLiteral("A task named \"%1\" already exists").arg(task.name);
        return false;
    }
    Entry e;
    e.ours = true;
    e.task = task;
    e.lines << QString::fromLatin1(kMarker) + QString::fromLatin1(task.toEncodedLine()) << job;
    // A replaced task keeps its place in the table; a new one goes to the end.
    if (existing >= 0)
        entries[existing] = e;
    else
        entries.append(e);
    return writeCrontab(entries, error);
}

bool CrontabBackend::deleteTask(const QString &name, QString *error)
{
    QList<Entry> entries;
    if (!readCrontab(&entries, error))
        return false;
    bool found = false;
    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).ours && entries.at(i).task.name == name) {
            entries.removeAt(i);
            found = true;
        }
    }
    if (!found) {
        *error = QStringLiteral("The task \"%1\" does not exist").arg(name);
        return false;
    }
    return writeCrontab(entries, error);
}

QList<ScheduledTask> CrontabBackend::listTasks(QString *error)
{
    QList<Entry> entries;
    QList<ScheduledTask> tasks;
    // A failed read also gives an empty list; the error text is what tells it from a crontab
    // without tasks.
    if (!readCrontab(&entries, error))
        return tasks;
    for (const Entry &e : entries) {
        if (e.ours)
            tasks << e.task;
    }
    return tasks;
}

} // namespace PlatformDesktop
