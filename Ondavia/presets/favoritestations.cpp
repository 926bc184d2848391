#include "favoritestations.h"

#include "presets/stationfavoritesdatabase.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

namespace {

// Four UTF-16 units a step, each step multiplied through: ids that count up
// ("ST100", "ST101", ...) land far apart, and an id of a few letters costs
// two steps instead of a multiply per letter.
inline quint64 idHash(const QString &id)
{
    constexpr quint64 mix = 0x9E3779B97F4A7C15ull;
    const ushort *p = reinterpret_cast<const ushort *>(id.constData());
    size_t n = size_t(id.size());
    quint64 h = quint64(n) * mix;
    for (; n >= 4; n -= 4, p += 4) {
        quint64 word;
        memcpy(&word, p, sizeof word);
        h = (h ^ word) * mix;
        h ^= h >> 29;
    }
    if (n > 0) {
        quint64 word = p[0];
        if (n > 1)
            word |= quint64(p[1]) << 16;
        if (n > 2)
            word |= quint64(p[2]) << 32;
        h = (h ^ word) * mix;
    }
    return h ^ (h >> 32);
}

} // namespace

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
    const QSharedPointer<Preset> record(new Preset(preset));
    m_stations.insert(preset.stationId(), record);
    // An import adds thousands one after another, each looked up first: a
    // built table takes the new one in while it is at most half full,
    // instead of being built again for the next look-up.
    if (!m_lookup.empty() && size_t(m_stations.size()) * 2 <= m_lookup.size())
        enterLookup(preset.stationId(), record);
    else
        dropLookup();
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
    if (m_lookup.empty())
        buildLookup();
    const size_t mask = m_lookup.size() - 1;
    const quint64 hash = idHash(stationId);
    // The top bits of the hash pick the slot, the low 32 are kept in it.
    for (size_t i = size_t(hash >> m_lookupShift);; i = (i + 1) & mask) {
        const LookupSlot &slot = m_lookup[i];
        if (slot.entry < 0)
            return QSharedPointer<Preset>();
        if (slot.hash == uint(hash)) {
            const LookupEntry &entry = m_lookupEntries[size_t(slot.entry)];
            if (entry.id == stationId)
                return entry.preset;
        }
    }
}

void FavoriteStations::dropLookup() const
{
    // Releases the table's references at once: a removed favourite lives no
    // longer than before.
    std::vector<LookupSlot>().swap(m_lookup);
    std::vector<LookupEntry>().swap(m_lookupEntries);
}

void FavoriteStations::buildLookup() const
{
    size_t capacity = 16;
    int bits = 4;
    while (capacity < size_t(m_stations.size()) * 2) {
        capacity *= 2;
        ++bits;
    }
    m_lookup.assign(capacity, LookupSlot());
    m_lookupShift = 64 - bits;
    m_lookupEntries.clear();
    m_lookupEntries.reserve(size_t(m_stations.size()));
    for (auto it = m_stations.constBegin(); it != m_stations.constEnd(); ++it)
        enterLookup(it.key(), it.value());
}

void FavoriteStations::enterLookup(const QString &stationId, const QSharedPointer<Preset> &preset) const
{
    const size_t mask = m_lookup.size() - 1;
    const quint64 hash = idHash(stationId);
    size_t i = size_t(hash >> m_lookupShift);
    for (; m_lookup[i].entry >= 0; i = (i + 1) & mask) {
        // The id again (a favourite stored anew): its entry takes the record.
        LookupEntry &entry = m_lookupEntries[size_t(m_lookup[i].entry)];
        if (m_lookup[i].hash == uint(hash) && entry.id == stationId) {
            entry.preset = preset;
            return;
        }
    }
    m_lookup[i].hash = uint(hash);
    m_lookup[i].entry = int(m_lookupEntries.size());
    m_lookupEntries.push_back(LookupEntry{stationId, preset});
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
