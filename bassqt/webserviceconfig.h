#pragma once

#include <QString>

namespace BASS {

// Where the web services live and the keys they want. Nothing of this is
// compiled into the library: the program fills the one program-wide value
// from its settings at start-up (tests point it at a loopback server).
// Service addresses are scheme, host and optional port ("http://host:8080"),
// without a path; the clients add the paths their services use.
struct WebServiceConfig
{
    QString lastFmApiKey;         // 32 hexadecimal digits
    QString lastFmSecret;         // shared secret; signs calls, never sent
    QString lastFmServiceUrl;     // the Last.fm web service ("/2.0")
    QString lastFmWebUrl;         // the Last.fm web site (artist pages, "/api/auth/")
    QString imageSearchUrl;       // the image-search service
    QString storeCoverArtTemplate;// full address with {1} artist, {2} title, {3} country
    QString lyricsSiteUrl;        // the lyrics web site
    QString webSearchUrl;         // a web search page; "?q=<words>" is added
    QString ipLookupUrl;          // the domain-to-IP look-up page ("/ip.php")
    QString ipLocationUrl;        // the IP-location service ("/v2/ip_query.php")
    QString ipLocationKey;        // its API key
    // The station service and the outside directories its client reaches
    // (each kept as given; empty: nothing is sent there).
    QString stationServiceUrl;    // the station service's base ("http(s)://host[:port][/path]/")
    QString stationReportUrl;     // the base of the failed-station report page
    QString live365Url;           // the Live365 base
    QString tuneInSearchUrl;      // the TuneIn search address
    QString tuneInTuneUrl;        // the TuneIn tune address
    // The Shoutcast directory (each kept as given; empty: nothing is sent).
    QString shoutcastApiUrl;      // its API host ("legacy/genresearch" is added)
    QString shoutcastWebUrl;      // its web site, under which the tune-in links lie
    QString shoutcastProxyUrl;    // the base of the makers' name-search page ("shoutcast.php")
    QString shoutcastDevKey;      // the directory's developer key (16 letters, digits, "_")

    static WebServiceConfig &global();
    // The service address with a trailing "/" removed.
    static QString base(const QString &url);
};

} // namespace BASS
