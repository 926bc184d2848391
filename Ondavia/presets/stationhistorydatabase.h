#pragma once

#include "stationsdatabase.h"

// The stations the user has played ("stationhistory"), newest first and cut
// to the length the settings give.
class StationHistoryDatabase : public StationsDatabase
{
    Q_OBJECT

public:
    static StationHistoryDatabase *instance();

    explicit StationHistoryDatabase(QObject *parent = nullptr);
    ~StationHistoryDatabase() override;

    QString path() override;
    // The most recently played stations, at most "MaxStationHistory" of them.
    void selectAll(QList<Preset *> &list) override;
    // Removes every station with its streams, after a numbered backup;
    // nothing is removed when the backup fails.
    virtual bool clear();
};
