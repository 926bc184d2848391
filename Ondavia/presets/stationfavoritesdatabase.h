#pragma once

#include "stationsdatabase.h"

// The user's favourite stations ("stationfavorites"). External 1 rows came
// from the online directory, External 0 rows are the user's own. A temporary
// object pointed at another file with setPath reads a favourites file for import.
class StationFavoritesDatabase : public StationsDatabase
{
    Q_OBJECT

public:
    static StationFavoritesDatabase *instance();

    explicit StationFavoritesDatabase(QObject *parent = nullptr);
    ~StationFavoritesDatabase() override;

    QString path() override;

    // The count most played stations, most played first.
    void selectMostPlayed(QList<Preset *> &list, int count);
    // localOnly: the user's own stations; otherwise every favourite.
    void selectLocal(QList<Preset *> &list, bool localOnly);
    void selectExternal(QList<Preset *> &list);
    // A favourites file of the makers' other radio program Pelvora: Rating in
    // place of External and the folder name as a sixteenth column.
    void selectPelvoraStations(QList<Preset *> &list);
    // Reads a file chosen for import with the reader its columns call for.
    void selectImportStations(QList<Preset *> &list);
    // Whether the file's "Stations" table has Pelvora's columns.
    bool hasPelvoraLayout();

    // Removes the user's own stations with their streams, after a numbered
    // backup; nothing is removed when the backup fails.
    bool deleteLocalStations();

protected:
    bool ownsFile() override { return pathOverride().isEmpty(); }
};
