#pragma once

#include "preset.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>

#include <vector>

// The user's favourite stations in memory, by station id. Filled from the
// favourites database and kept current by the favourite actions and panels;
// it keeps no file of its own. GUI thread only: a look-up may build the
// look-up table.
class FavoriteStations
{
public:
    using Map = QMap<QString, QSharedPointer<Preset>>;

    FavoriteStations() = default;
    virtual ~FavoriteStations();

    // Adds every station of the favourites database (favourite flag set),
    // replacing entries with the same id.
    virtual void load();

    void add(const Preset &preset);
    void remove(const Preset &preset);
    // Overwrites the stored record in place, so every holder sees it.
    void update(const Preset &preset);
    // The favourite under the id, or null. Station lists ask this for every
    // station they take in, so it answers from a flat table of the ids'
    // hashes, built on the first look-up after a change.
    QSharedPointer<Preset> find(const QString &stationId) const;
    // Pointers into the map sorted by play count or by name (locale-aware).
    void toList(QList<Preset *> &out, bool ascending) const;
    void toListByName(QList<Preset *> &out, bool ascending) const;
    // A copy of the index-th most played favourite; null past the end.
    QSharedPointer<Preset> at(int index) const;
    // Assigns a favourite picked at random; nothing on an empty set.
    void randomStation(Preset &out) const;

    // The map to change in place: the look-up table is dropped, so keep no
    // reference to change after a later find().
    Map &stations()
    {
        dropLookup();
        return m_stations;
    }
    const Map &stations() const { return m_stations; }

private:
    void collect(QList<Preset *> &out) const;
    void dropLookup() const;
    void buildLookup() const;
    // Puts one favourite into the built table, or gives its entry the new
    // record when the id is there already.
    void enterLookup(const QString &stationId, const QSharedPointer<Preset> &preset) const;

    // A slot is the hash of an id and where its favourite stands in the
    // entries, so that a probe reads 8 bytes a slot.
    struct LookupSlot
    {
        uint hash = 0;
        int entry = -1; // none: an empty slot
    };
    struct LookupEntry
    {
        QString id;
        QSharedPointer<Preset> preset;
    };

    Map m_stations;
    // Open addressing, a power of two at least twice the map's size; both
    // empty while not built.
    mutable std::vector<LookupSlot> m_lookup;
    mutable std::vector<LookupEntry> m_lookupEntries;
    mutable int m_lookupShift = 60;
};
