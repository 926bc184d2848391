#pragma once

#include "baseradioapi.h"

#include <QString>

// The client of the Shoutcast directory. A search text that begins with
// "scg:" looks for station names through the makers' page that asks the
// directory for us; any other text is a genre, looked up in the directory's
// legacy interface with the developer key. Both answer with the directory's
// station list, which this client reads; every station leaves through the
// base's signal_stationFound (the record is cleared right after), and the
// owner turns it into a preset. Everything else is the base's: a search is
// BASS::BaseRadioAPI::search, which returns the request id, or 0 when
// nothing could be sent (an address or the key not configured).
class ShoutcastAPI : public BASS::BaseRadioAPI
{
public:
    // The search kind that makes the rest of the text a station name.
    static const QString NameSearchPrefix;   // "scg:"
    // The most stations one search asks for.
    static constexpr int MaxStations = 100;
    // The logo every Shoutcast station gets.
    static const QString LogoResource;

    ShoutcastAPI();
    ~ShoutcastAPI() override;

    // The address of a search (force is not used). Empty when the page the
    // text needs, or for a genre the developer key, is not configured.
    QString searchUrl(const QString &text, int force) override;
    // One token of the directory's station list.
    void parseStations(BASS::BaseRadioXmlRequest *request) override;

    // The tune-in base of the last reply that carried one (empty before).
    const QString &tuneInBase() const { return m_tuneInBase; }
    // Where the directory tunes a station in: the web site, the tune-in base
    // and "?id=" with the station id.
    QString tuneInUrl(const QString &stationId) const;

private:
    void readStation(BASS::BaseRadioXmlParser &parser);

    QString m_tuneInBase;
    // The missing web address was told for the reply being read.
    bool m_toldMissingSite = false;
};
