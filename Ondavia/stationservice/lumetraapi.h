#pragma once

#include "baseradioapi.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The client of the station web service: page addresses and the request
// suffix, the request kinds and their queries, the SQL the service runs for
// us, the local cache of replies, the hand-off of parsed stations as shared
// presets, and the reply parsers. Every view that lists stations owns one.
class LumetraAPI : public BASS::BaseRadioAPI
{
    Q_OBJECT
public:
    LumetraAPI();
    ~LumetraAPI() override;

    // ---- client core: construction, flags, ids, hand-off ----

    // ---- end of client core ----

    // ---- requests, addresses, suffixes and field maps ----

    // ---- end of requests ----

    // ---- SQL queries ----

    // ---- end of SQL queries ----

    // ---- Last.fm, Live365 and TuneIn ----

    // ---- end of Last.fm, Live365 and TuneIn ----

    // ---- cache files ----

    // ---- end of cache files ----

    // ---- reply parsing ----

    // ---- end of reply parsing ----

Q_SIGNALS:
    // ---- signals ----

    // ---- end of signals ----

protected:
    // ---- protected: client core ----

    // ---- protected: requests ----

    // ---- protected: SQL queries ----

    // ---- protected: outside services ----

    // ---- protected: cache files ----

    // ---- protected: reply parsing ----

    // ---- end of protected ----
};
