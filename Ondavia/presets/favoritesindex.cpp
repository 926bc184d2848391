/*
 * Holds one table from station id to shared preset, and the list of folder names beside it.
 * Look-ups and entries pass over an empty id, so presets without one stay separate objects.
 * Registering also records the preset's folder; entering fills the table alone.
 */
#include "presets/favoritesindex.h"

#include <QMap>

namespace {

QMap<QString, PresetPtr> &stationTable()
{
    // Built on the first call, so the table is ready however early another static object asks for
    // it.
    static QMap<QString, PresetPtr> table;
    return table;
}

} // namespace

PresetPtr findFavoriteStation(const QString &stationId)
{
    if (stationId.isEmpty())
        return PresetPtr();
    return stationTable().value(stationId);
}

void registerFavoriteStation(const PresetPtr &preset)
{
    if (!preset || preset->stationId().isEmpty())
        return;
    stationTable().insert(preset->stationId(), preset);
    if (preset->hasFolder())
        addFavoriteFolder(preset->folder());
}

void forgetFavoriteStation(const QString &stationId)
{
    if (!stationId.isEmpty())
        stationTable().remove(stationId);
}

QStringList &favoriteFolders()
{
    static QStringList folders;
    return folders;
}

void addFavoriteFolder(const QString &name)
{
    QStringList &folders = favoriteFolders();
    if (!folders.contains(name, Qt::CaseSensitive))
        folders.append(name);
}

PresetPtr sharedStationPreset(const Preset *preset)
{
    if (!preset)
        return PresetPtr();
    if (PresetPtr registered = findFavoriteStation(preset->stationId())) {
        // The registered object is overwritten, not replaced, so pointers handed out earlier stay
        // good and show the new values.
        if (registered.data() != preset)
            *registered = *preset;
        return registered;
    }
    PresetPtr copy = PresetPtr::create(*preset);
    enterStationPreset(copy);
    return copy;
}

void enterStationPreset(const PresetPtr &preset)
{
    if (!preset || preset->stationId().isEmpty())
        return;
    stationTable().insert(preset->stationId(), preset);
}

int favoriteIndexSize()
{
    return stationTable().size();
}

void installFavoriteIndex()
{
    Presets::setFavoriteIndexHook([](const PresetPtr &preset) { registerFavoriteStation(preset); });
}
