#include "favoritestations.h"

#include "presets/stationfavoritesdatabase.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

FavoriteStations::~FavoriteStations() = default;

void FavoriteStations::load()
{
    dropLookup();
    QList<Preset *> list;
    StationFavoritesDatabase::instance()->selectLocal(list, false);
    for (Preset *preset : list) {
        if (!preset)
            continue;
        QSharedPointer<Preset> owned(preset);
        owned->setFavorite(true);
        if (!owned->stationId().isEmpty())
            m_stations.insert(owned->stationId(), owned);
    }
}

void FavoriteStations::add(const Preset &preset)
{
    if (preset.stationId().isEmpty())
        return;
    dropLookup();
    m_stations.insert(preset.stationId(), QSharedPointer<Preset>(new Preset(preset)));
}

void FavoriteStations::remove(const Preset &preset)
{
    if (preset.stationId().isEmpty())
        return;
    dropLookup();
    m_stations.remove(preset.stationId());
}

void FavoriteStations::update(const Preset &preset)
{
    if (preset.stationId().isEmpty())
        return;
    const QSharedPointer<Preset> stored = m_stations.value(preset.stationId());
    if (stored && stored.data() != &preset)
        *stored = preset;
}

QSharedPointer<Preset> FavoriteStations::find(const QString &stationId) const
{
    if (m_stations.isEmpty())
        return QSharedPointer<Preset>();
    if (m_lookup.empty())
        buildLookup();
    const size_t mask = m_lookup.size() - 1;
    const uint hash = qHash(stationId);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const LookupSlot &slot = m_lookup[i];
        if (!slot.used)
            return QSharedPointer<Preset>();
        if (slot.hash == hash && slot.id == stationId)
            return slot.preset;
    }
}

void FavoriteStations::dropLookup() const
{
    // Releases the table's references at once: a removed favourite lives no
    // longer than before.
    std::vector<LookupSlot>().swap(m_lookup);
}

void FavoriteStations::buildLookup() const
{
    size_t capacity = 16;
    while (capacity < size_t(m_stations.size()) * 2)
        capacity *= 2;
    m_lookup.assign(capacity, LookupSlot());
    const size_t mask = capacity - 1;
    for (auto it = m_stations.constBegin(); it != m_stations.constEnd(); ++it) {
        const uint hash = qHash(it.key());
        size_t i = hash & mask;
        while (m_lookup[i].used)
            i = (i + 1) & mask;
        LookupSlot &slot = m_lookup[i];
        slot.hash = hash;
        slot.used = true;
        slot.id = it.key();
        slot.preset = it.value();
    }
}

void FavoriteStations::collect(QList<Preset *> &out) const
{
    for (const QSharedPointer<Preset> &preset : m_stations)
        out << preset.data();
}

void FavoriteStations::toList(QList<Preset *> &out, bool ascending) const
{
    collect(out);
    std::sort(out.begin(), out.end(), [ascending](const Preset *a, const Preset *b) {
        return ascending ? a->played() < b->played() : a->played() > b->played();
    });
}

void FavoriteStations::toListByName(QList<Preset *> &out, bool ascending) const
{
    collect(out);
    std::sort(out.begin(), out.end(), [ascending](const Preset *a, const Preset *b) {
        const int order = QString::localeAwareCompare(a->stationName(), b->stationName());
        return ascending ? order < 0 : order > 0;
    });
}

QSharedPointer<Preset> FavoriteStations::at(int index) const
{
    QList<Preset *> list;
    toList(list, false);
    if (index < 0 || index >= list.size())
        return QSharedPointer<Preset>();
    return QSharedPointer<Preset>(new Preset(*list.at(index)));
}

void FavoriteStations::randomStation(Preset &out) const
{
    if (m_stations.isEmpty())
        return;
    // The system's random source: picks in the same second differ.
    const int k = int(QRandomGenerator::global()->bounded(quint32(m_stations.size())));
    out = *(m_stations.constBegin() + k).value();
}
