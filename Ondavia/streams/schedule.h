#pragma once

#include "presets/preset.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

class QXmlStreamReader;
class QXmlStreamWriter;

// One scheduled start of a station: when (one time, daily or weekly), for how
// long, whether and how it records, what follows when the time is up, and the
// system task that starts the program for it. A plain value, copied freely:
// the schedule list owns the stored ones, the editor and the panels work on
// copies, the scheduled-start event and the playing stream carry their own.
class Schedule
{
    Q_DECLARE_TR_FUNCTIONS(Schedule)
public:
    enum Frequency { FrequencyUnset = 0, OneTime = 1, Daily = 2, Weekly = 3 };
    enum RecordType { RecordTypeUnset = 0, SplitSongs = 1, NoSplitting = 2 };
    // The after-playback action codes.
    enum EndAction { StopPlaying = 0, Shutdown = 1, Sleep = 2, Hibernate = 3, ExitProgram = 4 };

    Schedule();

    void clear();
    // An id from the hash of the current local date and time (seconds).
    void makeId();
    bool isNew() const { return m_id == 0; }
    bool isStartInFuture() const;
    bool hasDay(int day) const { return m_days.contains(day); }

    bool isFired() const { return m_fired; }
    void setFired(bool fired) { m_fired = fired; }
    // The day this record last fired (kept in memory only): a daily or weekly
    // record fires at most once a day.
    QDate firedDate() const { return m_firedDate; }
    void setFiredDate(const QDate &date) { m_firedDate = date; }

    QDate startDate() const { return m_startDate; }
    void setStartDate(const QDate &date) { m_startDate = date; }
    QTime startTime() const { return m_startTime; }
    void setStartTime(const QTime &time) { m_startTime = time; }
    int endAction() const { return m_endAction; }
    void setEndAction(int action) { m_endAction = action; }
    // Seconds; 0 = no limit.
    int duration() const { return m_duration; }
    void setDuration(int seconds) { m_duration = seconds; }
    int recordType() const { return m_recordType; }
    void setRecordType(int type) { m_recordType = type; }
    int splitMinutes() const { return m_splitMinutes; }
    void setSplitMinutes(int minutes) { m_splitMinutes = minutes; }
    int frequency() const { return m_frequency; }
    void setFrequency(int frequency) { m_frequency = frequency; }
    // 1 Monday to 7 Sunday, in the order they were added.
    const QList<int> &days() const { return m_days; }
    void setDays(const QList<int> &days) { m_days = days; }
    const Preset &station() const { return m_station; }
    Preset &station() { return m_station; }
    void setStation(const Preset &station) { m_station = station; }
    quint32 id() const { return m_id; }
    void setId(quint32 id) { m_id = id; }
    bool startRecording() const { return m_startRecording; }
    void setStartRecording(bool on) { m_startRecording = on; }
    bool autoStart() const { return m_autoStart; }
    void setAutoStart(bool on) { m_autoStart = on; }
    bool mute() const { return m_mute; }
    void setMute(bool on) { m_mute = on; }
    QString externalName() const { return m_externalName; }
    void setExternalName(const QString &name) { m_externalName = name; }
    // The text as the user typed it.
    QString filePrefix() const { return m_filePrefix; }
    void setFilePrefix(const QString &prefix) { m_filePrefix = prefix; }
    // The prefix as it may enter a file name, followed by "_"; empty when
    // there is none.
    QString fileNamePrefix() const;

    QString frequencyText() const;
    static QString yesNoText(bool yes);
    QString recordingText() const;
    // Hours, minutes and seconds, each with its unit ("1 h 30 min",
    // "2 min"); "until stopped" for no limit.
    static QString durationText(int seconds);
    QString toHtml() const;

    // The children of one "schedule" element; the caller writes the element.
    void writeXml(QXmlStreamWriter &writer) const;
    // From just after the "schedule" start tag up to and including its end tag.
    void readToXml(QXmlStreamReader &reader);
    void readDays(QXmlStreamReader &reader);

private:
    QDate m_startDate;
    QTime m_startTime;
    int m_endAction = 0;
    int m_duration = 0;
    int m_recordType = 0;
    int m_splitMinutes = 0;
    int m_frequency = 0;
    QList<int> m_days;
    Preset m_station;
    quint32 m_id = 0;
    bool m_startRecording = true;
    bool m_autoStart = false;
    bool m_mute = false;
    QString m_externalName;
    QString m_filePrefix;
    bool m_fired = false;
    QDate m_firedDate;
};

Q_DECLARE_METATYPE(Schedule)
