#pragma once

#include "schedule.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

class QIODevice;

// The user's schedules, kept in the schedule list file ("schedules.xml", or
// "schedules_<profile>.xml" while a profile is in force). Every 10 seconds the
// main window asks whether one is due; a due one is handed to the window as a
// scheduled-start event half a second later. One list serves the whole
// program (the main window's scheduleList()); imports use short-lived ones.
class ScheduleList : public QObject
{
    Q_OBJECT
public:
    using SchedulePtr = QSharedPointer<Schedule>;

    explicit ScheduleList(QObject *parent = nullptr);
    ~ScheduleList() override;

    // The due check: true when a schedule was handed over.
    virtual bool checkSchedules();
    // Deletes the system task of that name; reports a failure.
    virtual bool deleteExternalTask(const QString &name);
    virtual bool write(QIODevice *device);
    virtual bool read(QIODevice *device);
    virtual QString fileName() const;

    void setFileName(const QString &path);
    // The file's records replace the list's; a missing file leaves it as it is.
    bool load();
    // Writes the whole list; false (and lastError) when it could not.
    bool save();
    // The last read or save failure; empty after a success.
    QString lastError() const { return m_lastError; }

    // Replaces the stored record of the same id, else appends a copy with a
    // new id. Returns the stored record's id.
    quint32 addSchedule(const Schedule &schedule, bool save);
    void addSchedules(const QList<Schedule> &schedules);
    void merge(const ScheduleList &other);
    void removeSchedule(const Schedule &schedule);
    void removeSchedules(const QList<Schedule> &schedules);
    void resetFired();

    void schedules(QList<Schedule *> &out) const;
    void schedulesForStation(const QString &stationId, QList<Schedule *> &out) const;
    Schedule *findSchedule(quint32 id) const;
    // The records that can never be due: their start date or time is not
    // set or could not be read.
    void schedulesWithoutStart(QList<Schedule *> &out) const;
    bool isScheduled(const QString &stationId) const;
    QString stationSchedulesHtml(const QString &stationId) const;
    int count() const { return m_schedules.size(); }
    bool isEmpty() const { return m_schedules.isEmpty(); }

    // The due check, when there is anything to check.
    void checkIfAny();

    // The object the scheduled-start events go to; the main window when
    // none is set.
    void setReceiver(QObject *receiver) { m_receiver = receiver; }

public Q_SLOTS:
    // Hands the oldest waiting schedule to the main window.
    void slot_sendSchedule();

private:
    // An id no stored record has: the given one when it is free and not 0,
    // else the next free number after it.
    quint32 freeId(quint32 id) const;
    // Copies a file that could not be read aside before it is written over.
    bool keepDamagedFile();

    QString m_fileName;
    QList<SchedulePtr> m_schedules;
    QList<SchedulePtr> m_pending;
    QXmlStreamReader m_reader;
    QXmlStreamWriter m_writer;
    QString m_lastError;
    QPointer<QObject> m_receiver;
    // The file in force could not be read in full; the next save first keeps
    // a copy of it.
    bool m_readFailed = false;
};
