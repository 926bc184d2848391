/*
 * Keeps the schedules in memory, reads and writes them as XML, and finds the one that is due.
 * Records live in m_schedules behind shared pointers; lookups hand out plain pointers to them,
 * while changes come in as copies matched by id. A due record is copied into m_pending and sent to
 * the window by a timer, so the check itself starts no playback. A failed read sets m_readFailed,
 * which makes the next save put a copy of the file aside first.
 */
#include "schedulelist.h"
#include "logcategories.h"

#include "streams/eventstream.h"
#include "core/mainwindowpointer.h"
#include "environment.h"
#include "messageboxes.h"
#include "settings/userinfo.h"
#include "settings/appsettings.h"
#include "presets/favoritesindex.h"
#include "taskscheduler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

ScheduleList::ScheduleList(QObject *parent) : QObject(parent) {}

ScheduleList::~ScheduleList() = default;

void ScheduleList::setFileName(const QString &path)
{
    m_fileName = path;
    m_readFailed = false;
}

// A path given to setFileName wins. Otherwise the path is worked out anew at each call, so a
// change of user name moves later loads and saves to another file.
QString ScheduleList::fileName() const
{
    if (!m_fileName.isEmpty())
        return m_fileName;
    AppSettings &settings = AppSettings::instance();
    UserInfo user;
    settings.GetUserInfo(user);
    QString profile = user.userName;
    if (profile.isEmpty())
        return settings.GetDataFilePath(QStringLiteral("schedules.xml"));
    validFileName(profile);
    return settings.GetDataFilePath(QStringLiteral("schedules_") + profile + QStringLiteral(".xml"));
}

bool ScheduleList::load()
{
    m_lastError.clear();
    const QString path = fileName();
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_lastError = file.errorString();
        m_readFailed = true;
        QT_EXT::msgLastError(path);
        return false;
    }
    return read(&file);
}

// Replaces the list even when the read then fails: the records completed before the error stay.
// With an error inside the third record, two are kept and false is returned.
bool ScheduleList::read(QIODevice *device)
{
    m_schedules.clear();
    m_reader.clear();
    m_reader.setDevice(device);
    while (!m_reader.atEnd()) {
        m_reader.readNext();
        if (m_reader.isStartElement() && m_reader.name() == QLatin1String("schedule")) {
            SchedulePtr schedule(new Schedule);
            schedule->readToXml(m_reader);
            if (m_reader.hasError())
                break; // a record cut short is not kept
            m_schedules.append(schedule);
        }
    }
    // Both are fetched before setDevice, which resets the reader and its error. The device must be
    // let go because it belongs to the caller: load() passes a local QFile.
    const bool failed = m_reader.hasError();
    const QString error = m_reader.errorString();
    m_reader.setDevice(nullptr);
    if (failed) {
        m_lastError = error;
        m_readFailed = true;
        qCWarning(lcSchedules) << "ScheduleList: cannot read" << fileName() << error;
        QT_EXT::msgError(error);
        return false;
    }
    m_readFailed = false;
    return true;
}

bool ScheduleList::write(QIODevice *device)
{
    m_writer.setDevice(device);
    m_writer.setAutoFormatting(false);
    m_writer.setCodec("UTF-8");
    m_writer.writeStartDocument();
    m_writer.writeStartElement(QStringLiteral("schedules"));
    for (const SchedulePtr &schedule : qAsConst(m_schedules)) {
        m_writer.writeStartElement(QStringLiteral("schedule"));
        schedule->writeXml(m_writer);
        m_writer.writeEndElement();
    }
    // The root's end closes the document; no line break follows it.
    m_writer.writeEndElement();
    const bool ok = !m_writer.hasError();
    m_writer.setDevice(nullptr);
    return ok;
}

bool ScheduleList::keepDamagedFile()
{
    const QString path = fileName();
    if (!QFileInfo::exists(path))
        return true;
    QString copy;
    // The first free number is taken, so earlier copies stay: with schedules.xml.1.bak present the
    // new one is schedules.xml.2.bak.
    for (int n = 1;; ++n) {
        copy = QStringLiteral("%1.%2.bak").arg(path).arg(n);
        if (!QFileInfo::exists(copy))
            break;
    }
    if (!QFile::copy(path, copy)) {
        m_lastError = tr("Cannot keep a copy of %1 as %2").arg(path, copy);
        return false;
    }
    qCWarning(lcSchedules) << "ScheduleList: the unreadable schedule list was kept as" << copy;
    return true;
}

bool ScheduleList::save()
{
    m_lastError.clear();
    const QString path = fileName();
    if (m_readFailed) {
        // What could not be read is still in the file: keep it before the
        // records that were read are written over it.
        if (!keepDamagedFile()) {
            qCWarning(lcSchedules) << "ScheduleList:" << m_lastError;
            QT_EXT::msgError(tr("The schedule list was not saved."), m_lastError);
            return false;
        }
        // Cleared only once the copy exists; after a failed copy the next save tries again.
        m_readFailed = false;
    }
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (ok) {
        ok = write(&file);
        if (!ok)
            file.cancelWriting();
        // QSaveFile replaces the old file only in commit(), so a failed write leaves the old list
        // whole. After cancelWriting(), commit() drops the new data and returns false.
        ok = file.commit() && ok;
    }
    if (!ok) {
        m_lastError = file.errorString();
        qCWarning(lcSchedules) << "ScheduleList: cannot save" << path << m_lastError;
        QT_EXT::msgError(tr("The schedule list was not saved."),
                         QStringLiteral("%1\n%2").arg(path, m_lastError));
    }
    return ok;
}

// An id of 0 marks a new record, so it is never given out. If 500 and 501 are taken, 500 becomes
// 502; a value that wraps past the maximum to 0 is stepped over too.
quint32 ScheduleList::freeId(quint32 id) const
{
    while (id == 0 || findSchedule(id))
        ++id;
    return id;
}

Schedule *ScheduleList::findSchedule(quint32 id) const
{
    if (id == 0)
        return nullptr;
    for (const SchedulePtr &schedule : m_schedules) {
        if (schedule->id() == id)
            return schedule.data();
    }
    return nullptr;
}

quint32 ScheduleList::addSchedule(const Schedule &schedule, bool save)
{
    quint32 id = schedule.id();
    // Overwriting in place keeps pointers from findSchedule valid. The whole record is replaced,
    // including its fired flag and date.
    if (Schedule *stored = findSchedule(id)) {
        *stored = schedule;
    } else {
        SchedulePtr copy(new Schedule(schedule));
        // An id that is not stored here is not kept: the copy gets a new one, so callers must use
        // the returned id.
        copy->makeId();
        // Records added within one second would share the clock's id.
        copy->setId(freeId(copy->id()));
        id = copy->id();
        m_schedules.append(copy);
    }
    if (save)
        this->save();
    return id;
}

void ScheduleList::addSchedules(const QList<Schedule> &schedules)
{
    for (const Schedule &schedule : schedules)
        addSchedule(schedule, false);
}

void ScheduleList::merge(const ScheduleList &other)
{
    for (const SchedulePtr &schedule : other.m_schedules)
        addSchedule(*schedule, false);
}

// Matches by id alone and takes the task name from the stored record, not from the argument. The
// record goes even when its task could not be deleted.
void ScheduleList::removeSchedule(const Schedule &schedule)
{
    for (int i = 0; i < m_schedules.size(); ++i) {
        if (m_schedules.at(i)->id() != schedule.id())
            continue;
        const QString task = m_schedules.at(i)->externalName();
        if (!task.isEmpty())
            deleteExternalTask(task);
        m_schedules.removeAt(i);
        return;
    }
}

void ScheduleList::removeSchedules(const QList<Schedule> &schedules)
{
    for (const Schedule &schedule : schedules)
        removeSchedule(schedule);
}

bool ScheduleList::deleteExternalTask(const QString &name)
{
    QT_EXT::TaskScheduler scheduler;
    if (scheduler.deleteTask(name))
        return true;
    QT_EXT::msgError(tr("Failed to delete external task.") + QLatin1Char('\n') + scheduler.errorText());
    return false;
}

// Clears the flag but not the fired date, so a daily or weekly record that already fired today
// stays quiet for the rest of the day.
void ScheduleList::resetFired()
{
    for (const SchedulePtr &schedule : qAsConst(m_schedules))
        schedule->setFired(false);
}

// Appends to the given list without clearing it. The pointers stay owned here and end with their
// record, on removal or on the next read.
void ScheduleList::schedules(QList<Schedule *> &out) const
{
    for (const SchedulePtr &schedule : m_schedules)
        out.append(schedule.data());
}

void ScheduleList::schedulesForStation(const QString &stationId, QList<Schedule *> &out) const
{
    for (const SchedulePtr &schedule : m_schedules) {
        if (schedule->station().stationId() == stationId)
            out.append(schedule.data());
    }
}

void ScheduleList::schedulesWithoutStart(QList<Schedule *> &out) const
{
    for (const SchedulePtr &schedule : m_schedules) {
        if (!schedule->startDate().isValid() || !schedule->startTime().isValid())
            out.append(schedule.data());
    }
}

bool ScheduleList::isScheduled(const QString &stationId) const
{
    for (const SchedulePtr &schedule : m_schedules) {
        if (schedule->station().stationId() == stationId)
            return true;
    }
    return false;
}

QString ScheduleList::stationSchedulesHtml(const QString &stationId) const
{
    QStringList tables;
    for (const SchedulePtr &schedule : m_schedules) {
        if (schedule->station().stationId() == stationId)
            tables << schedule->toHtml();
    }
    return tables.join(QStringLiteral("<br/>"));
}

void ScheduleList::checkIfAny()
{
    if (m_schedules.isEmpty())
        return;
    checkSchedules();
}

// Hands over at most one record per call, the first due in list order. Times are compared in whole
// minutes since midnight.
bool ScheduleList::checkSchedules()
{
    const QDateTime now = QT_EXT::clock();
    const QDate today = now.date();
    const int minuteNow = now.time().hour() * 60 + now.time().minute();

    int due = -1;
    for (int i = 0; i < m_schedules.size() && due < 0; ++i) {
        const Schedule &schedule = *m_schedules.at(i);
        if (!schedule.startDate().isValid() || today < schedule.startDate() || !schedule.startTime().isValid())
            continue;
        const int minute = schedule.startTime().hour() * 60 + schedule.startTime().minute();
        // A daily or weekly record fires once a day: on the next day it
        // fires again whether or not its fired flag was cleared meanwhile.
        const bool firedToday = schedule.firedDate() == today;
        // A one-time record is due from its minute to the end of its day, a daily or weekly one
        // only within its minute. At 07:42 (462) a one-time start of 07:30 (450) still fires, a
        // daily one does not.
        switch (schedule.frequency()) {
        case Schedule::OneTime:
            if (schedule.startDate() == today && minute <= minuteNow)
                due = i;
            break;
        case Schedule::Daily:
            if (minute == minuteNow && !firedToday)
                due = i;
            break;
        case Schedule::Weekly:
            if (minute == minuteNow && !firedToday && schedule.hasDay(today.dayOfWeek()))
                due = i;
            break;
        default:
            break;
        }
    }
    if (due < 0)
        return false;

    // The shared pointer keeps the record alive after removeAt. A one-time record leaves the list
    // at once, so no later check finds it again.
    SchedulePtr schedule = m_schedules.at(due);
    const bool oneTime = schedule->frequency() == Schedule::OneTime;
    if (oneTime)
        m_schedules.removeAt(due);

    // An empty station is filled in from the favorites by its id. If that fails, the record is not
    // marked as fired, so a recurring one can be tried again within its minute.
    if (schedule->station().isEmpty(true)) {
        const PresetPtr favorite = findFavoriteStation(schedule->station().stationId());
        if (!favorite) {
            qCWarning(lcSchedules) << "ScheduleList: the station of the schedule" << schedule->id()
                       << "cannot be found:" << schedule->station().stationId();
            if (oneTime) {
                // Its time is past: it goes from the file as from the list.
                qCWarning(lcSchedules) << "ScheduleList: the one-time schedule" << schedule->id() << "is removed";
                save();
            }
            return false;
        }
        schedule->setStation(*favorite);
    }

    schedule->setFired(true);
    schedule->setFiredDate(today);
    if (schedule->recordType() == Schedule::RecordTypeUnset)
        schedule->setRecordType(Schedule::SplitSongs);
    if (schedule->startRecording())
        schedule->station().setRecordMode(schedule->recordType());

    // A copy is queued, so edits to the stored record during the delay do not reach the event.
    m_pending.append(SchedulePtr(new Schedule(*schedule)));
    QTimer::singleShot(500, this, &ScheduleList::slot_sendSchedule);

    // Without this save, a restart on the same day would load the record and fire it again.
    if (oneTime)
        save();
    return true;
}

// Each waiting record has its own timer shot, so one call sends one record, oldest first. The
// event is made on the heap because postEvent takes ownership of it.
void ScheduleList::slot_sendSchedule()
{
    if (m_pending.isEmpty())
        return;
    const SchedulePtr schedule = m_pending.takeFirst();
    QObject *window = m_receiver ? m_receiver.data() : mainWindowObject();
    if (window)
        QCoreApplication::postEvent(window, new EventConnectSchedule(*schedule));
    else
        qCWarning(lcSchedules) << "ScheduleList: no main window for the schedule" << schedule->id();
}
