#include "favoritestations.h"

#include "presets/stationfavoritesdatabase.h"

#include <QRandomGenerator>

#include <algorithm>

FavoriteStations::~FavoriteStations() = default;

void FavoriteStations::load()
{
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
    m_stations.insert(preset.stationId(), QSharedPointer<Preset>(new Preset(preset)));
}

void FavoriteStations::remove(const Preset &preset)
{
    if (!preset.stationId().isEmpty())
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
    return m_stations.value(stationId);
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
