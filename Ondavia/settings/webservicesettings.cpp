/*
 * Copies the service addresses and keys from the settings into program-wide state: one shared
 * configuration object, plus static setters for the values held elsewhere. Nothing is checked or
 * kept here, and each call overwrites the previous values.
 */
#include "webservicesettings.h"

#include "appsettings.h"
#include "baseradioapi.h"
#include "webserviceconfig.h"

#include "googleimages.h"
#include "worldtime.h"

void applyWebServiceSettings(const AppSettings &settings)
{
    BASS::WebServiceConfig &config = BASS::WebServiceConfig::global();
    config.lastFmApiKey = settings.GetLastFMApiKey();
    config.lastFmSecret = settings.GetLastFMSecretKey();
    config.lastFmServiceUrl = settings.GetLastFMServiceUrl();
    config.lastFmWebUrl = settings.GetLastFMWebUrl();
    config.imageSearchUrl = settings.GetImageSearchUrl();
    config.storeCoverArtTemplate = settings.GetCoverArtStoreUrl();
    config.lyricsSiteUrl = settings.GetLyricsSiteUrl();
    config.webSearchUrl = settings.GetWebSearchUrl();
    config.ipLookupUrl = settings.GetIpLookupUrl();
    config.ipLocationUrl = settings.GetIpLocationUrl();
    config.ipLocationKey = settings.GetIpLocationKey();
    // LumetraAPI builds its page addresses from this value at each use, so a change shows at once.
    // Its constructor, however, passes on the host taken from it, so this must be filled before a
    // client is built.
    config.stationServiceUrl = settings.GetStationServiceUrl();
    config.stationReportUrl = settings.GetStationReportUrl();
    config.live365Url = settings.GetLive365Url();
    config.tuneInSearchUrl = settings.GetTuneInSearchUrl();
    config.tuneInTuneUrl = settings.GetTuneInTuneUrl();
    config.shoutcastApiUrl = settings.GetShoutcastApiUrl();
    config.shoutcastWebUrl = settings.GetShoutcastWebUrl();
    config.shoutcastProxyUrl = settings.GetShoutcastProxyUrl();
    config.shoutcastDevKey = settings.GetShoutcastDevKey();
    // The most stations the program reads of one directory reply.
    BASS::BaseRadioAPI::setReplyStationLimit(settings.GetMaxReplyStations());
    // The extension library's own look-ups.
    QT_EXT::GoogleImages::setServiceUrl(settings.GetImageSearchUrl());
    // A change to a setting reaches the time look-up only when this function runs again.
    QT_EXT::WorldTime::setServiceUrl(settings.GetWorldTimeUrl());
}
