/*
 * Builds stations and schedules from a few values, so that a suite states only what its case is
 * about. A station from scheduledStation can be passed straight to makeSchedule.
 */
#pragma once
// Small builders shared by the schedule suites.

#include "presets/preset.h"
#include "presets/presetstream.h"
#include "streams/schedule.h"

#include <QByteArray>

// The schedule suites compare English day names: the system locale is C.
inline bool useCLocale()
{
    // LC_ALL outranks LANG and the single LC_ variables.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    return true;
}

inline Preset scheduledStation(const QString &id, const QString &name, bool withStream = true)
{
    Preset station;
    station.setStationId(id);
    station.setStationName(name);
    if (withStream) {
        PresetStream stream;
        stream.setStreamId(id + QStringLiteral("-s"));
        stream.setUrl(QStringLiteral("http://127.0.0.1:1/") + id);
        stream.setListenUrl(stream.url());
        station.addStream(stream, true);
    }
    return station;
}

inline Schedule makeSchedule(int frequency, const QDate &date, const QTime &time, const Preset &station,
                             const QList<int> &days = {})
{
    Schedule schedule;
    schedule.setFrequency(frequency);
    schedule.setStartDate(date);
    schedule.setStartTime(time);
    schedule.setStation(station);
    schedule.setDays(days);
    // The duration is the same for every schedule; a test that needs another sets it afterwards.
    schedule.setDuration(3600);
    return schedule;
}
