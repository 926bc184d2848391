#pragma once
// Station records for the station tree suites, each described in one line:
// "name;key=value;..." with the keys genre, tags, country, state, comment,
// website, kbps (a second "kbps2"/"type2" and a third "kbps3"/"type3" add
// streams), type (stream type name, MP3 without one), id (ID_<name>
// without one), url, played (play count), lastplayed ("yyyy-MM-dd"), meta
// ("1": the current stream carries metadata), folder and usertags.

#include "presets/preset.h"
#include "presets/presetstream.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSharedPointer>
#include <QStringList>

#include <memory>
#include <vector>

// Signal spies read the station trees' Preset* arguments.
Q_DECLARE_METATYPE(Preset *)

namespace StationListFixture {

inline std::unique_ptr<Preset> station(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char(';'));
    auto preset = std::make_unique<Preset>();
    preset->setStationName(parts.value(0));
    QString id = QStringLiteral("ID_") + parts.value(0);
    PresetStream streams[3];
    for (int i = 0; i < 3; ++i) {
        streams[i].setUrl(QStringLiteral("http://127.0.0.1:9/%1/%2").arg(parts.value(0)).arg(i));
        streams[i].setStreamTypeName(QStringLiteral("MP3"));
        streams[i].setStreamId(QStringLiteral("S%1_%2").arg(i).arg(parts.value(0)));
    }
    int streamCount = 1;
    for (const QString &part : parts.mid(1)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const QString value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("genre"))
            preset->setGenre(value);
        else if (key == QLatin1String("tags"))
            preset->setTags(value);
        else if (key == QLatin1String("country"))
            preset->setCountry(value);
        else if (key == QLatin1String("state"))
            preset->setCountryState(value);
        else if (key == QLatin1String("comment"))
            preset->setComment(value);
        else if (key == QLatin1String("website"))
            preset->setWebsite(value);
        else if (key == QLatin1String("id"))
            id = value;
        else if (key == QLatin1String("played"))
            preset->setPlayed(value.toInt());
        else if (key == QLatin1String("lastplayed"))
            preset->setLastPlayed(QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd")));
        else if (key == QLatin1String("meta"))
            streams[0].setMetadata(value == QLatin1String("1"));
        else if (key == QLatin1String("folder"))
            preset->setFolder(value);
        else if (key == QLatin1String("usertags"))
            preset->setUserTags(value);
        else if (key == QLatin1String("url"))
            streams[0].setUrl(value);
        else if (key == QLatin1String("kbps"))
            streams[0].setBitrateText(value);
        else if (key == QLatin1String("type"))
            streams[0].setStreamTypeName(value);
        else if (key.startsWith(QLatin1String("kbps")) || key.startsWith(QLatin1String("type"))) {
            const int n = key.right(1).toInt() - 1;
            if (n < 1 || n > 2)
                continue;
            streamCount = qMax(streamCount, n + 1);
            if (key.startsWith(QLatin1String("kbps")))
                streams[n].setBitrateText(value);
            else
                streams[n].setStreamTypeName(value);
        }
    }
    for (int i = 0; i < streamCount; ++i)
        preset->addStream(streams[i], i == 0);
    preset->setStationId(id);
    return preset;
}

// Shared records, as the HTML station lists hold them.
inline QList<QSharedPointer<Preset>> sharedStations(const QStringList &lines)
{
    QList<QSharedPointer<Preset>> out;
    for (const QString &line : lines)
        out << QSharedPointer<Preset>(station(line).release());
    return out;
}

// The records and the list of pointers a tree is given.
struct Stations
{
    std::vector<std::unique_ptr<Preset>> records;
    QList<Preset *> list;

    Stations() = default;
    explicit Stations(const QStringList &lines)
    {
        for (const QString &line : lines)
            add(line);
    }
    Preset *add(const QString &line)
    {
        records.push_back(station(line));
        list << records.back().get();
        return records.back().get();
    }
    // The record of a name (the trees sort the list in place).
    Preset *byName(const QString &name) const
    {
        for (const auto &record : records) {
            if (record->stationName() == name)
                return record.get();
        }
        return nullptr;
    }
    static QStringList names(const QList<Preset *> &stations)
    {
        QStringList out;
        for (const Preset *p : stations)
            out << (p ? p->stationName() : QStringLiteral("(null)"));
        return out;
    }
};

} // namespace StationListFixture
