#pragma once
// The toolbar presets list as the program keeps it in the data folder
// ("toolbar"), read back from the file for checks and written for a start.

#include "core/programobjects.h"
#include "presets/presets.h"

#include <QList>
#include <QStringList>

namespace TestSupport {

// The station ids of the saved list, in position order.
inline QStringList savedToolbarPresetIds()
{
    Presets saved;
    saved.setName(QStringLiteral("toolbar"), false);
    saved.setSkipFavoriteIndex(true);
    saved.load(true);
    QList<Preset *> ordered;
    saved.sortedByPosition(ordered);
    QStringList ids;
    for (const Preset *preset : qAsConst(ordered))
        ids << preset->stationId();
    return ids;
}

// The program's list holding exactly these stations, saved.
inline bool writeToolbarPresets(const QList<Preset> &stations)
{
    g_toolbarPresets.setName(QStringLiteral("toolbar"), false);
    g_toolbarPresets.clear(false);
    for (const Preset &preset : stations)
        g_toolbarPresets.insert(PresetPtr::create(preset));
    return g_toolbarPresets.save();
}

} // namespace TestSupport
