#pragma once

// The program-wide index of stations: one shared preset per station id, so a
// favourite and the same station in a search result, a list or a view are
// one object and a change made through one is seen by all. The favourite
// lists enter their presets when they are read; every station a station
// service client hands on is looked up first and entered when it is new.
// An entry leaves only when the user removes the station from the
// favourites. GUI thread only.

#include "presets/presets.h"

#include <QString>
#include <QStringList>

// The shared preset under the id, or null (also for an empty id).
PresetPtr findFavoriteStation(const QString &stationId);
// Enters the preset under its id, replacing an entry of the same id; its
// folder, when it has one, joins the folder list. A preset without an id is
// not entered (stations without an id are not one station).
void registerFavoriteStation(const PresetPtr &preset);
// Takes the station out of the index (a favourite the user removed).
void forgetFavoriteStation(const QString &stationId);
// The favourite folder names in the order first met, each once.
QStringList &favoriteFolders();
void addFavoriteFolder(const QString &name);
// The registered preset of the given preset's id, now holding its values;
// or a new shared copy, entered under the id (no folder added). Null for a
// null preset. A preset without an id gets a copy of its own, not entered.
PresetPtr sharedStationPreset(const Preset *preset);
// Enters a station a client found for the first time (no folder added).
void enterStationPreset(const PresetPtr &preset);
// How many stations the index holds.
int favoriteIndexSize();

// Makes the preset lists enter every record they read (lists read for an
// import or a restore skip the index themselves). Called once at start.
void installFavoriteIndex();
