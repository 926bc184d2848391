#pragma once

#include "presets.h"

// The recently played stations behind the recent-stations menu. Loading reads
// the newest entries of the station history database; the list's own file
// ("recent.xml" in the data folder) is written on every change but never
// read back.
class RecentStationList : public Presets
{
public:
    RecentStationList() = default;

    void load(bool clear) override;
    void clear(bool deleteFile) override;
    // Latest played first.
    void sortedForMenu(QList<Preset *> &out) override;
    QString filePath() override;
};
